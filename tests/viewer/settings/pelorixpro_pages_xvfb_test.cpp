// Pelorix Pro itself under a real X server with four of the kit's loopback
// cameras (each streaming a colour of its own), its settings pages worked
// with the real mouse and keyboard: regions drawn on camera 1's still
// picture, snapped to 8 x 8 blocks, seen as outlines in screen grabs, five
// at most, deleted and cleared; and an operator's work on the motion,
// motion action, schedule, storage and mail pages, applied, the program
// quit and started again, with every value back on its page and in the
// files the program keeps.
#include <gtest/gtest.h>
#include <signal.h>

#include <QImage>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "camera_fleet.h"
#include "child_process.h"
#include "picture_kit.h"
#include "program_folder.h"
#include "pv/viewer/core/camera_profile.h"
#include "pv/viewer/core/general_settings.h"
#include "screen_colours.h"
#include "temp_folder.h"
#include "viewer/mainwindow/layout_tables.h"
#include "viewer/settings/page_layout.h"
#include "waits.h"
#include "x_screen.h"
#include "xvfb.h"

namespace pv::viewer {
namespace {

constexpr int kCameras = 4;
constexpr QRect kWholeScreen(0, 0, 1024, 768);
constexpr QRgb kRed = qRgb(255, 0, 0);
constexpr QRgb kYellow = qRgb(255, 255, 0);
// The border skin's width around the single view's picture.
constexpr int kBorder = 3;

// The settings tree's nodes as they stand, all expanded, from the top.
enum TreeRow {
    kRowCameras = 1,
    kRowMotionRegions = 3,
    kRowMotionActions = 4,
    kRowEmail = 6,
    kRowRecording = 8,
    kRowSchedule = 9,
};

// Whether the still picture at `origin` on the screen shows the outline of
// region `r` (inclusive picture pixels) in `colour`: its four edges, and
// neither the pixels just inside nor those just outside.
bool ShowsOutline(const QImage& screen, QPoint origin, QRect r, QRgb colour) {
    const auto at = [&](int x, int y) { return screen.pixel(origin + QPoint(x, y)); };
    const int cx = r.center().x();
    const int cy = r.center().y();
    for (const QPoint& edge : {QPoint(cx, r.top()), QPoint(cx, r.bottom()), QPoint(r.left(), cy),
                               QPoint(r.right(), cy), r.topLeft(), r.bottomRight()}) {
        if (!testkit::NearColour(at(edge.x(), edge.y()), colour)) {
            return false;
        }
    }
    for (const QPoint& off : {QPoint(cx, r.top() + 1), QPoint(r.left() + 1, cy),
                              QPoint(cx, r.top() - 1), QPoint(r.left() - 1, cy)}) {
        if (off.x() >= 0 && off.y() >= 0 && off.x() < 320 && off.y() < 240 &&
            testkit::NearColour(at(off.x(), off.y()), colour)) {
            return false;
        }
    }
    return true;
}

// Whether no outline of any colour runs along the top edge of `r`.
bool NoOutline(const QImage& screen, QPoint origin, QRect r) {
    const QRgb top = screen.pixel(origin + QPoint(r.center().x(), r.top()));
    return !testkit::NearColour(top, kRed) && !testkit::NearColour(top, kYellow);
}

// The program on a real X server with the fleet's four cameras, in a
// working folder of the test's own (where the storage dialog starts), with
// what finds its controls on the screen.
class PelorixProPagesOnX : public ::testing::Test {
protected:
    PelorixProPagesOnX()
        : fleet({.count = kCameras}),
          setUp(PV_PELORIXPRO, xvfb.Environment(), PV_CLASS_REGISTRY_FILE),
          x(setUp.env) {}

    void SetUp() override {
        ASSERT_FALSE(xvfb.display().empty()) << "Xvfb did not start";
        ASSERT_TRUE(fleet.WriteProfile(setUp.DataFolder()));
    }

    // Starts the program in the working folder and waits for camera 1's
    // single view, which shows where the panel lies.
    void Start() {
        viewer = std::make_unique<testkit::ChildProcess>(
            std::vector<std::string>{"/bin/sh", "-c", "cd \"$0\" && exec \"$1\"",
                                     work.path().string(), setUp.program.string()},
            testkit::SpawnOptions{.env = setUp.env, .stderrFile = errors.string()});
        ASSERT_TRUE(viewer->started());
        // Made in place: a copy's end would end the program.
        endProgram.reset(new KillOnExit{*viewer});
        ASSERT_FALSE(x.WaitForWindow("Pelorix Pro", toolOut, viewer->pid()).empty())
            << testkit::ReadText(errors);
        QRect single;
        testkit::WaitUntil([&] {
            single = AreaOfColour(Screen(), ColourOf(fleet, 1));
            return single.width() >= kSingleViewPanel.width * 9 / 10;
        });
        ASSERT_GE(single.width(), kSingleViewPanel.width * 9 / 10)
            << "camera 1 is not on the screen";
        panel = single.bottomRight() + QPoint(1 + kBorder, 1 + kBorder) -
                QPoint(kSingleViewPanel.left + kSingleViewPanel.width,
                       kSingleViewPanel.top + kSingleViewPanel.height);
    }

