// Pelorix Pro under a real X server with four of the kit's loopback cameras
// streaming live pictures, its camera profiles worked through the settings
// window's own buttons and file dialogs: Open cancelled in its dialog stops
// no camera and keeps each one's start at the next program start; the
// running set saved as a profile and opened again starts every camera anew,
// and the four panels show their cameras moving.
#include <gtest/gtest.h>
#include <signal.h>

#include <QImage>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "camera_fleet.h"
#include "pv/viewer/core/camera_profile.h"
#include "pv/viewer/core/global_state.h"
#include "pv/viewer/core/view_modes.h"
#include "screen_colours.h"
#include "viewer/core/forms/frm_main.h"
#include "viewer_on_screen.h"
#include "waits.h"
#include "x_screen.h"

namespace pv::viewer {
namespace {

constexpr int kCameras = 4;

// The centre of a button below the settings page stack, the n-th from the
// left (Open, Save as), in the settings panel's coordinates.
QPoint SettingButton(int n) {
    return {main_geometry::kSettingPages.left() + n * 130 + 60,
            main_geometry::kSettingButtonsTop + 14};
}

TEST(PelorixProProfilesOnX, CancelledOpenStopsNothingAndASavedProfileOpensLive) {
    ViewerOnScreen on(
        testkit::FleetOptions{.count = kCameras, .pictures = testkit::FleetPictures::kLive},
        PV_PELORIXPRO, PV_CLASS_REGISTRY_FILE);
    const std::filesystem::path saved = on.setUp.folder.Path() / "Four cameras.plx";
    ASSERT_TRUE(on.Start({.viewFromCameraOne = false}));
    testkit::CameraFleet& fleet = on.fleet;
    XProgram& x = on.x;
    const std::filesystem::path& toolOut = on.toolOut;
    testkit::ChildProcess& viewer = *on.program;
    const QPoint panel = on.view;
    for (int i = 1; i <= kCameras; ++i) {
        ASSERT_TRUE(fleet.Camera(i).waitForPictures(5, 3 * testkit::kPatience))
            << "camera " << i << " is not fetched";
    }
    std::array<int, kCameras> connections{};
    for (int i = 1; i <= kCameras; ++i) {
        connections[static_cast<std::size_t>(i - 1)] = fleet.Camera(i).connectionCount();
    }

    // The settings mode shows the camera list page with its profile buttons.
    on.Click("System");

    // Open, cancelled in its dialog: every camera goes on streaming on the
    // connection it had.
    x.Click(panel + SettingButton(0), toolOut);
    ASSERT_TRUE(x.CancelDialog("Open Profile", viewer.pid(), toolOut))
        << "no open dialog, or it stays";
    for (int i = 1; i <= kCameras; ++i) {
        const testkit::StreamCamera& camera = fleet.Camera(i);
        EXPECT_TRUE(camera.waitForPictures(camera.sentCount() + 10, 3 * testkit::kPatience))
            << "camera " << i << " stopped";
        EXPECT_EQ(camera.connectionCount(), connections[static_cast<std::size_t>(i - 1)])
            << "camera " << i << " was started again";
    }

    // Save as: the running set, each camera still to be started at the next
    // start.
    x.Click(panel + SettingButton(1), toolOut);
    ASSERT_TRUE(x.AnswerFileDialog(
        "Save Setting", saved, viewer.pid(), [&] { return std::filesystem::exists(saved); },
        toolOut))
        << "no profile saved";
    GlobalState profile;
    ASSERT_TRUE(testkit::WaitUntil([&] { return LoadCameraConfig(profile, saved); }));
    ASSERT_EQ(profile.CamCount, kCameras);
    for (int slot = 1; slot <= kCameras; ++slot) {
        EXPECT_TRUE(profile.Cameras(slot).Enable) << "camera " << slot << " lost its start";
    }

    // Open of the saved profile: every camera is stopped and started anew.
    x.Click(panel + SettingButton(0), toolOut);
    ASSERT_TRUE(x.AnswerFileDialog(
        "Open Profile", saved, viewer.pid(),
        [&] {
            for (int i = 1; i <= kCameras; ++i) {
                if (fleet.Camera(i).connectionCount() <=
                    connections[static_cast<std::size_t>(i - 1)]) {
                    return false;
                }
            }
            return true;
        },
        toolOut))
        << "the profile's cameras were not started again";

    // Back in the live view, four panels: each camera's pictures move.
    on.Click("System");
    on.Click("Mode-2");
    const std::vector<int> notLive =
        PanelsNotLive([&] { return on.Screen(); }, PanelsOf(kViewFour, 1, panel, kCameras),
                      3 * testkit::kPatience);
    EXPECT_TRUE(notLive.empty()) << "panels without their moving camera: " << Positions(notLive);

    kill(viewer.pid(), SIGTERM);
    EXPECT_EQ(viewer.WaitFor(3 * testkit::kPatience), 0) << on.Errors();
}

}  // namespace
}  // namespace pv::viewer
