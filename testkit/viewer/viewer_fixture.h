// The whole viewer program on the headless harness: the composition root
// with the fake Runtime, fake controls made by ProgID (the image control's
// the viewer control's and the family-5 control's member tables), fake
// display modes, a temporary program folder with the
// standard language folder, a data folder apart from it (where every file
// the program writes goes) and a lock folder of its own.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app_environment.h"
#include "fake_control.h"
#include "fake_control_factory.h"
#include "platform/ui/display_modes.h"
#include "platform/ui/fake_runtime.h"
#include "program_folder.h"
#include "pv/viewer/core/global_state.h"
#include "temp_folder.h"
#include "viewer/app/viewer_app.h"
#include "viewercontrol/record/recorder_environment.h"

namespace pv::viewer::test {

class FakeControlFactory : public testkit::ui::FakeControlFactory {
public:
    FakeControlFactory();  // the image, viewer and family-5 controls
    dispatch::HRESULT Create(std::string_view progId,
                             std::shared_ptr<dispatch::Control>& control) override;
    // The image controls made (16 slots, then camTemp).
    std::vector<std::shared_ptr<testkit::ui::FakeControl>> Images() const;
    // Whether the MPEG-4 viewer control's class is registered.
    bool zelViewerRegistered = true;
    // Slots (1 to 16) whose image control is the real one, for tests against
    // the kit's cameras; `made` holds an empty entry in their place.
    std::set<int> realImageSlots;
    std::map<int, std::shared_ptr<dispatch::Control>> realImages;
    // Slots whose viewer control is the real one, its recorder on the clock
    // given (empty: the system's), without sound, its message boxes kept in
    // zelViewerMessages instead of shown.
    std::set<int> realZelViewerSlots;
    std::function<viewercontrol::LocalMoment()> zelViewerClock;
    std::map<int, std::shared_ptr<dispatch::Control>> realZelViewers;
    std::vector<std::string> zelViewerMessages;

private:
    int imagesMade_ = 0;
    int zelViewersMade_ = 0;
};

class FakeDisplayModes : public ui::DisplayModes {
public:
    std::vector<ui::DisplayMode> Modes() override { return modes; }
    bool TestChange(std::size_t index) override {
        tested.push_back(index);
        return testSucceeds;
    }
    bool Change(std::size_t index) override {
        changed.push_back(index);
        return changeSucceeds;
    }
    std::vector<ui::DisplayMode> modes;
    bool testSucceeds = true;
    bool changeSucceeds = true;
    std::vector<std::size_t> tested;
    std::vector<std::size_t> changed;
};

// One program: its own app over shared folders, so two can run side by side.
class ViewerProgram {
public:
    ViewerProgram(const std::filesystem::path& programFolder,
                  const std::filesystem::path& dataFolder, const std::filesystem::path& lockFolder,
                  UnloadWait wait = {}, WebPageMaker webPage = nullptr);
    ~ViewerProgram();

    ui::FakeRuntime runtime;
    FakeControlFactory controls;
    FakeDisplayModes display;
    std::unique_ptr<ViewerApp> app;
};

class ViewerFixture : public ::testing::Test {
protected:
    ViewerFixture();
    ~ViewerFixture() override;

    // Makes the program (once) and runs its start.
    StartOutcome Start();
    ViewerProgram& Program();
    ViewerApp& App() { return *Program().app; }
    ui::FakeRuntime& Runtime() { return Program().runtime; }
    GlobalState& State() { return App().State(); }

    // A profile with `count` assigned cameras in slots 1 to count.
    void WriteProfile(int count) const;
    // Data/Data.lp with this account (the password stored as a hash).
    void WriteLogin(const std::string& user, const std::string& password, int check) const;

    testkit::ui::TempProgramFolder folder;
    testkit::TempFolder data;
    testkit::TempFolder lockFolder;
    UnloadWait unloadWait{};
    // The settings' web page browser (none: its addresses are only kept).
    WebPageMaker webPage = nullptr;

private:
    std::unique_ptr<ViewerProgram> program_;
};

// The modification time and size of every file below the folder.
std::map<std::string, std::pair<std::filesystem::file_time_type, std::uintmax_t>> FileTimes(
    const std::filesystem::path& folder);

}  // namespace pv::viewer::test