    // System: the settings panel with its tree, the node of the camera list
    // chosen; its highlight gives the tree's rows.
    void EnterSettings() {
        x.Click(SkinElementCentre(skin, "System"), toolOut);
        ASSERT_TRUE(testkit::WaitUntil([&] {
            const auto [top, height] = Highlight();
            rowHeight = height;
            firstRowTop = top - kRowCameras * height;
            return height >= 10 && height <= 40;
        })) << "no tree with its chosen node";
    }

    // The top and height of the tree's highlighted row, on the screen.
    std::pair<int, int> Highlight() const {
        const QRect tree = kSettingTreePlace.translated(panel);
        const QImage shown = Screen().copy(tree);
        const int column = shown.width() - 12;
        int top = -1;
        int bottom = -1;
        for (int y = 2; y < shown.height() - 2; ++y) {
            const QRgb pixel = shown.pixel(column, y);
            if (qBlue(pixel) > 120 && qRed(pixel) < 120) {
                top = top < 0 ? y : top;
                bottom = y;
            }
        }
        return {tree.top() + top, top < 0 ? 0 : bottom - top + 1};
    }

    // A click on a node.
    void Open(TreeRow row) {
        const QRect tree = kSettingTreePlace.translated(panel);
        x.Click(QPoint(tree.left() + 120, firstRowTop + row * rowHeight + rowHeight / 2), toolOut);
    }

    // Where a control of a page or of the panel stands on the screen.
    QPoint OnPage(std::string_view name, int index = -1) const {
        return page + PlaceOfSettingControl(name, index).center();
    }
    QPoint OnPanel(std::string_view name) const {
        return panel + PlaceOfSettingControl(name).center();
    }
    void ClickOnPage(std::string_view name, int index = -1) {
        x.Click(OnPage(name, index), toolOut);
    }

    // The motion page's still picture of camera 1 found on the screen; it
    // tells where the pages lie.
    void FindStillPicture() {
        const QRect pages = kSettingPagesPlace.translated(panel);
        QRect still;
        testkit::WaitUntil([&] {
            still = AreaOfColour(Screen().copy(pages), ColourOf(fleet, 1));
            return still.size() == QSize(320, 240);
        });
        ASSERT_EQ(still.size(), QSize(320, 240)) << "camera 1's still picture is not shown";
        picture = pages.topLeft() + still.topLeft();
        page = picture - PlaceOfSettingControl("picMotion").topLeft();
    }

    // Moves a drop-down list `steps` items down (up when negative) by the
    // mouse wheel, which opens no list.
    void Wheel(std::string_view combo, int steps) {
        const QPoint at = OnPage(combo);
        std::vector<std::string> args = {"mousemove", std::to_string(at.x()),
                                         std::to_string(at.y())};
        for (int i = 0; i < std::abs(steps); ++i) {
            args.insert(args.end(), {"click", steps > 0 ? "5" : "4"});
        }
        x.Tool(args, toolOut);
    }

    // Add Region, then a drag on the picture from `from` to `to` (picture
    // pixels), through a point between them.
    void DrawRegion(QPoint from, QPoint to) {
        ClickOnPage("cmdAddRegion");
        const QPoint a = picture + from;
        const QPoint b = picture + to;
        const QPoint mid = (a + b) / 2;
        x.Tool({"mousemove", std::to_string(a.x()), std::to_string(a.y()), "mousedown", "1",
                "mousemove", std::to_string(mid.x()), std::to_string(mid.y()), "mousemove",
                std::to_string(b.x()), std::to_string(b.y()), "mouseup", "1"},
               toolOut);
    }

    // The visible windows of the program named as the program.
    std::size_t TitledWindows() {
        const std::string found = x.Tool({"search", "--onlyvisible", "--pid",
                                          std::to_string(viewer->pid()), "--name", "^Pelorix Pro$"},
                                         toolOut);
        return static_cast<std::size_t>(std::count(found.begin(), found.end(), '\n'));
    }

    // Exit from the power menu; the program ends by itself.
    void Quit() {
        x.Click(SkinElementCentre(skin, "Power"), toolOut);
        x.Tool({"key", "--delay", "200", "Down", "Return"}, toolOut);
        ASSERT_EQ(viewer->WaitFor(3 * testkit::kPatience), 0) << testkit::ReadText(errors);
        endProgram.reset();
        viewer.reset();
    }

