// The full-screen window on the harness: opened on the main window's
// screen, its tiles handed to the cameras' controls by layout and page
// (spare tiles to none), its own scan, and leaving by Esc or a left double
// click, after which no control draws into one of its closed tiles and the
// main window shows the page of the current camera.
#include <QTest>

#include <gtest/gtest.h>

#include <set>

#include "live_fixture.h"
#include "pv/viewer/core/view_modes.h"
#include "viewer/core/forms/frm_main.h"
#include "viewer/mainwindow/main_window.h"

namespace pv::viewer::test {
namespace {

constexpr dispatch::DispId kTilePreviewWidth = 0x9;
constexpr dispatch::DispId kTilePreviewhWnd = 0x28;
constexpr dispatch::DispId kTileSetImageSizeEx = 60;
constexpr dispatch::DispId kTileDrawInto = 90;

class FullScreenWindowTest : public LiveFixture {
protected:
    void StartWith(int count, const std::function<void(int, CameraRecord&)>& edit = nullptr) {
        StartQuiet(count, edit);
    }
    FullScreenWindow& Full() { return App().Main().FullScreen(); }
    frmFullScreen& Window() {
        frmFullScreen* window = Full().Window();
        if (window == nullptr) {
            throw std::logic_error("the full-screen window is not open");
        }
        return *window;
    }
    // Opens the window in `mode` at list position `position`, then lays it
    // out again on a client area of the given size.
    void OpenIn(std::int32_t mode, int position, int width = 1024, int height = 768) {
        App().Services().mainWindow->ChangeViewMode(mode, static_cast<std::int16_t>(position),
                                                    true);
        ClearAllCalls();
        App().Services().mainWindow->ShowFullScreen();
        ASSERT_TRUE(Full().IsOpen());
        Resize(width, height);
    }
    void Resize(int width, int height) {
        Window().setGeometry(0, 0, width, height);
        ClearAllCalls();
        Full().LayoutFullScreen(State().ViewMode);
    }
    QRect Tile(int tile) { return Window().PicCam(tile).widget()->geometry(); }
    bool Shown(int tile) { return Window().PicCam(tile).widget()->isVisibleTo(&Window()); }
    std::set<std::int32_t> TileHandles() {
        std::set<std::int32_t> handles;
        for (int tile = 1; tile <= frmFullScreen::kTiles; ++tile) {
            handles.insert(Window().PicCam(tile).handle());
        }
        return handles;
    }
    // Every window handle any control of the slot was last given.
    std::vector<std::int32_t> TargetsOf(int slot) {
        std::vector<std::int32_t> targets;
        if (const auto calls = CamOf(slot).CallsTo(kTilePreviewhWnd); !calls.empty()) {
            targets.push_back(calls.back().args.back().i4());
        }
        if (const auto calls = ZelOf(slot).CallsTo(kTileSetImageSizeEx); !calls.empty()) {
            targets.push_back(calls.back().args.front().i4());
        }
        if (const auto calls = Im4Of(slot).CallsTo(kTileDrawInto); !calls.empty()) {
            targets.push_back(calls.back().args.front().i4());
        }
        return targets;
    }
    void PressEscape(QWidget* on) { QTest::keyRelease(on, Qt::Key_Escape); }
    void ExpectNoControlTargets(const std::set<std::int32_t>& closedTiles) {
        for (int slot = 1; slot <= 16; ++slot) {
            for (std::int32_t target : TargetsOf(slot)) {
                EXPECT_EQ(closedTiles.count(target), 0u) << "slot " << slot;
            }
        }
    }
};

TEST_F(FullScreenWindowTest, OpensOnTheMainWindowsScreenWithTheSamePage) {
    StartWith(16);
    App().Services().mainWindow->ChangeViewMode(kViewFour, 5, true);
    App().Form().hide();
    App().Services().mainWindow->ShowFullScreen();
    ASSERT_TRUE(Full().IsOpen());
    EXPECT_EQ(Window().geometry(), App().Form().screen()->geometry());
    EXPECT_EQ(Window().windowTitle().toStdString(), "Form2");
    EXPECT_TRUE(Window().windowFlags().testFlag(Qt::FramelessWindowHint));
    // The second page of four: slots 5 to 8 on their tiles.
    for (int slot = 1; slot <= 16; ++slot) {
        EXPECT_EQ(Shown(slot), slot >= 5 && slot <= 8) << slot;
        ASSERT_FALSE(CamOf(slot).CallsTo(kTilePreviewhWnd).empty()) << slot;
        EXPECT_EQ(CamOf(slot).CallsTo(kTilePreviewhWnd).back().args.back().i4(),
                  Window().PicCam(slot).handle())
            << slot;
    }
    // A second open while it is open keeps the one window.
    frmFullScreen* first = Full().Window();
    App().Services().mainWindow->ShowFullScreen();
    EXPECT_EQ(Full().Window(), first);
}

TEST_F(FullScreenWindowTest, LayoutsOnTheScreenSizes) {
    StartWith(16);
    struct Case {
        std::int32_t mode;
        int position;
        int width, height;
        int tile;
        QRect rect;
        int imageWidth;  // what the tile's image control draws at
    };
    const Case cases[] = {
        {kViewFour, 1, 1024, 768, 4, {512, 384, 512, 384}, 512},
        {kViewSix, 1, 1024, 768, 1, {0, 0, 682, 512}, 682},
        {kViewEight, 1, 1024, 768, 1, {0, 0, 768, 576}, 768},
        {kViewEight, 1, 1024, 768, 7, {512, 576, 256, 192}, 256},
        {kViewSixteen, 1, 1366, 768, 16, {1026, 576, 342, 192}, 342},
        {kViewTen, 1, 1366, 768, 2, {684, 0, 684, 384}, 684},
        {kViewNine, 10, 1280, 1024, 12, {854, 0, 427, 341}, 427},
        {kViewSingle, 3, 1280, 1024, 3, {0, 0, 1280, 1024}, 1280},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " tile " << c.tile);
        OpenIn(c.mode, c.position, c.width, c.height);
        EXPECT_TRUE(Shown(c.tile));
        EXPECT_EQ(Tile(c.tile), c.rect);
        const auto widths = CamOf(c.tile).CallsTo(kTilePreviewWidth);
        ASSERT_FALSE(widths.empty());
        EXPECT_EQ(widths.back().args.back().i4(), c.imageWidth);
        Full().Leave();
        Runtime().DoEvents();
    }
}

TEST_F(FullScreenWindowTest, SpareTilesOfALastPageGetNoControl) {
    StartWith(16);
    OpenIn(kViewSix, 13);
    for (int tile : {13, 14, 15, 16, 17, 18}) {
        EXPECT_TRUE(Shown(tile)) << tile;
    }
    EXPECT_EQ(Tile(17), QRect(341, 512, 341, 256));
    const std::int32_t spare17 = Window().PicCam(17).handle();
    const std::int32_t spare18 = Window().PicCam(18).handle();
    for (int slot = 1; slot <= 16; ++slot) {
        for (std::int32_t target : TargetsOf(slot)) {
            EXPECT_NE(target, spare17) << slot;
            EXPECT_NE(target, spare18) << slot;
        }
    }
    // A zero-sized client area shows no tile and touches no control.
    Resize(0, 0);
    for (int tile = 1; tile <= frmFullScreen::kTiles; ++tile) {
        EXPECT_FALSE(Shown(tile)) << tile;
    }
    for (int slot = 1; slot <= 16; ++slot) {
        EXPECT_TRUE(CamCalls(slot).empty()) << slot;
    }
}

TEST_F(FullScreenWindowTest, FamilyThreeInTheTenLayoutIsHandedTwice) {
    StartWith(16, [](int slot, CameraRecord& rec) { rec.Protocol = slot == 2 ? 3 : 1; });
    OpenIn(kViewTen, 1, 1024, 768);
    const std::string tile = std::to_string(Window().PicCam(2).handle());
    EXPECT_EQ(ZelCalls(2), (std::vector<std::string>{"SetImageSizeEx(" + tile + ",256,192)",
                                                     "SetImageSizeEx(" + tile + ",512,384)"}));
}

TEST_F(FullScreenWindowTest, ScanMovesToTheWindowAndWraps) {
    StartWith(3);
    State().ScanDelay = 2;
    State().ViewMode = kViewScan;
    App().Context().window.UiState = kUiScan;
    State().PageStart = 3;
    State().CurrentCamera = 3;
    App().Form().tmrScan.SetEnabled(true);
    App().Services().mainWindow->ShowFullScreen();
    ASSERT_TRUE(Full().IsOpen());
    EXPECT_FALSE(App().Form().tmrScan.Enabled());
    EXPECT_TRUE(Window().tmrScan.Enabled());
    EXPECT_EQ(Window().tmrScan.Interval(), ui::Milliseconds(3000));
    Resize(1024, 768);
    EXPECT_TRUE(Shown(3));
    Runtime().Advance(ui::Milliseconds(3000));
    EXPECT_EQ(State().PageStart, 1);
    EXPECT_EQ(State().CurrentCamera, 1);
    EXPECT_TRUE(Shown(1));
    EXPECT_FALSE(Shown(3));
    EXPECT_EQ(Tile(1), QRect(0, 0, 1024, 768));
    Runtime().Advance(ui::Milliseconds(3000));
    EXPECT_EQ(State().CurrentCamera, 2);
    // Leaving gives the scan back to the main window, without a new layout.
    const std::set<std::int32_t> tiles = TileHandles();
    PressEscape(&Window());
    EXPECT_FALSE(Full().IsOpen());
    EXPECT_TRUE(App().Form().tmrScan.Enabled());
    EXPECT_EQ(State().ViewMode, kViewScan);
    EXPECT_EQ(App().Form().pvlbPanel().SelectedRow(), 1);
    EXPECT_TRUE(App().Form().isVisible());
    ExpectNoControlTargets(tiles);
    Runtime().DoEvents();
}

TEST_F(FullScreenWindowTest, NoCamerasScanShowsTheFirstOrderedTile) {
    StartWith(0);
    State().ViewMode = kViewScan;
    State().PageStart = 1;
    App().Services().mainWindow->ShowFullScreen();
    Resize(1024, 768);
    Runtime().Advance(ui::Milliseconds(1000));
    EXPECT_EQ(State().PageStart, 1);
    EXPECT_EQ(State().CurrentCamera, State().CameraOrder(1));
}

// Slot 5 at list position 2: the main window comes back on the four-panel
// page that holds position 2, with slot 5 current and list row 1 selected;
// every control is bound to a main-window panel again.
TEST_F(FullScreenWindowTest, LeavingRebindsEveryControlAndReturnsToThePage) {
    StartWith(8, [](int slot, CameraRecord& rec) {
        rec.Protocol = slot == 3 ? 3 : slot == 4 ? 5 : 1;
    });
    State().CameraOrder(2) = 5;
    State().CameraOrder(5) = 2;
    State().Cameras(5).CamNo = 2;
    State().Cameras(2).CamNo = 5;
    OpenIn(kViewFour, 2);
    ASSERT_EQ(State().CurrentCamera, 5);
    const std::set<std::int32_t> tiles = TileHandles();
    PressEscape(Window().PicCam(5).widget());
    ASSERT_FALSE(Full().IsOpen());
    EXPECT_EQ(State().ViewMode, kViewFour);
    EXPECT_EQ(State().CurrentCamera, 5);
    EXPECT_EQ(State().PageStart, 1);
    EXPECT_EQ(App().Form().pvlbPanel().SelectedRow(), 1);
    EXPECT_TRUE(App().Form().isVisible());
    ExpectNoControlTargets(tiles);
    // Slots off the page are bound to their own (parked) main panels.
    EXPECT_EQ(CamOf(7).CallsTo(kTilePreviewhWnd).back().args.back().i4(),
              App().Form().PicCam(7).handle());
    Runtime().DoEvents();
}

TEST_F(FullScreenWindowTest, DoubleClickLeavesOnlyAfterALeftRelease) {
    StartWith(4);
    OpenIn(kViewFour, 1);
    QWidget* tile = Window().PicCam(2).widget();
    QTest::mouseRelease(tile, Qt::RightButton, Qt::NoModifier, {10, 10});
    QTest::mouseDClick(tile, Qt::RightButton, Qt::NoModifier, {10, 10});
    // QTest's double click ends with a release of its own button.
    QTest::mouseRelease(tile, Qt::RightButton, Qt::NoModifier, {10, 10});
    EXPECT_TRUE(Full().IsOpen());
    QTest::keyRelease(tile, Qt::Key_Space);
    EXPECT_TRUE(Full().IsOpen());
    QTest::mouseRelease(tile, Qt::LeftButton, Qt::NoModifier, {10, 10});
    QTest::mouseDClick(tile, Qt::LeftButton, Qt::NoModifier, {10, 10});
    EXPECT_FALSE(Full().IsOpen());
    Runtime().DoEvents();
}

}  // namespace
}  // namespace pv::viewer::test
