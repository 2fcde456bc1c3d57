// Pelorix Pro itself under a real X server without a window manager, with a
// profile of sixteen of the kit's loopback cameras (families 1, 2, 4 and 50,
// each with a colour of its own): every camera is started and streams to the
// program; the sixteen-panel layout shows each camera's picture in its own
// panel; the four-panel layout pages through four pages of four; and a
// camera the kit drops and brings back on the same port streams again to
// its panel, its loss in its event list as the program writes it to the
// day's log file at exit.
#include <gtest/gtest.h>
#include <signal.h>

#include <QColor>
#include <QImage>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "camera_fleet.h"
#include "child_process.h"
#include "program_folder.h"
#include "screen_colours.h"
#include "temp_folder.h"
#include "viewer/mainwindow/layout_tables.h"
#include "waits.h"
#include "x_screen.h"
#include "xvfb.h"

namespace pv::viewer {
namespace {

using namespace std::chrono_literals;

constexpr int kCameras = 16;
// The camera the kit drops: family 50, shown on page 3 of the four-panel
// layout.
constexpr int kDropped = 12;
constexpr QRect kScreen(0, 0, 1024, 768);

// True when `wanted` appears in `events` in this order, other events between.
bool InOrder(const std::vector<std::string>& events, const std::vector<std::string>& wanted) {
    auto next = events.begin();
    for (const std::string& event : wanted) {
        next = std::find(next, events.end(), event);
        if (next == events.end()) {
            return false;
        }
        ++next;
    }
    return true;
}

std::string Joined(const std::vector<std::string>& events) {
    std::string text;
    for (const std::string& event : events) {
        text += event + "; ";
    }
    return text;
}

TEST(PelorixProLiveOnX, SixteenKitCamerasLiveOnEveryPageAndADroppedCameraBackInItsEventList) {
    testkit::CameraFleet fleet(testkit::FleetOptions{.count = kCameras});
    testkit::Xvfb xvfb;
    ASSERT_FALSE(xvfb.display().empty()) << "Xvfb did not start";
    ViewerOnX setUp(PV_PELORIXPRO, xvfb.Environment(), PV_CLASS_REGISTRY_FILE);
    const testkit::ui::TempProgramFolder& folder = setUp.folder;
    const std::filesystem::path& program = setUp.program;
    const std::vector<std::string>& env = setUp.env;
    ASSERT_TRUE(fleet.WriteProfile(setUp.DataFolder()));
    XProgram x(env);
    const std::filesystem::path toolOut = folder.Path() / "xdotool.txt";
    const std::filesystem::path errors = folder.Path() / "err.txt";
    const std::filesystem::path skin = folder.Path() / "Lang" / "Standard" / "MainSkin.skn";

    testkit::ChildProcess viewer({program.string()}, {.env = env, .stderrFile = errors.string()});
    ASSERT_TRUE(viewer.started());
    const KillOnExit endProgram{viewer};
    const std::string main = x.WaitForWindow("Pelorix Pro", toolOut, viewer.pid());
    ASSERT_FALSE(main.empty()) << testkit::ReadText(errors);

    // No window manager activates the window: the program starts every
    // camera of the profile all the same.
    for (int i = 1; i <= kCameras; ++i) {
        EXPECT_TRUE(fleet.Camera(i).waitForPictures(5, 3 * testkit::kPatience))
            << "camera " << i << " (family " << fleet.Family(i) << ") is not fetched";
    }
    // The program opens in the single view of camera 1: its picture fills
    // the single view's panel, which shows where the view lies on the screen.
    QRect single;
    testkit::WaitUntil([&] {
        single = AreaOfColour(Grab(xvfb.display(), kScreen), ColourOf(fleet, 1));
        return single.width() >= kSingleViewPanel.width * 9 / 10 &&
               single.height() >= kSingleViewPanel.height * 9 / 10;
    });
    ASSERT_GE(single.width(), kSingleViewPanel.width * 9 / 10) << "camera 1 is not on the screen";
    const QPoint view = single.bottomRight() + QPoint(1, 1) -
                        QPoint(kSingleViewPanel.left + kSingleViewPanel.width,
                               kSingleViewPanel.top + kSingleViewPanel.height);

    // Sixteen panels, each with its own camera.
    std::vector<int> missing;
    auto pageShown = [&](std::int32_t mode, int pageStart) {
        const PagePanels panels = PanelsOf(mode, pageStart, view, kCameras);
        testkit::WaitUntil([&] {
            missing = PanelsWithoutTheirCamera(fleet, Grab(xvfb.display(), kScreen), panels);
            return missing.empty();
        });
        return missing.empty();
    };
    x.Click(SkinElementCentre(skin, "Mode-8"), toolOut);
    EXPECT_TRUE(pageShown(kViewSixteen, 1))
        << "panels without their camera: " << Positions(missing);

    // Four panels: page 1, then "Down" through pages 2 to 4 and round to 1.
    x.Click(SkinElementCentre(skin, "Mode-2"), toolOut);
    EXPECT_TRUE(pageShown(kViewFour, 1)) << "page 1: " << Positions(missing);
    for (const int pageStart : {5, 9, 13, 1}) {
        x.Click(SkinElementCentre(skin, "Down"), toolOut);
        EXPECT_TRUE(pageShown(kViewFour, pageStart))
            << "page from " << pageStart << ": " << Positions(missing);
    }

    // The kit drops a camera and brings it back on the same port: its image
    // control finds the stream gone, connects again by itself and the
    // camera's pictures are back in its panel (page 3).
    ASSERT_TRUE(fleet.Camera(kDropped).waitForPictures(5, 3 * testkit::kPatience));
    fleet.Drop(kDropped);
    // Long enough for the program to find its connection ended and its port
    // refusing; nothing is measured.
    std::this_thread::sleep_for(2s);
    fleet.Restore(kDropped);
    EXPECT_TRUE(fleet.Camera(kDropped).waitForPictures(5, 3 * testkit::kPatience))
        << "the dropped camera is not fetched again";
    for (const int pageStart : {5, 9}) {
        x.Click(SkinElementCentre(skin, "Down"), toolOut);
        EXPECT_TRUE(pageShown(kViewFour, pageStart))
            << "after the drop, page from " << pageStart << ": " << Positions(missing);
    }

    // The exit writes each camera's event list to its log folder.
    kill(viewer.pid(), SIGTERM);
    ASSERT_EQ(viewer.WaitFor(3 * testkit::kPatience), 0) << testkit::ReadText(errors);
    for (int i = 1; i <= kCameras; ++i) {
        const auto events =
            LoggedEvents(setUp.DataFolder() / "Log" / ("Cam" + std::to_string(i) + "Log"));
        if (i == kDropped) {
            // A family-50 control that loses its stream says so and connects
            // again within its own thread; the connection of the thread's
            // start is the only one it reports.
            EXPECT_TRUE(InOrder(events, {"Connected", "No picture from the camera"}))
                << "camera " << i << ": " << Joined(events);
        } else {
            EXPECT_TRUE(InOrder(events, {"Connected"})) << "camera " << i << ": " << Joined(events);
        }
    }
}

}  // namespace
}  // namespace pv::viewer
