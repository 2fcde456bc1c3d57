// The digital zoom view driven by mouse releases on its zoom picture: the
// numeric cases of the zoom steps, the edge bands and the reset as one
// table for an image-control camera, the family-3 picture that is itself
// sized and moved, and a step whose control call fails.
#include <QTest>

#include <gtest/gtest.h>

#include "live_fixture.h"
#include "platform/window/qt_host.h"
#include "platform/window/window.h"
#include "pv/viewer/core/view_modes.h"
#include "viewer/core/forms/frm_main.h"
#include "viewer/mainwindow/main_window.h"
#include "waits.h"

namespace pv::viewer::test {
namespace {

namespace image_id {
constexpr dispatch::DispId PreviewWidth = 0x9;
constexpr dispatch::DispId PreviewHeight = 0xa;
constexpr dispatch::DispId PreviewhWnd = 0x28;
constexpr dispatch::DispId PreviewTop = 0x2a;
constexpr dispatch::DispId PreviewLeft = 0x2b;
constexpr dispatch::DispId PreviewTargetTop = 0x96;
constexpr dispatch::DispId PreviewTargetLeft = 0x97;
constexpr dispatch::DispId ImageWidth = 0x78;
constexpr dispatch::DispId ImageHeight = 0x79;
}  // namespace image_id
constexpr dispatch::DispId kZelImageHeight = 13;
constexpr dispatch::DispId kZelImageWidth = 14;

class DigitalZoomTest : public LiveFixture {
protected:
    void StartZoomed(std::int32_t family, int width, int height) {
        StartQuiet(2, [family](int, CameraRecord& rec) { rec.Protocol = family; });
        State().Cameras(1).Connected = true;
        State().CurrentCamera = 1;
        if (family == 3) {
            ZelOf(1).SetResult(kZelImageWidth, dispatch::Variant::I4(width));
            ZelOf(1).SetResult(kZelImageHeight, dispatch::Variant::I4(height));
        } else {
            CamOf(1).SetResult(image_id::ImageWidth, dispatch::Variant::I4(width));
            CamOf(1).SetResult(image_id::ImageHeight, dispatch::Variant::I4(height));
        }
        App().Services().commands->ZoomCommand();
        ASSERT_EQ(State().ViewMode, kViewZoom);
        ASSERT_EQ(App().Form().tabMain().SelectedKey(), "Zoom");
    }
    // Puts the view at `level` with picture point (x, y) under viewport
    // point (px, py), as a run of clicks would have left it.
    void ShowLevel(std::int16_t level, int x, int y, int px, int py) {
        App().Main().Zoom().LayoutZoomView(level, x, y, px, py);
        App().Context().window.ZoomLevel = level;
    }
    void Release(Qt::MouseButton button, QPoint at) {
        QTest::mouseRelease(ZoomPicture(), button, Qt::NoModifier, at);
    }
    QWidget* ZoomPicture() { return App().Form().picZoom().widget(); }
    std::int16_t Level() { return App().Context().window.ZoomLevel; }
    int LastPut(dispatch::DispId id) {
        const auto calls = CamOf(1).CallsTo(id);
        return calls.empty() ? -1 : calls.back().args.back().i4();
    }
};

// The image control scrolls a picture drawn into the fixed zoom picture.
TEST_F(DigitalZoomTest, StepsBandsAndResetOfAnImageControlPicture) {
    struct Start {
        std::int16_t level;
        int x, y, px, py;
    };
    struct Shown {
        std::int16_t level;
        int left, top;              // scroll offsets
        int targetLeft, targetTop;  // where the picture starts
        int width, height;
    };
    struct Case {
        const char* what;
        int pictureWidth, pictureHeight;
        Start start;
        Qt::MouseButton button;
        QPoint at;
        Shown shown;
    };
    const Case cases[] = {
        {"zoom in at (100, 100)",
         640,
         480,
         {0, 0, 0, 0, 0},
         Qt::LeftButton,
         {100, 100},
         {1, 25, 25, 0, 0, 800, 600}},
        {"zoom out back to level 0",
         640,
         480,
         {1, 125, 125, 100, 100},
         Qt::RightButton,
         {100, 100},
         {0, 0, 0, 0, 0, 640, 480}},
        {"a small picture is centred and zooms in without bands",
         320,
         240,
         {0, 0, 0, 0, 0},
         Qt::LeftButton,
         {10, 10},
         {1, 0, 0, 120, 90, 400, 300}},
        {"left band adds 10 across",
         640,
         480,
         {4, 640, 480, 320, 240},
         Qt::LeftButton,
         {15, 240},
         {4, 330, 240, 0, 0, 1280, 960}},
        {"x 30 lies in no band: zoom in",
         640,
         480,
         {4, 640, 480, 320, 240},
         Qt::LeftButton,
         {30, 240},
         {5, 364, 300, 0, 0, 1440, 1080}},
        {"x 610 lies in no band: zoom in",
         640,
         480,
         {4, 640, 480, 320, 240},
         Qt::LeftButton,
         {610, 240},
         {5, 436, 300, 0, 0, 1440, 1080}},
        {"down-right band takes 10 from both",
         640,
         480,
         {4, 640, 480, 320, 240},
         Qt::LeftButton,
         {620, 470},
         {4, 310, 230, 0, 0, 1280, 960}},
        {"zoom out near the right edge stays within the picture",
         640,
         480,
         {2, 960, 720, 640, 480},
         Qt::RightButton,
         {639, 100},
         {1, 160, 120, 0, 0, 800, 600}},
        {"up-left band adds 10 to both offsets",
         640,
         480,
         {1, 0, 0, 0, 0},
         Qt::LeftButton,
         {5, 5},
         {1, 10, 10, 0, 0, 800, 600}},
        {"a band never scrolls before the picture's start",
         640,
         480,
         {1, 0, 0, 0, 0},
         Qt::LeftButton,
         {620, 470},
         {1, 0, 0, 0, 0, 800, 600}},
        {"another button at level 7 goes back to level 0",
         640,
         480,
         {7, 1000, 800, 320, 240},
         Qt::MiddleButton,
         {320, 240},
         {0, 0, 0, 0, 0, 640, 480}},
        {"level 21 ignores a click in the middle",
         640,
         480,
         {21, 2000, 1500, 320, 240},
         Qt::LeftButton,
         {320, 240},
         {21, 1680, 1260, 0, 0, 4000, 3000}},
        {"level 21 still moves by a band",
         640,
         480,
         {21, 2000, 1500, 320, 240},
         Qt::LeftButton,
         {15, 15},
         {21, 1690, 1270, 0, 0, 4000, 3000}},
        {"level 0 ignores a right click",
         640,
         480,
         {0, 0, 0, 0, 0},
         Qt::RightButton,
         {100, 100},
         {0, 0, 0, 0, 0, 640, 480}},
    };
    StartZoomed(1, 640, 480);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CamOf(1).SetResult(image_id::ImageWidth, dispatch::Variant::I4(c.pictureWidth));
        CamOf(1).SetResult(image_id::ImageHeight, dispatch::Variant::I4(c.pictureHeight));
        ShowLevel(c.start.level, c.start.x, c.start.y, c.start.px, c.start.py);
        Release(c.button, c.at);
        EXPECT_EQ(Level(), c.shown.level);
        EXPECT_EQ(LastPut(image_id::PreviewLeft), c.shown.left);
        EXPECT_EQ(LastPut(image_id::PreviewTop), c.shown.top);
        EXPECT_EQ(LastPut(image_id::PreviewTargetLeft), c.shown.targetLeft);
        EXPECT_EQ(LastPut(image_id::PreviewTargetTop), c.shown.targetTop);
        EXPECT_EQ(LastPut(image_id::PreviewWidth), c.shown.width);
        EXPECT_EQ(LastPut(image_id::PreviewHeight), c.shown.height);
        EXPECT_EQ(LastPut(image_id::PreviewhWnd), App().Form().picZoom().handle());
        // The image control's picture stays in the fixed 640 x 480 window.
        EXPECT_EQ(ZoomPicture()->geometry(), QRect(0, 0, 640, 480));
    }
    EXPECT_TRUE(Runtime().Boxes().empty());
}

// The viewer control's picture is the zoom picture itself: it is sized and
// moved, and a band moves it with the step (the opposite way to a scroll).
TEST_F(DigitalZoomTest, FamilyThreePictureIsSizedAndMoved) {
    StartZoomed(3, 640, 360);
    const std::string handle = std::to_string(App().Form().picZoom().handle());
    ZoomPicture()->setGeometry(0, 0, 640, 480);
    Release(Qt::LeftButton, {320, 240});
    EXPECT_EQ(Level(), 1);
    // 800 x 450: the clicked point (400, 225) under viewport point (320,
    // 240) puts Left at -80; the height fits and is centred.
    EXPECT_EQ(ZoomPicture()->geometry(), QRect(-80, 15, 800, 450));
    ASSERT_FALSE(ZelCalls(1).empty());
    EXPECT_EQ(ZelCalls(1).back(), "SetImageSizeEx(" + handle + ",800,450)");
    // Viewport x 15 is the left band: Left grows by 10, Top stays centred.
    Release(Qt::LeftButton, {95, 240});
    EXPECT_EQ(Level(), 1);
    EXPECT_EQ(ZoomPicture()->geometry(), QRect(-70, 15, 800, 450));
    // A band never moves the picture's edge into the viewport.
    for (int i = 0; i < 20; ++i) {
        Release(Qt::LeftButton, {ZoomPicture()->x() * -1 + 15, 240});
    }
    EXPECT_EQ(ZoomPicture()->pos(), QPoint(0, 15));
    // Every size read is preceded by a capture that brings it up to date.
    EXPECT_EQ(ZelOf(1).CallsTo(59).size(), ZelOf(1).CallsTo(kZelImageWidth).size());
}

// A step out to a picture smaller than the view leaves nothing of the larger
// picture around the smaller one, also what was still on its way to the
// zoom picture.
TEST_F(DigitalZoomTest, StepOutLeavesNothingOfTheLargerPicture) {
    StartZoomed(1, 320, 240);
    ShowLevel(2, 240, 180, 320, 240);
    QWidget* zoom = ZoomPicture();
    zoom->show();
    // The larger picture as the image control drew it, over the whole view.
    const std::vector<std::uint32_t> white(16, 0xFFFFFFFF);
    const window::Handle handle = App().Form().picZoom().handle();
    ASSERT_TRUE(window::DrawFrame(handle, {white.data(), 4, 4, 4}, {0, 0, 640, 480}));
    ASSERT_TRUE(window::PumpUntil(
        [&] { return QColor(zoom->grab().toImage().pixel(5, 5)) == QColor(Qt::white); },
        testkit::kPatience));
    ASSERT_TRUE(window::DrawFrame(handle, {white.data(), 4, 4, 4}, {0, 0, 640, 480}));
    Release(Qt::RightButton, {320, 240});
    ASSERT_EQ(Level(), 1);
    // 400 x 300 centred: the corner lies outside the new picture.
    EXPECT_NE(QColor(zoom->grab().toImage().pixel(5, 5)), QColor(Qt::white));
}

// A step whose control call fails changes nothing: the level shown stays.
TEST_F(DigitalZoomTest, FailedStepKeepsTheLevel) {
    StartZoomed(1, 640, 480);
    Release(Qt::LeftButton, {100, 100});
    ASSERT_EQ(Level(), 1);
    CamOf(1).SetFailure(image_id::PreviewWidth, dispatch::E_FAIL);
    Release(Qt::LeftButton, {320, 240});
    EXPECT_EQ(Level(), 1);
    CamOf(1).SetFailure(image_id::PreviewWidth, dispatch::S_OK);
    Release(Qt::LeftButton, {320, 240});
    EXPECT_EQ(Level(), 2);
}

TEST_F(DigitalZoomTest, LockedWindowIgnoresClicks) {
    StartZoomed(1, 640, 480);
    App().Context().window.UiState = kUiLocked;
    CamOf(1).ClearCalls();
    for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton}) {
        Release(button, {100, 100});
    }
    EXPECT_EQ(Level(), 0);
    EXPECT_TRUE(CamOf(1).Calls().empty());
}

}  // namespace
}  // namespace pv::viewer::test
