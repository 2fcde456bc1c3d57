/*
 * Builds the viewer program for tests, with a factory that supplies fake controls or, for chosen
 * slots, real ones. ViewerFixture owns the folders and creates the ViewerProgram on the first call
 * of Program(), so profile and login files can be written before anything runs. Start() then runs
 * the app, which gets its controls from FakeControlFactory::Create. The factory counts controls as
 * they are created to tell which slot a request belongs to, and stores fakes and real ones in
 * separate places.
 */
#include "viewer_fixture.h"

#include "imagecontrol/control/iimage_members.h"
#include "imagecontrol/control/image_server.h"
#include "platform/im4viewer/im4viewer_members.h"
#include "pv/viewer/core/camera_profile.h"
#include "pv/viewer/core/operator_login.h"
#include "pv/viewer/core/password_hash.h"
#include "viewercontrol/control/zel_viewer.h"
#include "viewercontrol/control/zelviewer_members.h"

namespace pv::viewer::test {

FakeControlFactory::FakeControlFactory() {
    Register(kImageControlProgId, imagecontrol::IImageInterface(),
             imagecontrol::ImageEventsInterface());
    Register(kZelViewerProgId, viewercontrol::ZelViewerInterface(),
             viewercontrol::ZelViewerEventsInterface());
    Register(kIm4ViewerProgId, im4viewer::Im4ViewerInterface(),
             im4viewer::Im4ViewerEventsInterface());
}

dispatch::HRESULT FakeControlFactory::Create(std::string_view progId,
                                             std::shared_ptr<dispatch::Control>& control) {
    // The counter goes up for image controls alone, as the ProgID is tested first. It counts fakes
    // too, so the number is the slot: with realImageSlots = {2}, the first request falls through
    // to the base class and the second gets the real control.
    if (progId == kImageControlProgId && realImageSlots.contains(++imagesMade_)) {
        control = std::make_shared<imagecontrol::ImageServer>();
        realImages[imagesMade_] = control;
        // The empty entry keeps the place in `made`, so that controls can still be found by their
        // order of creation.
        made.emplace_back(std::string(progId), nullptr);
        return dispatch::S_OK;
    }
    // This comes before the counter below, so a refused request does not use up a slot number.
    if (progId == kZelViewerProgId && !zelViewerRegistered) {
        return dispatch::REGDB_E_CLASSNOTREG;
    }
    if (progId == kZelViewerProgId && realZelViewerSlots.contains(++zelViewersMade_)) {
        viewercontrol::ViewerServices services = viewercontrol::ViewerServices::Defaults();
        if (zelViewerClock) {
            services.clock = zelViewerClock;
        }
        services.soundOutput = {};
        // The lambda holds `this`, so the control must not show a message after the factory is
        // gone.
        services.showMessage = [this](window::Handle, const std::string& text) {
            zelViewerMessages.push_back(text);
        };
        control = std::make_shared<viewercontrol::ZelViewer>(std::move(services));
        realZelViewers[zelViewersMade_] = control;
        made.emplace_back(std::string(progId), nullptr);
        return dispatch::S_OK;
    }
    return testkit::ui::FakeControlFactory::Create(progId, control);
}

std::vector<std::shared_ptr<testkit::ui::FakeControl>> FakeControlFactory::Images() const {
    std::vector<std::shared_ptr<testkit::ui::FakeControl>> images;
    for (const auto& [progId, control] : made) {
        // Real image controls have an empty entry and are left out, so an index into this list
        // matches the slot only while all are fakes.
        if (progId == kImageControlProgId && control) {
            images.push_back(control);
        }
    }
    return images;
}

ViewerProgram::ViewerProgram(const std::filesystem::path& programFolder,
                             const std::filesystem::path& dataFolder,
                             const std::filesystem::path& lockFolder, UnloadWait wait,
                             WebPageMaker webPage) {
    app = std::make_unique<ViewerApp>(ViewerAppSetup{runtime, controls, display, programFolder,
                                                     dataFolder, lockFolder, wait, webPage});
}

ViewerProgram::~ViewerProgram() {
    // The app was built on the runtime, controls and display of this object, so it has to end
    // while they still exist.
    app.reset();
}

ViewerFixture::ViewerFixture() {
    // The installation's version file beside the language folders.
    std::filesystem::copy_file(
        testkit::ui::TempProgramFolder::BuiltLanguageFolder() / ".." / "Version.ini",
        folder.Path() / "Lang" / "Version.ini");
}

ViewerFixture::~ViewerFixture() {
    // The member is tested directly because Program() would build a program here for a test that
    // never used one.
    if (program_) {
        EXPECT_TRUE(program_->runtime.ScriptProblems().empty());
    }
}

ViewerProgram& ViewerFixture::Program() {
    // unloadWait and webPage are read at this moment; a test that sets them after the first call
    // of Program(), App(), Runtime() or State() changes nothing.
    if (!program_) {
        program_ = std::make_unique<ViewerProgram>(folder.Path(), data.path(), lockFolder.path(),
                                                   unloadWait, webPage);
    }
    return *program_;
}

StartOutcome ViewerFixture::Start() {
    return App().Start();
}

void ViewerFixture::WriteProfile(int count) const {
    // A separate state is filled and saved, so writing the profile does not create the program. A
    // failed ASSERT ends this function alone, and the calling test goes on, marked as failed.
    GlobalState state;
    InitDefaults(state, folder.Path(), data.path(), std::chrono::system_clock::now());
    for (int p = 1; p <= kDisplayPositions; ++p) {
        state.CameraOrder(p) = static_cast<std::int16_t>(p);
    }
    state.CamCount = static_cast<std::int16_t>(count);
    for (int slot = 1; slot <= count; ++slot) {
        state.Cameras(slot).Assign = true;
        state.Cameras(slot).IPAddress = "127.0.0." + std::to_string(slot);
        state.Cameras(slot).Protocol = 1;
    }
    ASSERT_TRUE(SaveCameraConfig(state, state.CfgFileName));
}

void ViewerFixture::WriteLogin(const std::string& user, const std::string& password,
                               int check) const {
    GlobalState state;
    InitDefaults(state, folder.Path(), data.path(), std::chrono::system_clock::now());
    state.OperatorUser = user;
    // The state gets the hash, so the plain password is not what is saved.
    state.OperatorPassword = HashPassword(password).value();
    state.CheckPasswordAtStart = check;
    ASSERT_TRUE(SaveLoginData(state));
}

std::map<std::string, std::pair<std::filesystem::file_time_type, std::uintmax_t>> FileTimes(
    const std::filesystem::path& folder) {
    std::map<std::string, std::pair<std::filesystem::file_time_type, std::uintmax_t>> times;
    // A missing folder makes the iterator throw. Two results can be compared with == to see
    // whether any file was added, removed, resized or rewritten.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file()) {
            times[entry.path().string()] = {entry.last_write_time(), entry.file_size()};
        }
    }
    return times;
}

}  // namespace pv::viewer::test
