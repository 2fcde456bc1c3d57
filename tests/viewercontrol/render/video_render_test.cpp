// The video renderer with the real player (offscreen Qt) and the suite's
// codec, fed with the kit camera's pictures as the parser hands them over:
// the pictures shown against ffmpeg's decode, the first picture, JPEG
// pictures, a stalled decoder and the queue's refusal, the display switch,
// the on-screen text, restarts and the player window, captures, and a
// renderer destroyed on another thread.
#include <gtest/gtest.h>

#include <QWidget>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "app_environment.h"
#include "platform/imagekit/jpeg.h"
#include "platform/player/player.h"
#include "platform/window/qt_host.h"
#include "reference_pictures.h"
#include "stream_pictures.h"
#include "temp_folder.h"
#include "viewercontrol/render/video_render.h"

namespace pv::viewercontrol::testing {
namespace {

using namespace std::chrono_literals;

constexpr int kWidth = 176;
constexpr int kHeight = 144;

bool Pump(const std::function<bool()>& condition, std::chrono::milliseconds bound = 20s) {
    return window::PumpUntil(condition, bound);
}

const std::vector<imagekit::Picture24>& References() {
    static const std::vector<imagekit::Picture24> pictures =
        FfmpegPictures(TenSecondStream(), kWidth, kHeight);
    return pictures;
}

// Hands frames to a renderer as the parser does: push, then release the
// in-use mark.
class Feeder {
public:
    explicit Feeder(CVideoRender& renderer) : renderer_(renderer) {}

    bool Push(const std::string& bytes, bool key, uint8_t codec = 0) {
        StreamFrameHeader h;
        h.sequence = sequence_;
        h.codec = codec;
        h.frameKind = key ? kKeyFrame : 1;
        h.bodyLength = static_cast<uint32_t>(bytes.size());
        h.loginState = loginState;
        h.year = 2024;
        h.month = 5;
        h.day = 17;
        h.hour = 12;
        h.minute = 30;
        h.second = static_cast<uint8_t>(sequence_ % 60);
        auto body = std::make_shared<VideoBody>(bytes.size());
        std::copy(bytes.begin(), bytes.end(), body->writable().begin());
        const bool accepted = renderer_.Push(h, std::move(body));
        renderer_.ReleaseInUse();
        ++sequence_;
        return accepted;
    }
    bool Push(const testkit::Mpeg4Picture& p) { return Push(p.bytes, p.key); }
    // Pushes and waits until the decode thread let the frame go.
    void PushAndWait(const testkit::Mpeg4Picture& p) {
        const uint64_t before = renderer_.framesHandled();
        ASSERT_TRUE(Push(p));
        ASSERT_TRUE(Pump([&] { return renderer_.framesHandled() > before; }));
    }

