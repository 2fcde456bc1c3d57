// The viewer control with its video renderer and player (offscreen Qt)
// against the kit's MPEG-4 camera: the pictures shown are ffmpeg's decode of
// the camera's stream, and the display members reach the player: captures
// and the picture size, the raw picture, the host window, motion windows,
// pan/tilt, and the snapshot window shared by all controls.
#include <gtest/gtest.h>

#include <QWidget>

#include <filesystem>

#include "platform/imagekit/bitmap.h"
#include "platform/player/player.h"
#include "platform/window/qt_host.h"
#include "reference_pictures.h"
#include "temp_folder.h"
#include "viewer_fixture.h"
#include "viewercontrol/protocol/status_word.h"
#include "viewercontrol/render/video_render.h"
#include "viewercontrol/snapshot/snapshot_window.h"

namespace pv::viewercontrol::testing {
namespace {

using dispatch::Variant;
using testkit::Mpeg4Camera;
using namespace std::chrono_literals;

constexpr int kWidth = 176;
constexpr int kHeight = 144;
constexpr int kPictureBytes = kWidth * kHeight * 3;

// GetImageRawData as a host calls it, with its out argument.
Variant RawDataCount(ViewerFixture& f, int32_t length) {
    Variant buffer = Variant::I4(0);
    Variant result;
    EXPECT_EQ(dispatch::InvokeMethod(f.viewer(), dispid::GetImageRawData,
                                     {Variant::Ref(buffer), Variant::I4(length)}, &result),
              dispatch::S_OK);
    return result;
}

// A control whose renderers are the real one, without post-filter (so that
// pictures equal ffmpeg's exactly) or with the viewer's.
class VideoViewer {
public:
    explicit VideoViewer(int8_t postFilter = 0)
        : fixture(QuickTimings(), [this, postFilter](window::Handle owner) {
              CVideoRender::Options options;
              options.makeDecoder = [postFilter] { return MakeMpeg4Decoder(postFilter); };
              renderer = std::make_shared<CVideoRender>(owner, options);
              return renderer;
          }) {}

    // Opens the control on a camera and waits until pictures are shown.
    void OpenOn(const Mpeg4Camera& camera) {
        fixture.PointAt(camera.controlPort(), camera.streamPort());
        fixture.Call(dispid::ViewerOpen);
        ASSERT_TRUE(fixture.PumpUntil([&] { return fixture.Status() == kStatusStreaming; }));
        ASSERT_TRUE(fixture.PumpUntil([&] { return renderer->picturesShown() > 2; }));
    }

    imagekit::Picture24 RawPicture() {
        imagekit::Picture24 picture = imagekit::Picture24::Black(kWidth, kHeight);
        EXPECT_EQ(fixture.viewer().GetImageRawData(picture.pixels, kPictureBytes), kPictureBytes);
        return picture;
    }