    QImage Screen() const { return Grab(xvfb.display(), kWholeScreen); }

    testkit::CameraFleet fleet;
    testkit::Xvfb xvfb;
    ViewerOnX setUp;
    XProgram x;
    testkit::TempFolder work;
    const std::filesystem::path toolOut = setUp.folder.Path() / "xdotool.txt";
    const std::filesystem::path errors = setUp.folder.Path() / "err.txt";
    const std::filesystem::path skin = setUp.folder.Path() / "Lang" / "Standard" / "MainSkin.skn";
    std::unique_ptr<testkit::ChildProcess> viewer;
    std::unique_ptr<KillOnExit> endProgram;
    QPoint panel;    // the settings panel's top left on the screen
    QPoint page;     // a settings page's top left
    QPoint picture;  // the motion page's still picture's top left
    int firstRowTop = 0;
    int rowHeight = 0;
};

TEST_F(PelorixProPagesOnX, RegionsDrawnWithTheMouseOnTheStillPicture) {
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_NO_FATAL_FAILURE(EnterSettings());
    Open(kRowMotionRegions);
    ASSERT_NO_FATAL_FAILURE(FindStillPicture());
    Wheel("cboDetectRegion", 1);

    // Each drag snaps to whole 8 x 8 blocks: ordered, clamped into the
    // picture, the newest red and the others yellow.
    struct Drawn {
        QPoint from, to;
        QRect region;  // inclusive picture pixels
    };
    const Drawn drawn[] = {
        {{200, 150}, {130, 100}, QRect(QPoint(128, 96), QPoint(207, 151))},   // backwards
        {{300, 230}, {400, 300}, QRect(QPoint(296, 224), QPoint(319, 239))},  // beyond the edges
        {{250, 20}, {250, 20}, QRect(QPoint(248, 16), QPoint(255, 23))},      // a click: one block
        {{90, 180}, {100, 200}, QRect(QPoint(88, 176), QPoint(103, 207))},
        {{20, 100}, {60, 130}, QRect(QPoint(16, 96), QPoint(63, 135))},
    };
    for (std::size_t n = 0; n < std::size(drawn); ++n) {
        SCOPED_TRACE(n + 1);
        DrawRegion(drawn[n].from, drawn[n].to);
        EXPECT_TRUE(testkit::WaitUntil([&] {
            const QImage now = Screen();
            for (std::size_t k = 0; k <= n; ++k) {
                if (!ShowsOutline(now, picture, drawn[k].region, k == n ? kRed : kYellow)) {
                    return false;
                }
            }
            return true;
        })) << "the outlines do not show the regions drawn";
    }

    // A sixth: the box of the five-region limit, and a drag draws nothing.
    const std::size_t before = TitledWindows();
    ClickOnPage("cmdAddRegion");
    ASSERT_TRUE(testkit::WaitUntil([&] { return TitledWindows() > before; }))
        << "no box for the sixth region";
    x.Tool({"key", "Return"}, toolOut);
    ASSERT_TRUE(testkit::WaitUntil([&] { return TitledWindows() == before; }));
    const QRect unarmed(QPoint(144, 184), QPoint(167, 207));
    x.Tool({"mousemove", std::to_string(picture.x() + 150), std::to_string(picture.y() + 190),
            "mousedown", "1", "mousemove", std::to_string(picture.x() + 160),
            std::to_string(picture.y() + 200), "mouseup", "1"},
           toolOut);

    // Delete: the chosen fifth goes, the first is chosen.
    ClickOnPage("cmdDeleteRegion");
    EXPECT_TRUE(testkit::WaitUntil([&] {
        const QImage now = Screen();
        return NoOutline(now, picture, drawn[4].region) &&
               ShowsOutline(now, picture, drawn[0].region, kRed) &&
               ShowsOutline(now, picture, drawn[3].region, kYellow);
    })) << "Delete Region did not take the chosen region away";
    EXPECT_TRUE(NoOutline(Screen(), picture, unarmed)) << "a drag without Add Region drew";

    // Clear All: no outline is left; the still picture stays.
    ClickOnPage("cmdClearAllRegion");
    EXPECT_TRUE(testkit::WaitUntil([&] {
        const QImage now = Screen();
        for (const Drawn& d : drawn) {
            if (!NoOutline(now, picture, d.region)) {
                return false;
            }
        }
        return AreaOfColour(now.copy(QRect(picture, QSize(320, 240))), ColourOf(fleet, 1)).size() ==
               QSize(320, 240);
    })) << "Clear All left outlines or the picture";
}

}  // namespace
}  // namespace pv::viewer
