// Pelorix Pro under a real X server with four of the kit's loopback cameras
// (each streaming a colour of its own): in every layout each panel's border
// lies on the panel's own edges around its camera's picture, with nothing
// of a picture drawn for another layout left around it, and Exit from
// the power menu ends the program with the camera profile and the event-log
// files written.
#include <gtest/gtest.h>

#include <QImage>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "camera_fleet.h"
#include "child_process.h"
#include "picture_kit.h"
#include "program_folder.h"
#include "pv/viewer/core/global_state.h"
#include "pv/viewer/core/view_modes.h"
#include "screen_colours.h"
#include "viewer/mainwindow/layout_tables.h"
#include "viewer_on_screen.h"
#include "waits.h"
#include "x_screen.h"

namespace pv::viewer {
namespace {

constexpr int kCameras = 4;
// The border skin's width, and how far inside a panel its picture shows
// for sure. The kit cameras' colours are far from black.
constexpr int kBorder = ViewerOnScreen::kBorder;
constexpr int kInside = 8;

// The kit cameras' colours against the border and the white marks.
bool NearColour(QRgb pixel, QRgb colour) {
    return testkit::NearColour(pixel, colour, 39);
}

// True when the panel's outer ring of kBorder pixels shows the border on
// all four sides (none of it the camera's colour) and the picture fills the
// panel inside it (the camera's colour near every edge).
bool BorderFramesPicture(const QImage& screen, const QRect& panel, QRgb colour) {
    const QImage shown = screen.copy(panel).convertToFormat(QImage::Format_RGB32);
    const int w = shown.width();
    const int h = shown.height();
    if (w < 2 * kInside || h < 2 * kInside) {
        return false;
    }
    for (const QPoint& middle :
         {QPoint(w / 2, 1), QPoint(w / 2, h - 2), QPoint(1, h / 2), QPoint(w - 2, h / 2)}) {
        if (NearColour(shown.pixel(middle), colour)) {
            return false;
        }
    }
    for (const QPoint& inside : {QPoint(w / 2, kInside), QPoint(w / 2, h - 1 - kInside),
                                 QPoint(kInside, h / 2), QPoint(w - 1 - kInside, h / 2)}) {
        if (!NearColour(shown.pixel(inside), colour)) {
            return false;
        }
    }
    // No border line crosses the picture: a border skin of another size
    // draws its edges inside the panel.
    int dark = 0;
    for (int y = kInside; y < h - kInside; ++y) {
        for (int x = kInside; x < w - kInside; ++x) {
            dark += NearColour(shown.pixel(x, y), qRgb(0, 0, 0)) ? 1 : 0;
        }
    }
    return dark < w;
}

// True when nothing white shows just inside the border along the right and
// bottom edges of the panel's lower right quarter: the cameras' white mark
// lies top left, so white there is a piece of a picture drawn for a larger
// panel before. (The view's own frame may touch the border from outside.)
bool NoLeftoverPieces(const QImage& screen, const QRect& panel) {
    const QImage shown = screen.copy(panel).convertToFormat(QImage::Format_RGB32);
    const int w = shown.width();
    const int h = shown.height();
    for (int edge = kBorder + 1; edge <= kInside; ++edge) {
        for (int y = h / 2; y < h; ++y) {
            if (NearColour(shown.pixel(w - edge, y), qRgb(255, 255, 255))) {
                return false;
            }
        }
        for (int x = w / 2; x < w; ++x) {
            if (NearColour(shown.pixel(x, h - edge), qRgb(255, 255, 255))) {
                return false;
            }
        }
    }
    return true;
}

// The program on a real X server with the fleet's four cameras, started,
// and where its view lies on the screen (found from camera 1's single view).
class PelorixProCommandsOnX : public ::testing::Test {
protected:
    PelorixProCommandsOnX() : on({.count = kCameras}, PV_PELORIXPRO, PV_CLASS_REGISTRY_FILE) {}

    void SetUp() override {
        GlobalState defaults;
        InitDefaults(defaults, on.setUp.folder.Path(), on.setUp.DataFolder(),
                     std::chrono::system_clock::now());
        profile = defaults.CfgFileName;
        ASSERT_TRUE(on.Start());
        profileWritten = std::filesystem::last_write_time(profile);
        view = on.view;
    }

    QImage Screen() const { return on.Screen(); }
    void Click(std::string_view element) { on.Click(element); }