    uint8_t loginState = 0;

private:
    CVideoRender& renderer_;
    uint32_t sequence_ = 0;
};

// A started renderer whose player window belongs to a control window, and
// what feeds it.
struct Rendering {
    explicit Rendering(CVideoRender::Options options = {})
        : renderer(control.handle(), std::move(options)) {
        renderer.Start();
    }
    window::Panel control;
    CVideoRender renderer;
    Feeder feed{renderer};
};

imagekit::Picture24 Shown(player::Player& player) {
    const auto [width, height] = player.PictureSize();
    imagekit::Picture24 picture = imagekit::Picture24::Black(width, height);
    player.GetDecodeBuf(picture.pixels.data(), picture.pixels.size());
    return picture;
}

CVideoRender::Options Unfiltered() {
    CVideoRender::Options options;
    options.makeDecoder = [] { return MakeMpeg4Decoder(0); };
    return options;
}

TEST(VideoRender, PicturesEqualFfmpegsDecodeWithoutPostFilter) {
    ASSERT_EQ(References().size(), TenSecondStream().size());
    Rendering r(Unfiltered());
    CVideoRender& renderer = r.renderer;
    Feeder& feed = r.feed;
    const auto& pictures = TenSecondStream();
    // The first picture sets the player and the decoder up and is not shown.
    feed.PushAndWait(pictures[0]);
    EXPECT_TRUE(renderer.Initialised());
    EXPECT_EQ(renderer.picturesShown(), 0U);

    int lastIndex = -1;
    for (std::size_t i = 1; i < 60; ++i) {
        SCOPED_TRACE(i);
        feed.PushAndWait(pictures[i]);
        if (renderer.picturesShown() == 0) {
            continue;  // the decoder holds a picture back until the next one
        }
        const auto [index, psnr] =
            ClosestReference(Shown(*renderer.player()), References(), i >= 3 ? i - 3 : 0, i + 1);
        EXPECT_EQ(psnr, 99.0);
        // Every picture in turn, none skipped or repeated, none ahead.
        if (lastIndex >= 0) {
            EXPECT_EQ(index, lastIndex + 1);
        }
        EXPECT_LE(index, static_cast<int>(i));
        lastIndex = index;
    }
    EXPECT_GE(lastIndex, 57);
    renderer.Uninitialize();
}

TEST(VideoRender, ViewersPostFilterStaysCloseToFfmpegsDecode) {
    Rendering r;
    CVideoRender& renderer = r.renderer;
    Feeder& feed = r.feed;
    const auto& pictures = TenSecondStream();
    double lowest = 99;
    int lastIndex = -1;
    for (std::size_t i = 0; i < 50; ++i) {
        feed.PushAndWait(pictures[i]);
        if (renderer.picturesShown() == 0) {
            continue;
        }
        const auto [index, psnr] =
            ClosestReference(Shown(*renderer.player()), References(), i >= 3 ? i - 3 : 0, i + 1);
        EXPECT_GT(index, lastIndex);
        lastIndex = index;
        lowest = std::min(lowest, psnr);
    }
    // Deblocking changes the samples along block edges only.
    EXPECT_GT(lowest, 30.0);
    EXPECT_LT(lowest, 99.0);
}

TEST(VideoRender, FirstPictureWithoutSequenceHeaderIsDropped) {
    Rendering r;
    CVideoRender& renderer = r.renderer;
    Feeder& feed = r.feed;
    const auto& pictures = TenSecondStream();
    // A picture that does not open a sequence, and a JPEG picture, before the
    // first MPEG-4 sequence header: dropped, nothing set up.
    feed.PushAndWait(pictures[1]);
    imagekit::Picture24 red = imagekit::Picture24::Black(kWidth, kHeight);
    for (std::size_t i = 2; i < red.pixels.size(); i += 3) {
        red.pixels[i] = 255;
    }
    pv::testkit::TempFolder folder;
    ASSERT_TRUE(imagekit::SaveJpeg(folder.path() / "red.jpg", red));
    const std::string jpeg = pv::testkit::ReadText(folder.path() / "red.jpg");
    {
        const uint64_t before = renderer.framesHandled();
        ASSERT_TRUE(feed.Push(jpeg, true, 1));
        ASSERT_TRUE(Pump([&] { return renderer.framesHandled() > before; }));
    }
    EXPECT_FALSE(renderer.Initialised());
    EXPECT_FALSE(renderer.player()->View().visible);
    EXPECT_EQ(renderer.picturesShown(), 0U);

    feed.PushAndWait(pictures[0]);
    EXPECT_TRUE(renderer.Initialised());
    EXPECT_TRUE(renderer.player()->View().visible);

    // Once set up, a JPEG picture is shown as it is.
    const uint64_t shownBefore = renderer.picturesShown();
    {
        const uint64_t before = renderer.framesHandled();
        ASSERT_TRUE(feed.Push(jpeg, true, 1));
        ASSERT_TRUE(Pump([&] { return renderer.framesHandled() > before; }));
    }
    EXPECT_EQ(renderer.picturesShown(), shownBefore + 1);
    EXPECT_GT(PicturePsnr(Shown(*renderer.player()), red), 30.0);
}

// A decoder that sets up like the codec and then blocks in every picture
// until released.
class StalledDecoder : public PictureDecoder {
public:
    struct Gate {
        std::mutex mutex;
        std::condition_variable changed;
        bool open = false;
        int waiting = 0;
        void Release() {
            std::lock_guard lock(mutex);
            open = true;
            changed.notify_all();
        }
    };
    explicit StalledDecoder(std::shared_ptr<Gate> gate) : gate_(std::move(gate)) {}
    std::optional<SequenceSize> FindSequenceHeader(std::span<const uint8_t>) override {
        return SequenceSize{kWidth / 16, kHeight / 16};
    }
    void Configure(uint8_t) override {}
    Result DecodePicture(std::span<const uint8_t>, uint8_t*, int32_t) override {
        std::unique_lock lock(gate_->mutex);
        ++gate_->waiting;
        gate_->changed.wait(lock, [this] { return gate_->open; });
        return Result::kPicture;
    }

private:
    std::shared_ptr<Gate> gate_;
};

TEST(VideoRender, StalledDecoderFillsTheQueueUntilPushesAreRefused) {
    auto gate = std::make_shared<StalledDecoder::Gate>();
    CVideoRender::Options options;
    options.makeDecoder = [gate] { return std::make_unique<StalledDecoder>(gate); };
    options.stopBound = 300ms;
    window::Panel control;
    auto renderer = std::make_unique<CVideoRender>(control.handle(), options);
    renderer->Start();
    Feeder feed(*renderer);
    const auto& pictures = TenSecondStream();
    // The first picture sets up and is decoded once: the decoder stalls on it.
    ASSERT_TRUE(feed.Push(pictures[0]));
    ASSERT_TRUE(Pump([&] {
        std::lock_guard lock(gate->mutex);
        return gate->waiting == 1;
    }));
    // The decode thread takes nothing while it is stalled; the receive thread
    // never waits for it: ten key frames fill the groups, the eleventh is
    // refused until the oldest groups go.
    for (int i = 0; i < 10; ++i) {
        ASSERT_TRUE(feed.Push(pictures[0].bytes, true)) << i;
    }
    EXPECT_FALSE(feed.Push(pictures[0].bytes, true));
    EXPECT_EQ(renderer->queuedGroups(), 10U);
    renderer->DropGroups(2);
    EXPECT_EQ(renderer->queuedGroups(), 2U);
    EXPECT_TRUE(feed.Push(pictures[0].bytes, true));

    // A stop gives up on the stalled thread within its bound; the thread keeps
    // what it uses, and the renderer starts afresh.
    const auto before = std::chrono::steady_clock::now();
    renderer->Uninitialize();
    EXPECT_LT(std::chrono::steady_clock::now() - before, 5s);
    EXPECT_EQ(renderer->queuedFrames(), 0U);
    renderer->Start();
    EXPECT_TRUE(feed.Push(pictures[0]));
    renderer.reset();
    // Released, the old thread ends on its own session.
    gate->Release();
    std::this_thread::sleep_for(100ms);
}

TEST(VideoRender, DisplayOffTakesFramesAndLeavesTheWindowBlack) {
    Rendering r;
    CVideoRender& renderer = r.renderer;
    Feeder& feed = r.feed;
    const auto& pictures = TenSecondStream();
    for (std::size_t i = 0; i < 5; ++i) {
        feed.PushAndWait(pictures[i]);
    }
    const uint64_t shown = renderer.picturesShown();
    ASSERT_GT(shown, 0U);
    renderer.SetDisplayOn(0);
    for (std::size_t i = 5; i < 10; ++i) {
        feed.PushAndWait(pictures[i]);
    }
    EXPECT_EQ(renderer.picturesShown(), shown);
    EXPECT_TRUE(renderer.player()->View().black);
    EXPECT_EQ(renderer.queuedFrames(), 0U);
    // On again (the parser then waits for a key frame): pictures are shown.
    renderer.SetDisplayOn(1);
    for (std::size_t i = 25; i < 28; ++i) {
        feed.PushAndWait(pictures[i]);
    }
    EXPECT_GT(renderer.picturesShown(), shown);
    EXPECT_FALSE(renderer.player()->View().black);
}

TEST(VideoRender, OnScreenTextShowsTheNameAndThePicturesTime) {
    Rendering r;
    CVideoRender& renderer = r.renderer;
    Feeder& feed = r.feed;
    const auto& pictures = TenSecondStream();
    feed.PushAndWait(pictures[0]);
    renderer.StartOsd("A camera with a long name", 0, 0);
    EXPECT_EQ(renderer.player()->View().osdText, " 0000.00.00 00:00:00 A camera with a  ");
    feed.loginState = 2;
    feed.PushAndWait(pictures[1]);
    EXPECT_EQ(renderer.player()->View().osdText, " 2024.05.17 12:30:01 A camera with a  ");
    EXPECT_EQ(renderer.player()->View().loginState, 2);
    renderer.RemoveOsd();
    EXPECT_FALSE(renderer.player()->View().osdOn);
}

TEST(VideoRender, RestartMakesThePlayerWindowAgainInsideTheHostOrTheControl) {
    window::Panel control;
    window::Panel host;
    control.widget()->show();
    host.widget()->show();
    CVideoRender renderer(control.handle());
    const auto& pictures = TenSecondStream();
    renderer.Start();
    {
        Feeder feed(renderer);
        feed.PushAndWait(pictures[0]);
    }
    // Without a host window the player window is the control's own.
    const window::Handle playerWindow = renderer.player()->GetWindow();
    EXPECT_EQ(renderer.OwnPlayerWindow(), playerWindow);
    EXPECT_EQ(renderer.player()->View().parent, control.handle());
    ASSERT_TRUE(Pump([&] { return window::WidgetOf(playerWindow)->isVisible(); }));

    renderer.Uninitialize();
    EXPECT_FALSE(renderer.Initialised());
    ASSERT_TRUE(Pump([&] { return !window::WidgetOf(playerWindow)->isVisible(); }));

    // Started again with a host window: the next first picture makes the
    // player window inside the host, and the control has none of its own.
    renderer.SetHostWindow(host.handle());
    renderer.Start();
    Feeder feed(renderer);
    feed.PushAndWait(pictures[0]);
    EXPECT_EQ(renderer.OwnPlayerWindow(), 0);
    ASSERT_TRUE(Pump([&] {
        QWidget* w = window::WidgetOf(playerWindow);
        return w->isVisible() && w->parentWidget() == host.widget();
    }));
    // The host window's size and place come from SetImageSizeEx.
    renderer.ApplyHostWindow(host.handle(), 120, 90);
    ASSERT_TRUE(Pump([&] { return window::WidgetOf(playerWindow)->size() == QSize(120, 90); }));
    renderer.Uninitialize();
}

TEST(VideoRender, CaptureTakesThePictureShown) {
    window::Panel control;
    CVideoRender renderer(control.handle());
    renderer.Start();
    // Before the first picture the capture reports nothing.
    FrameRenderer::CaptureView capture = renderer.Capture(0);
    EXPECT_EQ(capture.size, 0);
    EXPECT_EQ(capture.width, 0);
    Feeder feed(renderer);
    const auto& pictures = TenSecondStream();
    for (std::size_t i = 0; i < 4; ++i) {
        feed.PushAndWait(pictures[i]);
    }
    capture = renderer.Capture(3);
    EXPECT_EQ(capture.width, kWidth);
    EXPECT_EQ(capture.height, kHeight);
    ASSERT_EQ(capture.size, kWidth * kHeight * 3);
    const imagekit::Picture24 shown = Shown(*renderer.player());
    EXPECT_TRUE(std::equal(capture.pixels.begin(), capture.pixels.end(), shown.pixels.begin()));
    EXPECT_EQ(renderer.LastCapture().width, kWidth);
}

TEST(VideoRender, DestroyedOnAnotherThreadItsWindowGoesOnTheOwnerThread) {
    window::Panel control;
    auto renderer = std::make_shared<CVideoRender>(control.handle());
    renderer->Start();
    {
        Feeder feed(*renderer);
        feed.PushAndWait(TenSecondStream()[0]);
        feed.PushAndWait(TenSecondStream()[1]);
    }
    const window::Handle playerWindow = renderer->player()->GetWindow();
    ASSERT_TRUE(window::IsWindow(playerWindow));
    // As when a close gave up on the receive thread and the last reference
    // goes with that thread.
    std::thread([r = std::move(renderer)]() mutable { r.reset(); }).join();
    EXPECT_TRUE(window::IsWindow(playerWindow)) << "a window went on a foreign thread";
    EXPECT_TRUE(Pump([&] { return !window::IsWindow(playerWindow); }));
}

}  // namespace
}  // namespace pv::viewercontrol::testing
