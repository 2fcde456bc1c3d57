// The skin's "Zoom" and "Mode-FullScreen" buttons and the zoom view's edge
// cursors, clicked and pointed at as an operator does: entering and leaving
// the zoom with every display parked first, the guards, the busy mark
// cleared after a failure, full screen from the zoom, and the cursor per
// zone with one box for a tick that keeps failing.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "live_fixture.h"
#include "pv/viewer/core/view_modes.h"
#include "ui_driver.h"
#include "viewer/commands/commands.h"
#include "viewer/core/forms/frm_lock.h"
#include "viewer/core/forms/frm_main.h"
#include "viewer/mainwindow/main_window.h"

namespace pv::viewer::test {
namespace {

constexpr dispatch::DispId kCamImageWidth = 0x78;
constexpr dispatch::DispId kCamImageHeight = 0x79;
constexpr dispatch::DispId kZelWidth = 14;
constexpr dispatch::DispId kZelHeight = 13;
constexpr dispatch::DispId kZelCaptureEx = 59;

class ZoomCommandsTest : public LiveFixture {
protected:
    void StartFour(const std::function<void(int, CameraRecord&)>& edit = nullptr) {
        StartQuiet(4, edit);
        for (int slot = 1; slot <= 4; ++slot) {
            State().Cameras(slot).Connected = true;
            CamOf(slot).SetResult(kCamImageWidth, dispatch::Variant::I4(640));
            CamOf(slot).SetResult(kCamImageHeight, dispatch::Variant::I4(480));
        }
        App().Services().mainWindow->ChangeViewMode(kViewFour, 3, true);
        App().Context().window.UiState = kUiLive;
        ClearAllCalls();
    }
    void Click(std::string_view element) {
        testkit::ui::ClickElement(App().Form().sknMain(), element, &Runtime());
    }
    std::string Lock() { return std::to_string(App().Lock().Picture1().handle()); }
    std::string ZoomHandle() { return std::to_string(App().Form().picZoom().handle()); }
    Commands& Dispatch() { return dynamic_cast<Commands&>(*App().Services().commands); }
    // The pointer at viewport point (x, y) of the zoom view, then one tick.
    std::string PointAt(int x, int y) {
        const QPoint global = App().Form().picZoomParent().mapToGlobal(QPoint(x, y));
        Runtime().SetCursorPosition({global.x(), global.y()});
        Runtime().Advance(ui::Milliseconds(100));
        return Dispatch().EdgeCursors().ShownCursorFile();
    }
};

TEST_F(ZoomCommandsTest, ZoomEntersAfterParkingEveryDisplayAndLeavesToThePage) {
    StartFour([](int slot, CameraRecord& rec) { rec.Protocol = slot == 2 ? 3 : 1; });
    Click("Zoom");
    EXPECT_EQ(State().ViewMode, kViewZoom);
    EXPECT_EQ(App().Context().window.ModeBeforeZoom, kViewFour);
    EXPECT_EQ(App().Context().window.ZoomLevel, 0);
    EXPECT_TRUE(App().Form().tmrZoom.Enabled());
    EXPECT_FALSE(App().Context().window.EventGuard);
    EXPECT_EQ(App().Form().tabMain().SelectedKey(), "Zoom");
    for (int slot : {1, 2, 4}) {
        const std::vector<std::string> cam = CamCalls(slot);
        EXPECT_EQ(cam, (std::vector<std::string>{"PreviewhWnd=" + Lock(), "DrawImage=False"}))
            << slot;
        EXPECT_EQ(ZelCalls(slot).front(), "SetImageSizeEx(" + Lock() + ",1,1)") << slot;
        EXPECT_EQ(Im4Calls(slot).front(), "DrawInto(" + Lock() + ",1,1)") << slot;
    }
    // The current camera is parked first, then drawn into the zoom picture.
    const std::vector<std::string> current = CamCalls(3);
    ASSERT_GE(current.size(), 4u);
    EXPECT_EQ(current[0], "PreviewhWnd=" + Lock());
    EXPECT_EQ(current[1], "DrawImage=False");
    EXPECT_NE(std::find(current.begin(), current.end(), "PreviewhWnd=" + ZoomHandle()),
              current.end());
    EXPECT_EQ(current.back(), "DrawImage=True");
    EXPECT_EQ(App().Form().picZoom().widget()->geometry(), QRect(0, 0, 640, 480));

    Click("Zoom");
    EXPECT_EQ(State().ViewMode, kViewFour);
    EXPECT_FALSE(App().Form().tmrZoom.Enabled());
    EXPECT_EQ(State().CurrentCamera, 3);
    EXPECT_EQ(State().PageStart, 1);
    EXPECT_EQ(App().Form().tabMain().SelectedKey(), "View");
    EXPECT_TRUE(Runtime().Boxes().empty());
}

TEST_F(ZoomCommandsTest, ZoomGuards) {
    struct Case {
        const char* what;
        std::function<void(CameraRecord&, MainWindowVariables&)> arrange;
    };
    const Case cases[] = {
        {"not connected",
         [](CameraRecord& camera, MainWindowVariables&) { camera.Connected = false; }},
        {"no camera", [](CameraRecord& camera, MainWindowVariables&) { camera.Assign = false; }},
        {"locked", [](CameraRecord&, MainWindowVariables& w) { w.UiState = kUiLocked; }},
        {"scan", [](CameraRecord&, MainWindowVariables& w) { w.UiState = kUiScan; }},
        {"setting pages", [](CameraRecord&, MainWindowVariables& w) { w.UiState = kUiSetting; }},
        {"busy", [](CameraRecord&, MainWindowVariables& w) { w.EventGuard = true; }},
    };
    StartFour();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        State().Cameras(3).Connected = true;
        State().Cameras(3).Assign = true;
        App().Context().window.UiState = kUiLive;
        App().Context().window.EventGuard = false;
        c.arrange(State().Cameras(3), App().Context().window);
        Click("Zoom");
        EXPECT_EQ(State().ViewMode, kViewFour);
        EXPECT_TRUE(CamCalls(3).empty());
    }
}

// A control call that fails inside the switch ends it with the command's
// box, and the busy mark does not stay set: the next click leaves the zoom.
TEST_F(ZoomCommandsTest, FailureClearsTheBusyMark) {
    StartFour();
    CamOf(3).SetFailure(kCamImageWidth, dispatch::E_FAIL);
    Click("Zoom");
    ASSERT_EQ(Runtime().Boxes().size(), 1u);
    EXPECT_EQ(Runtime().Boxes()[0].prompt, "Err_sknMain_Click");
    EXPECT_FALSE(App().Context().window.EventGuard);
    EXPECT_EQ(State().ViewMode, kViewZoom);
    Click("Zoom");
    EXPECT_EQ(State().ViewMode, kViewFour);
    EXPECT_EQ(App().Form().tabMain().SelectedKey(), "View");
}

TEST_F(ZoomCommandsTest, FullScreenFromTheZoomShowsTheLayoutBefore) {
    StartFour();
    Click("Zoom");
    ASSERT_EQ(State().ViewMode, kViewZoom);
    Click("Mode-FullScreen");
    EXPECT_EQ(State().ViewMode, kViewFour);
    EXPECT_FALSE(App().Form().tmrZoom.Enabled());
    EXPECT_FALSE(App().Form().isVisible());
    ASSERT_TRUE(App().Main().FullScreen().IsOpen());
    frmFullScreen& window = *App().Main().FullScreen().Window();
    for (int slot = 1; slot <= 4; ++slot) {
        EXPECT_TRUE(window.PicCam(slot).widget()->isVisibleTo(&window)) << slot;
    }
    App().Main().FullScreen().Leave();
    EXPECT_TRUE(App().Form().isVisible());
    Runtime().DoEvents();
    // Full screen acts only in the live view and the scan.
    App().Context().window.UiState = kUiSetting;
    Click("Mode-FullScreen");
    EXPECT_FALSE(App().Main().FullScreen().IsOpen());
}

TEST_F(ZoomCommandsTest, EdgeCursorsFollowTheZones) {
    StartFour();
    Click("Zoom");
    ASSERT_TRUE(App().Form().tmrZoom.Enabled());
    App().Form().show();
    // Level 0 with a 640 x 480 picture: the picture fits, nothing changes.
    EXPECT_EQ(PointAt(15, 15), "");
    App().Context().window.ZoomLevel = 1;
    struct Case {
        int x, y;
        std::string cursor;
    };
    const Case cases[] = {
        {15, 15, "icon/LU.ico"},  {15, 30, ""},
        {300, 470, "icon/D.ico"}, {620, 240, "icon/R.ico"},
        {300, 240, ""},           {611, 479, "icon/RD.ico"},
        {5, 200, "icon/L.ico"},   {639, 1, "icon/RU.ico"},
        {20, 460, "icon/LD.ico"}, {300, 10, "icon/U.ico"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PointAt(c.x, c.y), c.cursor) << c.x << "," << c.y;
        EXPECT_EQ(App().Form().picZoom().widget()->cursor().shape(),
                  c.cursor.empty() ? Qt::ArrowCursor : Qt::BitmapCursor)
            << c.x << "," << c.y;
    }
    // Over the background, outside the zoom picture: the default pointer.
    EXPECT_EQ(PointAt(15, 15), "icon/LU.ico");
    EXPECT_EQ(PointAt(-3, 15), "");
    // A 320 x 240 picture needs level 5 before the arrows show.
    CamOf(3).SetResult(kCamImageWidth, dispatch::Variant::I4(320));
    CamOf(3).SetResult(kCamImageHeight, dispatch::Variant::I4(240));
    App().Context().window.ZoomLevel = 4;
    EXPECT_EQ(PointAt(15, 15), "");
    App().Context().window.ZoomLevel = 5;
    EXPECT_EQ(PointAt(15, 15), "icon/LU.ico");
    EXPECT_TRUE(Runtime().Boxes().empty());
}

TEST_F(ZoomCommandsTest, FamilyThreeTicksCaptureBeforeReadingTheSize) {
    StartFour([](int slot, CameraRecord& rec) { rec.Protocol = slot == 3 ? 3 : 1; });
    ZelOf(3).SetResult(kZelWidth, dispatch::Variant::I4(640));
    ZelOf(3).SetResult(kZelHeight, dispatch::Variant::I4(480));
    Click("Zoom");
    ZelOf(3).ClearCalls();
    Runtime().Advance(ui::Milliseconds(300));
    const auto captures = ZelOf(3).CallsTo(kZelCaptureEx);
    ASSERT_EQ(captures.size(), 3u);
    EXPECT_EQ(captures[0].args[0].toText()->str(), "Velquar");
    EXPECT_EQ(captures[0].args[1].i4(), 7);
    EXPECT_EQ(ZelOf(3).CallsTo(kZelWidth).size(), 3u);
}

// A cursor file that cannot be read fails the tick: one box, not one per
// tick, until a tick succeeds again.
TEST_F(ZoomCommandsTest, FailingTickShowsItsBoxOnce) {
    std::filesystem::remove_all(folder.LanguageFolder() / "icon");
    StartFour();
    Click("Zoom");
    App().Form().show();
    App().Context().window.ZoomLevel = 2;
    for (int tick = 0; tick < 5; ++tick) {
        PointAt(15, 15);
    }
    ASSERT_EQ(Runtime().Boxes().size(), 1u);
    EXPECT_EQ(Runtime().Boxes()[0].prompt, "ErrtmrZoom_Timer");
    EXPECT_EQ(Runtime().Boxes()[0].style, ui::vbOKOnly);
    EXPECT_TRUE(App().Form().tmrZoom.Enabled());
    PointAt(300, 240);  // no zone: the tick succeeds
    PointAt(15, 15);
    EXPECT_EQ(Runtime().Boxes().size(), 2u);
}

}  // namespace
}  // namespace pv::viewer::test
