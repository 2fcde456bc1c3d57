// Pelorix Pro under a real X server with four of the kit's loopback cameras
// (each streaming a colour of its own), operated as an operator does: the
// four-panel layout, camera 3 chosen by its panel and zoomed in twice, a
// snapshot saved where the answered save dialog says, then full screen from
// the zoom with the four cameras and back by Esc with all four still live in
// the main window.
#include <gtest/gtest.h>
#include <signal.h>

#include <QImage>

#include <cstdlib>
#include <filesystem>
#include <string>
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

constexpr int kOperatedCameras = 4;
// The camera chosen by a click on its panel of the four-panel layout.
constexpr int kChosen = 3;
constexpr QRect kWholeScreen(0, 0, 1024, 768);
// The zoom view's viewport inside the view, 640 x 480 at (5, 5).
constexpr QPoint kViewportOffset(5, 5);

TEST(PelorixProOperatedOnX, ZoomAndFullScreenOfFourKitCameras) {
    testkit::CameraFleet fleet(testkit::FleetOptions{.count = kOperatedCameras});
    testkit::Xvfb xvfb;
    ASSERT_FALSE(xvfb.display().empty()) << "Xvfb did not start";
    ViewerOnX setUp(PV_PELORIXPRO, xvfb.Environment(), PV_CLASS_REGISTRY_FILE);
    const testkit::ui::TempProgramFolder& folder = setUp.folder;
    ASSERT_TRUE(fleet.WriteProfile(setUp.DataFolder()));
    XProgram x(setUp.env);
    const std::filesystem::path toolOut = folder.Path() / "xdotool.txt";
    const std::filesystem::path errors = folder.Path() / "err.txt";
    const std::filesystem::path skin = folder.Path() / "Lang" / "Standard" / "MainSkin.skn";

    testkit::ChildProcess viewer({setUp.program.string()},
                                 {.env = setUp.env, .stderrFile = errors.string()});
    ASSERT_TRUE(viewer.started());
    const KillOnExit endProgram{viewer};
    ASSERT_FALSE(x.WaitForWindow("Pelorix Pro", toolOut, viewer.pid()).empty())
        << testkit::ReadText(errors);
    for (int i = 1; i <= kOperatedCameras; ++i) {
        ASSERT_TRUE(fleet.Camera(i).waitForPictures(5, 3 * testkit::kPatience))
            << "camera " << i << " is not fetched";
    }
    auto screen = [&] { return Grab(xvfb.display(), kWholeScreen); };

    // The single view of camera 1 shows where the view lies on the screen.
    QRect single;
    testkit::WaitUntil([&] {
        single = AreaOfColour(screen(), ColourOf(fleet, 1));
        return single.width() >= kSingleViewPanel.width * 9 / 10;
    });
    ASSERT_GE(single.width(), kSingleViewPanel.width * 9 / 10) << "camera 1 is not on the screen";
    const QPoint view = single.bottomRight() + QPoint(1, 1) -
                        QPoint(kSingleViewPanel.left + kSingleViewPanel.width,
                               kSingleViewPanel.top + kSingleViewPanel.height);

    std::vector<int> missing;
    const PagePanels four = PanelsOf(kViewFour, 1, view, kOperatedCameras);
    auto allFourLive = [&] {
        testkit::WaitUntil([&] {
            missing = PanelsWithoutTheirCamera(fleet, screen(), four);
            return missing.empty();
        });
        return missing.empty();
    };
    x.Click(SkinElementCentre(skin, "Mode-2"), toolOut);
    ASSERT_TRUE(allFourLive()) << "panels without their camera: " << Positions(missing);

    // Camera 3 chosen by its panel, then the zoom view and two steps in at
    // the viewport's centre: its 320 x 240 picture at 1.5 times.
    x.Click(four[kChosen - 1].second.center(), toolOut);
    x.Click(SkinElementCentre(skin, "Zoom"), toolOut);
    const QRect viewport(view + kViewportOffset, QSize(640, 480));
    QRect zoomed;
    testkit::WaitUntil([&] {
        zoomed = AreaOfColour(screen().copy(viewport), ColourOf(fleet, kChosen));
        return zoomed.width() >= 300;
    });
    ASSERT_GE(zoomed.width(), 300) << "the current camera is not in the zoom view";
    for (int step = 0; step < 2; ++step) {
        x.Click(viewport.center(), toolOut);
    }
    testkit::WaitUntil([&] {
        zoomed = AreaOfColour(screen().copy(viewport), ColourOf(fleet, kChosen));
        return std::abs(zoomed.width() - 480) <= 8 && std::abs(zoomed.height() - 360) <= 8;
    });
    EXPECT_NEAR(zoomed.width(), 480, 8) << "not zoomed twice";
    EXPECT_NEAR(zoomed.height(), 360, 8) << "not zoomed twice";

    // The snapshot: the save dialog answered with a file name of the test's
    // own; the file is a JPEG of camera 3's picture.
    const std::filesystem::path snapshot = folder.Path() / "camera3.jpg";
    x.Click(SkinElementCentre(skin, "Snapshot"), toolOut);
    QImage saved;
    EXPECT_TRUE(x.AnswerFileDialog(
        "Save Image", snapshot, viewer.pid(),
        [&] { return saved.load(QString::fromStdString(snapshot.string()), "JPG"); }, toolOut))
        << "no save dialog, or nothing saved";
    ASSERT_FALSE(saved.isNull()) << "no JPEG at " << snapshot;
    EXPECT_GT(PixelsOfColour(saved.convertToFormat(QImage::Format_RGB32), ColourOf(fleet, kChosen)),
              saved.width() * saved.height() / 2)
        << "the snapshot is not camera 3's picture";

    // Full screen from the zoom: the four-panel layout on the whole screen.
    x.Click(SkinElementCentre(skin, "Mode-FullScreen"), toolOut);
    const PagePanels tiles = {{1, QRect(0, 0, 512, 384)},
                              {2, QRect(512, 0, 512, 384)},
                              {3, QRect(0, 384, 512, 384)},
                              {4, QRect(512, 384, 512, 384)}};
    testkit::WaitUntil([&] {
        missing = PanelsWithoutTheirCamera(fleet, screen(), tiles);
        return missing.empty();
    });
    EXPECT_TRUE(missing.empty()) << "full-screen tiles without their camera: "
                                 << Positions(missing);

    // Esc leaves: the main window's four panels are live again.
    x.Tool({"key", "Escape"}, toolOut);
    EXPECT_TRUE(allFourLive()) << "after full screen: " << Positions(missing);

    kill(viewer.pid(), SIGTERM);
    EXPECT_EQ(viewer.WaitFor(3 * testkit::kPatience), 0) << testkit::ReadText(errors);
}

}  // namespace
}  // namespace pv::viewer
