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

#include "screen_colours.h"
#include "viewer/mainwindow/layout_tables.h"
#include "viewer_on_screen.h"
#include "waits.h"

namespace pv::viewer {
namespace {

constexpr int kOperatedCameras = 4;
// The camera chosen by a click on its panel of the four-panel layout.
constexpr int kChosen = 3;
// The zoom view's viewport inside the view, 640 x 480 at (5, 5).
constexpr QPoint kViewportOffset(5, 5);

TEST(PelorixProOperatedOnX, ZoomAndFullScreenOfFourKitCameras) {
    ViewerOnScreen on(testkit::FleetOptions{.count = kOperatedCameras}, PV_PELORIXPRO,
                      PV_CLASS_REGISTRY_FILE);
    ASSERT_TRUE(on.Start());
    testkit::CameraFleet& fleet = on.fleet;
    for (int i = 1; i <= kOperatedCameras; ++i) {
        ASSERT_TRUE(fleet.Camera(i).waitForPictures(5, 3 * testkit::kPatience))
            << "camera " << i << " is not fetched";
    }
    auto screen = [&] { return on.Screen(); };
    const QPoint view = on.view;

    std::vector<int> missing;
    const PagePanels four = PanelsOf(kViewFour, 1, view, kOperatedCameras);
    auto allFourLive = [&] {
        testkit::WaitUntil([&] {
            missing = PanelsWithoutTheirCamera(fleet, screen(), four);
            return missing.empty();
        });
        return missing.empty();
    };
    on.Click("Mode-2");
    ASSERT_TRUE(allFourLive()) << "panels without their camera: " << Positions(missing);

    // Camera 3 chosen by its panel, then the zoom view and two steps in at
    // the viewport's centre: its 320 x 240 picture at 1.5 times.
    on.x.Click(four[kChosen - 1].second.center(), on.toolOut);
    on.Click("Zoom");
    const QRect viewport(view + kViewportOffset, QSize(640, 480));
    QRect zoomed;
    testkit::WaitUntil([&] {
        zoomed = AreaOfColour(screen().copy(viewport), ColourOf(fleet, kChosen));
        return zoomed.width() >= 300;
    });
    ASSERT_GE(zoomed.width(), 300) << "the current camera is not in the zoom view";
    for (int step = 0; step < 2; ++step) {
        on.x.Click(viewport.center(), on.toolOut);
    }
    testkit::WaitUntil([&] {
        zoomed = AreaOfColour(screen().copy(viewport), ColourOf(fleet, kChosen));
        return std::abs(zoomed.width() - 480) <= 8 && std::abs(zoomed.height() - 360) <= 8;
    });
    EXPECT_NEAR(zoomed.width(), 480, 8) << "not zoomed twice";
    EXPECT_NEAR(zoomed.height(), 360, 8) << "not zoomed twice";

    // The snapshot: the save dialog answered with a file name of the test's
    // own; the file is a JPEG of camera 3's picture.
    const std::filesystem::path snapshot = on.setUp.folder.Path() / "camera3.jpg";
    on.Click("Snapshot");
    ASSERT_TRUE(on.AnswerSaveDialog("Save Image", snapshot)) << "no snapshot at " << snapshot;
    QImage saved;
    testkit::WaitUntil(
        [&] { return saved.load(QString::fromStdString(snapshot.string()), "JPG"); });
    ASSERT_FALSE(saved.isNull()) << "no JPEG at " << snapshot;
    EXPECT_GT(PixelsOfColour(saved.convertToFormat(QImage::Format_RGB32), ColourOf(fleet, kChosen)),
              saved.width() * saved.height() / 2)
        << "the snapshot is not camera 3's picture";

    // Full screen from the zoom: the four-panel layout on the whole screen.
    on.Click("Mode-FullScreen");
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
    on.x.Tool({"key", "Escape"}, on.toolOut);
    EXPECT_TRUE(allFourLive()) << "after full screen: " << Positions(missing);

    kill(on.program->pid(), SIGTERM);
    EXPECT_EQ(on.program->WaitFor(3 * testkit::kPatience), 0) << on.Errors();
}

}  // namespace
}  // namespace pv::viewer