    ViewerOnScreen on;
    testkit::CameraFleet& fleet = on.fleet;
    XProgram& x = on.x;
    const std::filesystem::path& toolOut = on.toolOut;
    const std::filesystem::path& errors = on.errors;
    std::filesystem::path profile;
    std::filesystem::file_time_type profileWritten;
    std::unique_ptr<testkit::ChildProcess>& viewer = on.program;
    QPoint view;
};

TEST_F(PelorixProCommandsOnX, BordersInEveryLayoutAndExitFromThePowerMenu) {
    struct Shown {
        std::string button;
        std::int32_t mode;
        // Each panel smaller than the one its camera had before: nothing of
        // the larger picture may stay around the smaller one. (In the other
        // layouts the view's white frame touches the right column.)
        bool afterLarger = false;
    };
    const Shown layouts[] = {
        {"Mode-8", kViewSixteen, true}, {"Mode-2", kViewFour},    {"Mode-3", kViewSix},
        {"Mode-4", kViewEight},         {"Mode-5", kViewNine},    {"Mode-6", kViewTen},
        {"Mode-7", kViewThirteen},      {"Mode-8", kViewSixteen}, {"Mode-1", kViewSingle}};
    for (const Shown& shown : layouts) {
        SCOPED_TRACE(shown.button);
        Click(shown.button);
        PagePanels panels = PanelsOf(shown.mode, 1, view, kCameras);
        if (shown.mode == kViewSingle) {
            panels = {{1, QRect(view + QPoint(kSingleViewPanel.left, kSingleViewPanel.top),
                                QSize(kSingleViewPanel.width, kSingleViewPanel.height))}};
        }
        std::vector<int> unframed;
        testkit::WaitUntil([&] {
            const QImage now = Screen();
            unframed.clear();
            for (const auto& [position, rect] : panels) {
                if (!BorderFramesPicture(now, rect, ColourOf(fleet, position)) ||
                    (shown.afterLarger && !NoLeftoverPieces(now, rect))) {
                    unframed.push_back(position);
                }
            }
            return unframed.empty();
        });
        EXPECT_TRUE(unframed.empty())
            << "panels without their border or with pieces of another picture: "
            << Positions(unframed);
    }

    // Exit from the power menu: the menu opens at the pointer with Exit as
    // its first entry.
    Click("Power");
    x.Tool({"key", "Down"}, toolOut);
    x.Tool({"key", "Return"}, toolOut);
    ASSERT_EQ(viewer->WaitFor(3 * testkit::kPatience), 0) << testkit::ReadText(errors);
    EXPECT_GT(std::filesystem::last_write_time(profile), profileWritten)
        << "the profile is not saved";
    for (int i = 1; i <= kCameras; ++i) {
        EXPECT_FALSE(
            LoggedEvents(on.setUp.DataFolder() / "Log" / ("Cam" + std::to_string(i) + "Log"))
                .empty())
            << "camera " << i << " has no event-log file";
    }
}

// What the pixel at `at` of the screen is near to.
bool ShowsAt(const QImage& screen, QPoint at, QRgb colour) {
    return NearColour(screen.pixel(at), colour);
}

// Commands an operator reaches on a running viewer, each with what it
// visibly does: the camera menu's first tool disconnects a connected camera
// (its caption reads Disconnect then) and connects it again (Connect); the
// skin's Rotate turns the current camera's picture and turns it back; System
// enters the setting pages and leaves them for the live view.
TEST_F(PelorixProCommandsOnX, CameraMenuConnectRotateAndSettingPages) {
    Click("Mode-2");
    const PagePanels four = PanelsOf(kViewFour, 1, view, kCameras);
    const auto shown = [&](const PagePanels& panels) {
        return PanelsWithoutTheirCamera(fleet, Screen(), panels);
    };
    const PagePanels first = {four.front()};
    ASSERT_TRUE(testkit::WaitUntil([&] { return shown(four).empty(); }))
        << "panels without their camera: " << Positions(shown(four));

    // The camera menu at panel 1: its first tool, once to disconnect the
    // connected camera and once to connect it again.
    const QRect panel = four.front().second;
    const auto firstMenuTool = [&] {
        x.Tool({"mousemove", std::to_string(panel.center().x()), std::to_string(panel.center().y()),
                "click", "3"},
               toolOut);
        x.Tool({"key", "--delay", "200", "Down", "Return"}, toolOut);
    };
    firstMenuTool();
    EXPECT_TRUE(testkit::WaitUntil([&] { return shown(first).size() == 1; }))
        << "Disconnect left camera 1 on its panel";
    EXPECT_EQ(shown(four), std::vector<int>{1});
    firstMenuTool();
    EXPECT_TRUE(testkit::WaitUntil([&] { return shown(first).empty(); }))
        << "Connect did not bring camera 1 back";

    // Rotate: the camera's white mark moves from the top left corner of its
    // panel to the bottom right, and back.
    const QPoint topLeft = panel.topLeft() + QPoint(2 * kInside, 2 * kInside);
    const QPoint bottomRight = panel.bottomRight() - QPoint(2 * kInside, 2 * kInside);
    const QRgb white = qRgb(255, 255, 255);
    ASSERT_TRUE(ShowsAt(Screen(), topLeft, white));
    for (const bool turned : {true, false}) {
        SCOPED_TRACE(turned ? "turned" : "turned back");
        Click("Rotate");
        EXPECT_TRUE(testkit::WaitUntil([&] {
            const QImage now = Screen();
            return ShowsAt(now, turned ? bottomRight : topLeft, white) &&
                   !ShowsAt(now, turned ? topLeft : bottomRight, white);
        }));
    }

    // System: the setting pages take the view's place, and give it back.
    Click("System");
    EXPECT_TRUE(testkit::WaitUntil([&] {
        return shown(four).size() == static_cast<std::size_t>(kCameras);
    })) << "the setting pages did not open";
    Click("System");
    EXPECT_TRUE(testkit::WaitUntil([&] { return shown(four).empty(); }))
        << "the live view did not come back: " << Positions(shown(four));
}

}  // namespace
}  // namespace pv::viewer