    std::shared_ptr<CVideoRender> renderer;
    ViewerFixture fixture;
};

testkit::Mpeg4CameraOptions CameraOptions() {
    testkit::Mpeg4CameraOptions options;
    options.pictures = TenSecondStream();
    options.cookie = "123456789012345";
    options.interval = 40ms;
    options.loopPictures = true;
    return options;
}

TEST(ViewerVideo, KitCameraPicturesAreFfmpegsDecode) {
    const std::vector<imagekit::Picture24> references =
        FfmpegPictures(TenSecondStream(), kWidth, kHeight);
    ASSERT_EQ(references.size(), TenSecondStream().size());
    testkit::Mpeg4CameraOptions options = CameraOptions();
    options.loopPictures = false;
    Mpeg4Camera camera(options);
    VideoViewer v;
    v.OpenOn(camera);

    // Pictures sampled as they are shown: each is one of ffmpeg's, exactly,
    // and they follow the stream's order.
    std::vector<int> seen;
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (seen.size() < 20 && std::chrono::steady_clock::now() < deadline) {
        window::PumpUntil([] { return false; }, 60ms);
        const std::size_t from = seen.empty() ? 0 : static_cast<std::size_t>(seen.back());
        const auto [index, psnr] = ClosestReference(v.RawPicture(), references, from, from + 60);
        ASSERT_EQ(psnr, 99.0) << "picture " << index;
        if (seen.empty() || index != seen.back()) {
            seen.push_back(index);
        }
    }
    EXPECT_GE(seen.size(), 20U);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_EQ(camera.errors(), std::vector<std::string>{});
    v.fixture.Call(dispid::ViewerClose);
}

TEST(ViewerVideo, PlayerWindowIsTheControlsOwnOrInsideTheHostWindow) {
    Mpeg4Camera camera(CameraOptions());
    {
        VideoViewer v;
        v.OpenOn(camera);
        // No host window: the player window is made inside the control.
        const int32_t own = v.fixture.Get(dispid::Mehwnd).i4();
        EXPECT_NE(own, 0);
        EXPECT_EQ(own, v.renderer->player()->GetWindow());
        ASSERT_TRUE(v.fixture.PumpUntil([&] {
            return window::WidgetOf(own)->parentWidget() ==
                   window::WidgetOf(v.fixture.viewer().WindowHandle());
        }));
        v.fixture.Call(dispid::ViewerClose);
        EXPECT_EQ(v.fixture.Get(dispid::Mehwnd), Variant::I4(0));
    }
    window::Panel panel;
    panel.widget()->resize(320, 240);
    panel.widget()->show();
    VideoViewer v;
    v.fixture.Put(dispid::PreviewhWnd, Variant::I4(panel.handle()));
    v.OpenOn(camera);
    EXPECT_EQ(v.fixture.Get(dispid::Mehwnd), Variant::I4(0));
    QWidget* player = window::WidgetOf(v.renderer->player()->GetWindow());
    ASSERT_TRUE(v.fixture.PumpUntil([&] {
        return player->parentWidget() == panel.widget() && player->size() == QSize(320, 240);
    }));
    v.fixture.Call(dispid::SetImageSizeEx,
                   {Variant::I4(panel.handle()), Variant::I2(200), Variant::I2(150)});
    EXPECT_TRUE(v.fixture.PumpUntil([&] { return player->size() == QSize(200, 150); }));
    v.fixture.Call(dispid::SetImageSize, {Variant::I2(100), Variant::I2(80)});
    EXPECT_TRUE(v.fixture.PumpUntil([&] { return player->size() == QSize(100, 80); }));

    // Display off: pictures keep arriving, none is shown and the window
    // turns black.
    v.fixture.Call(dispid::SetDisplayOn, {Variant::I2(0)});
    // A picture that was being decoded when the switch came may still show.
    const uint64_t switched = v.renderer->framesHandled();
    ASSERT_TRUE(v.fixture.PumpUntil([&] { return v.renderer->framesHandled() > switched + 1; }));
    const uint64_t shown = v.renderer->picturesShown();
    const uint64_t handled = v.renderer->framesHandled();
    ASSERT_TRUE(v.fixture.PumpUntil([&] { return v.renderer->framesHandled() > handled + 10; }));
    EXPECT_EQ(v.renderer->picturesShown(), shown);
    EXPECT_TRUE(v.renderer->player()->View().black);
    v.fixture.Call(dispid::SetDisplayOn, {Variant::I2(1)});
    EXPECT_TRUE(v.fixture.PumpUntil([&] { return v.renderer->picturesShown() > shown; }));
}

TEST(ViewerVideo, CapturesGiveThePictureAndItsSize) {
    // A window of the host that receives the control's host messages.
    window::Panel host;
    std::vector<window::Message> hostMessages;
    const window::Handle hostHandle =
        window::RegisterWidget(host.widget(), [&](const window::Message& m) {
            hostMessages.push_back(m);
            return true;
        });
    Mpeg4Camera camera(CameraOptions());
    VideoViewer v;
    v.fixture.Put(dispid::MainhWnd, Variant::I4(hostHandle));
    v.fixture.Put(dispid::CtrlIndex, Variant::I4(6));
    // Not open: nothing to capture or copy.
    EXPECT_EQ(RawDataCount(v.fixture, 100), Variant::I4(-1));
    EXPECT_EQ(v.fixture.Get(dispid::ImageWidth), Variant::I4(0));
    v.OpenOn(camera);

    // The picture size comes with the first capture.
    EXPECT_EQ(v.fixture.Get(dispid::ImageWidth), Variant::I4(0));
    EXPECT_EQ(v.fixture.Call(dispid::CaptureEx, {Variant::BStr(""), Variant::I4(0)}),
              Variant::I4(0));
    EXPECT_EQ(v.fixture.Get(dispid::ImageWidth), Variant::I4(kWidth));
    EXPECT_EQ(v.fixture.Get(dispid::ImageHeight), Variant::I4(kHeight));
    EXPECT_EQ(v.fixture.Put(dispid::ImageWidth, Variant::I4(5)), dispatch::S_OK);
    EXPECT_EQ(v.fixture.Get(dispid::ImageWidth), Variant::I4(kWidth));

    // The raw picture: as many bytes as asked for, at most the picture's.
    EXPECT_EQ(RawDataCount(v.fixture, 1000), Variant::I4(1000));
    EXPECT_EQ(RawDataCount(v.fixture, 1 << 24), Variant::I4(kPictureBytes));
    EXPECT_EQ(RawDataCount(v.fixture, -5), Variant::I4(0));

    // Capture writes the picture as a bitmap file and tells the host.
    pv::testkit::TempFolder folder;
    const auto file = folder / "capture.bmp";
    EXPECT_EQ(v.fixture.Call(dispid::Capture, {Variant::BStr(file.string())}), Variant::I4(0));
    const std::string bmp = pv::testkit::ReadText(file);
    ASSERT_EQ(bmp.size(), 54U + kPictureBytes);
    EXPECT_EQ(bmp.substr(0, 2), "BM");
    EXPECT_EQ(static_cast<uint8_t>(bmp[18]), kWidth);
    EXPECT_EQ(static_cast<uint8_t>(bmp[22]), kHeight);
    ASSERT_TRUE(v.fixture.PumpUntil([&] { return !hostMessages.empty(); }));
    EXPECT_EQ(hostMessages.back().msg, window::WM_USER + 2);
    EXPECT_EQ(hostMessages.back().wParam, 6);

    v.fixture.Call(dispid::ViewerClose);
    EXPECT_EQ(v.fixture.Get(dispid::ImageWidth), Variant::I4(0));
}

TEST(ViewerVideo, MotionWindowAndPanTiltMembersReachThePlayer) {
    Mpeg4Camera camera(CameraOptions());
    VideoViewer v;
    // Not open: nothing happens, and the results are empty.
    EXPECT_EQ(v.fixture.Call(dispid::GetSelMD), Variant::I2(0));
    EXPECT_EQ(v.fixture.Call(dispid::GetMDDRect,
                             {Variant::I2(1), Variant::I2(0), Variant::I2(0), Variant::I2(0)}),
              Variant::BStr(""));
    v.OpenOn(camera);
    player::Player& player = *v.renderer->player();

    v.fixture.Call(dispid::OpenMDD, {Variant::I2(0), Variant::BStr("door")});
    v.fixture.Call(dispid::SetMDDPosition, {Variant::I2(1), Variant::BStr("gate"), Variant::I2(10),
                                            Variant::I2(10), Variant::I2(50), Variant::I2(40)});
    // Without a far corner no window is made.
    v.fixture.Call(dispid::SetMDDPosition, {Variant::I2(2), Variant::BStr("none"), Variant::I2(10),
                                            Variant::I2(10), Variant::I2(0), Variant::I2(0)});
    v.fixture.Call(dispid::SetMDDName, {Variant::I2(0), Variant::BStr("front")});
    ASSERT_EQ(player.View().motion.windows().size(), 2U);
    EXPECT_EQ(player.View().motion.windows()[0].name, "front");
    EXPECT_EQ(v.fixture.Call(dispid::GetMDDRect,
                             {Variant::I2(2), Variant::I2(5), Variant::I2(6), Variant::I2(7)}),
              Variant::BStr("0,0,44,36,5;10,10,50,40,6"));
    EXPECT_EQ(v.fixture.Call(dispid::GetSelMD), Variant::I2(-1));
    v.fixture.Call(dispid::OpenMSD);
    EXPECT_TRUE(v.fixture.viewer().shared().motionValuesOn.load());
    EXPECT_TRUE(player.View().motionValuesShown);

    v.fixture.Call(dispid::PanTilt, {Variant::I2(1)});
    v.fixture.Call(dispid::UpsideDown, {Variant::I2(1)});
    v.fixture.Call(dispid::Mirrored, {Variant::I2(1)});
    v.fixture.Call(dispid::SetPTLocation, {Variant::I2(5), Variant::I2(6)});
    const player::PlayerView view = player.View();
    EXPECT_TRUE(view.panTilt);
    EXPECT_TRUE(view.upsideDown);
    EXPECT_TRUE(view.mirrored);
    EXPECT_EQ(view.panTiltX, 5);
    EXPECT_EQ(view.panTiltY, 6);

    // The close switches the motion values off and closes the motion windows.
    v.fixture.Call(dispid::ViewerClose);
    EXPECT_FALSE(v.fixture.viewer().shared().motionValuesOn.load());
    EXPECT_TRUE(player.View().motion.windows().empty());
}

TEST(ViewerVideo, OneSnapshotWindowForAllControlsClosedByAnyOfThem) {
    Mpeg4Camera first(CameraOptions());
    Mpeg4Camera second(CameraOptions());
    VideoViewer a;
    VideoViewer b;
    SnapshotWindow& snapshot = SnapshotWindow::Process();
    // Not open: no snapshot.
    a.fixture.Call(dispid::SnapVideo);
    EXPECT_FALSE(snapshot.IsOpen());
    a.OpenOn(first);
    b.OpenOn(second);

    a.fixture.Call(dispid::SetModelID, {Variant::BStr("1234")});
    a.fixture.Call(dispid::SnapVideo);
    ASSERT_TRUE(snapshot.IsOpen());
    window::PictureWindow* shown = snapshot.window();
    EXPECT_EQ(shown->title(), "QVR-310G Snapshot");
    EXPECT_EQ(shown->clientWidth(), kWidth);
    EXPECT_EQ(shown->clientHeight(), kHeight);
    b.fixture.Call(dispid::SnapVideo);
    EXPECT_EQ(snapshot.window(), shown);

    // Saved through the control's save dialog.
    pv::testkit::TempFolder folder;
    a.fixture.snapshotAnswer = (folder / "snap").string();
    ASSERT_TRUE(shown->triggerMenuItem(kSnapshotSave));
    EXPECT_TRUE(a.fixture.PumpUntil([&] { return std::filesystem::exists(folder / "snap.jpg"); }));

    // The close of the other control closes it.
    b.fixture.Call(dispid::ViewerClose);
    EXPECT_FALSE(snapshot.IsOpen());
    a.fixture.Call(dispid::ViewerClose);
}

}  // namespace
}  // namespace pv::viewercontrol::testing
