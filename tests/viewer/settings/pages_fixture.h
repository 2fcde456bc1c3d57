// The settings pages on the harness: the viewer started with cameras of
// chosen families, the pages made over its main window, and in place of the
// settings window's dispatch a stand-in that records which page was applied
// and runs the recording subsystem's apply for the pages that have one, so
// that a page's question before a camera change applies what it would.
#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "live_fixture.h"
#include "viewer/core/forms/frm_main.h"
#include "viewer/settings/region_marks.h"

namespace pv::viewer::test {

// Messages of the settings pages (section frmSetting), by number.
inline constexpr std::size_t kRegionsFull = 1;
inline constexpr std::size_t kApplyChanges = 2;
inline constexpr std::size_t kNoCamera = 3;
inline constexpr std::size_t kBadPort = 8;
inline constexpr std::size_t kLastFolder = 10;
inline constexpr std::size_t kFoldersFull = 11;
inline constexpr std::size_t kFiveRows = 12;
inline constexpr std::size_t kStopBeforeStart = 13;
inline constexpr std::size_t kStopNotAfterStart = 14;
inline constexpr std::size_t kNoDay = 15;
inline constexpr std::size_t kDuplicate = 16;
inline constexpr std::size_t kBadInterval = 27;
inline constexpr std::size_t kBadOnTime = 28;
inline constexpr std::size_t kStopRunningRecording = 33;

class PageDispatchStandIn : public SettingsServices {
public:
    PageDispatchStandIn(ViewerContext& context, const ViewerServices& services)
        : c_(context), services_(services) {}

    void BuildSettingTree() override {}
    void LoadCameraListPage() override {}
    bool PageChanged(const std::string&) override { return false; }
    bool ApplyPage(const std::string& key) override {
        applied.push_back(key);
        const auto& keys = c_.texts.SettingPageKeys;
        if (key == keys[3]) {
            return services_.recording->ApplyMotionSetting();
        }
        if (key == keys[4]) {
            return services_.recording->ApplyMotionFunction();
        }
        if (key == keys[9]) {
            return services_.recording->ApplySchedule();
        }
        return true;
    }
    void DrawMotionRegions() override {
        if (draw) {
            draw();
        }
    }

    std::vector<std::string> applied;
    std::function<void()> draw;

private:
    ViewerContext& c_;
    const ViewerServices& services_;
};

class PagesFixture : public LiveFixture {
public:
    // Starts with `count` cameras (`edit` changes each record first) and puts
    // the stand-in in place of the settings dispatch.
    void StartPages(int count, const std::function<void(int slot, CameraRecord&)>& edit = {}) {
        StartQuiet(count, edit);
        UseDispatchStandIn();
    }
    void UseDispatchStandIn() {
        ViewerServices& services = App().Services();
        original_ = services.settings;
        dispatch_ = std::make_unique<PageDispatchStandIn>(Context(), services);
        services.settings = dispatch_.get();
    }
    void TearDown() override {
        if (dispatch_) {
            App().Services().settings = original_;
        }
    }

    ViewerContext& Context() { return App().Context(); }
    const frmMain& Form() { return App().Form(); }
    template <class T>
    T& Control(std::string_view name, int index = -1) {
        return Form().ControlAs<T>(name, index);
    }
    void Click(std::string_view button) { Control<QAbstractButton>(button).click(); }
    const std::string& Message(std::size_t number) {
        return Context().texts.SettingMessages.at(number - 1);
    }
    // The prompts of the boxes shown since the last Forget.
    std::vector<std::string> Prompts() {
        std::vector<std::string> prompts;
        for (const auto& box : Runtime().Boxes()) {
            prompts.push_back(box.prompt);
        }
        return prompts;
    }
    void Forget() {
        ClearAllCalls();
        Runtime().ClearRecords();
    }
    PageDispatchStandIn& Dispatch() { return *dispatch_; }

    // The region editor's layer over the still picture of `form`.
    static RegionMarks& Marks(const frmMain& form) {
        auto* marks = form.ControlAs<QLabel>("picMotion").findChild<RegionMarks*>();
        if (marks == nullptr) {
            throw std::logic_error("the region editor is not made");
        }
        return *marks;
    }
    static void Mouse(RegionMarks& marks, QEvent::Type type, QPoint at, Qt::MouseButton button,
                      Qt::MouseButtons held) {
        QMouseEvent event(type, QPointF(at), marks.mapToGlobal(QPointF(at)), button, held,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(&marks, &event);
    }
    // Press at `from`, move to `to` with the button held, release there.
    static void Drag(RegionMarks& marks, QPoint from, QPoint to,
                     Qt::MouseButton button = Qt::LeftButton) {
        Mouse(marks, QEvent::MouseButtonPress, from, button, button);
        Mouse(marks, QEvent::MouseMove, to, Qt::NoButton, button);
        Mouse(marks, QEvent::MouseButtonRelease, to, button, Qt::NoButton);
    }

private:
    SettingsServices* original_ = nullptr;
    std::unique_ptr<PageDispatchStandIn> dispatch_;
};

}  // namespace pv::viewer::test
