// The viewer on the harness in its settings mode: the tree clicked as the
// operator clicks it, the page shown and the node selected read back, and
// the camera management's start, stop and add calls kept in order.
#pragma once

#include <QTreeWidget>

#include <string>
#include <vector>

#include "forwarding_camera_services.h"
#include "live_fixture.h"
#include "pv/viewer/core/app_files.h"
#include "viewer/core/forms/camera_list_rows.h"
#include "viewer/core/forms/frm_main.h"
#include "viewer/core/forms/keyed_tree.h"
#include "viewer/settings/page_table.h"
#include "viewer/settings/settings.h"

namespace pv::viewer::test {

// Passes every call to the real camera management and keeps the starts,
// stops and pushes as lines ("Stop 3", "Start 1", "Put 1"); the camera
// page's commands are only noted ("Add 1", "Search", "Delete").
class JournalCameras : public ForwardingCameraServices {
public:
    explicit JournalCameras(CameraServices& real) : ForwardingCameraServices(real) {}
    void PutSettingToCamera(int slot) override {
        journal.push_back("Put " + std::to_string(slot));
        real_.PutSettingToCamera(slot);
    }
    void CamStart(int slot, bool stopFirst) override {
        journal.push_back("Start " + std::to_string(slot));
        real_.CamStart(slot, stopFirst);
    }
    void CamStop(int slot) override {
        journal.push_back("Stop " + std::to_string(slot));
        real_.CamStop(slot);
    }
    void AddCamera(int index) override { journal.push_back("Add " + std::to_string(index)); }
    void SearchDevices() override { journal.push_back("Search"); }
    void SearchListMouseUp(int button) override {
        journal.push_back("MouseUp " + std::to_string(button));
    }
    void SearchListDoubleClick() override { journal.push_back("DoubleClick"); }
    void ChangeDeviceAddress() override { journal.push_back("ChangeAddress"); }
    void DeleteCamera() override { journal.push_back("Delete"); }

    std::vector<std::string> journal;
};

class SettingsFixture : public LiveFixture {
protected:
    ~SettingsFixture() override {
        if (journal_) {
            App().Services().cameras = real_;
        }
    }

    // Starts with `count` cameras, enters the settings mode and keeps the
    // camera calls from then on.
    void EnterSettings(int count, const std::function<void(int, CameraRecord&)>& edit = {}) {
        StartQuiet(count, edit);
        real_ = App().Services().cameras;
        journal_ = std::make_unique<JournalCameras>(*real_);
        App().Services().cameras = journal_.get();
        App().Services().mainWindow->ToggleSettingMode();
        Runtime().ClearRecords();
    }
    std::vector<std::string>& CameraCalls() { return journal_->journal; }

    SettingsWindow& Window() { return App().SettingsPages().Window(); }
    QTreeWidget& Tree() { return App().Form().treSetting(); }
    std::string Key(int page) {
        return App().Context().texts.SettingPageKeys[static_cast<std::size_t>(page)];
    }
    // The operator clicks the node of page n (0: the root).
    void Click(int page) {
        QTreeWidgetItem* node = Window().NodeOf(page);
        ASSERT_NE(node, nullptr) << "no node of page " << page;
        Tree().setCurrentItem(node);
        emit Tree().itemClicked(node, 0);
    }
    int ShownPage() { return Window().ShownPage(); }
    int SelectedPage() {
        QTreeWidgetItem* node = Tree().currentItem();
        return node == nullptr ? -1 : node->data(0, kNodePageRole).toInt();
    }
    std::string CurrentKey() { return App().Context().window.CurrentPageKey; }
    template <class T>
    T& Control(std::string_view name, int index = -1) {
        return App().Form().ControlAs<T>(name, index);
    }
    std::vector<std::string> BoxTexts() {
        std::vector<std::string> texts;
        for (const auto& box : Runtime().Boxes()) {
            texts.push_back(box.prompt);
        }
        return texts;
    }
    std::string Message(int k) {
        return App().Context().texts.SettingMessages[static_cast<std::size_t>(k - 1)];
    }
    std::filesystem::path MainIni() { return MainIniPath(data.path()); }

private:
    CameraServices* real_ = nullptr;
    std::unique_ptr<JournalCameras> journal_;
};

}  // namespace pv::viewer::test
