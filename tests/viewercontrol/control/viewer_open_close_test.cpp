// The control's open and close against the kit's MPEG-4 camera: the status
// word's sequence, the keep-alive timer, reconnects, the message box of a
// second control frame, and closes that end within their bound.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "mpeg4_camera.h"
#include "peer_process.h"
#include "stream_pictures.h"
#include "unanswering_peer.h"
#include "viewer_fixture.h"
#include "viewercontrol/protocol/status_word.h"
#include "waits.h"

namespace pv::viewercontrol::testing {
namespace {

using dispatch::Variant;
using testkit::Mpeg4Camera;
using testkit::Mpeg4CameraOptions;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The quick timings' close bound is twice this: a close that ends within it
// woke the receive thread instead of giving up on it.
constexpr auto kCloseBound = testkit::kPatience;

Mpeg4CameraOptions CameraOptions(std::size_t pictures) {
    Mpeg4CameraOptions o;
    o.pictures = FirstPictures(pictures);
    o.cookie = "123456789012345";
    return o;
}

TEST(ViewerOpenClose, StatusWordThroughOpenStreamReconnectAndClose) {
    Mpeg4CameraOptions options = CameraOptions(40);
    options.holdControlFrame = true;
    options.packetsPerConnection = 15;
    options.closeAfterPackets = true;
    Mpeg4Camera camera(options);
    ViewerFixture f;
    std::vector<uint32_t> seenAtUninitialize;
    f.onRenderer = [&](RecordingRenderer& r) {
        r.onUninitialize = [&] { seenAtUninitialize.push_back(f.Status()); };
    };
    f.PointAt(camera.controlPort(), camera.streamPort());
    EXPECT_EQ(f.Status(), kStatusStop);
    f.Call(dispid::ViewerClose);  // not open: nothing
    EXPECT_EQ(f.renderer(), nullptr);

    f.Call(dispid::ViewerOpen);
    EXPECT_EQ(f.Status(), kStatusInitializing);
    const auto firstRenderer = f.renderer();
    f.Call(dispid::ViewerOpen);  // initialising: nothing
    EXPECT_EQ(f.renderer(), firstRenderer);
    // The control frame is held back: the word stays initialising.
    ASSERT_TRUE(f.PumpUntil([&] { return camera.controlConnections() == 1; }));
    f.PumpUntil([] { return false; }, 300ms);
    EXPECT_EQ(f.Status(), kStatusInitializing);
    EXPECT_EQ(f.Call(dispid::GetConnectStatus), Variant::I2(0));

    camera.releaseControlFrame();
    ASSERT_TRUE(f.PumpUntil([&] { return f.Status() == kStatusStreaming; }));
    EXPECT_EQ(f.Call(dispid::GetConnectStatus), Variant::I2(1));
    EXPECT_EQ(f.Call(dispid::GetResolution), Variant::I2(2));
    f.Call(dispid::ViewerOpen);  // streaming: nothing
    EXPECT_EQ(f.renderer(), firstRenderer);

    // The camera drops the stream after 15 packets: silence, then a reconnect.
    ASSERT_TRUE(f.PumpUntil([&] { return f.Status() == kStatusReconnecting; }));
    ASSERT_TRUE(f.PumpUntil([&] { return camera.streamConnections() == 2; }));
    ASSERT_TRUE(f.PumpUntil([&] { return f.Status() == kStatusStreaming; }));
    EXPECT_EQ(f.Get(dispid::xStatus), Variant::I4(1));
    EXPECT_EQ(f.Call(dispid::GetConnectStatus), Variant::I2(1));

    seenAtUninitialize.clear();
    f.Call(dispid::ViewerClose);
    EXPECT_EQ(seenAtUninitialize, std::vector<uint32_t>{kStatusClosing});
    EXPECT_EQ(f.Status(), kStatusStop);
    EXPECT_FALSE(f.viewer().IsOpen());
    EXPECT_EQ(camera.errors(), std::vector<std::string>{});
}

TEST(ViewerOpenClose, KeepAliveOnlyWhilePacketsFlow) {
    Mpeg4CameraOptions options = CameraOptions(80);
    options.keepAlive = true;
    options.credential = "";  // firmware 1.65 logs in, with no account encoded
    options.interval = 20ms;
    options.packetsPerConnection = 80;  // then the camera goes silent
    ChannelTimings timings = QuickTimings();
    timings.idleLimit = 1000000;  // no reconnect while the test watches the silence
    Mpeg4Camera camera(options);
    ViewerFixture f(timings);
    f.Call(dispid::SetFirmwareVer, {Variant::BStr("1.65.0.0")});
    f.PointAt(camera.controlPort(), camera.streamPort());
    f.Call(dispid::ViewerOpen);
    // Timer ticks every 200 ms while the pictures come for 1.6 s.
    ASSERT_TRUE(f.PumpUntil([&] { return camera.keepAlives() >= 2; }));
    ASSERT_TRUE(f.PumpUntil([&] { return camera.sentVideo().size() == 80; }));
    f.PumpUntil([] { return false; }, 300ms);
    const int atSilence = camera.keepAlives();
    f.PumpUntil([] { return false; }, 1500ms);
    EXPECT_EQ(camera.keepAlives(), atSilence);
    f.Call(dispid::ViewerClose);
    EXPECT_EQ(camera.errors(), std::vector<std::string>{});
}

TEST(ViewerOpenClose, OpenAndCloseDuringABlockedConnectReturnWithinTheirBound) {
    testkit::UnansweringPeer peer;
    ChannelTimings timings = QuickTimings();
    timings.connectTimeout = 600s;
    ViewerFixture f(timings);
    f.PointAt(peer.port(), 1);
    const auto openStart = Clock::now();
    f.Call(dispid::ViewerOpen);
    EXPECT_LT(Clock::now() - openStart, kCloseBound);
    EXPECT_EQ(f.Status(), kStatusInitializing);
    f.PumpUntil([] { return false; }, 200ms);
    const auto closeStart = Clock::now();
    f.Call(dispid::ViewerClose);
    EXPECT_LT(Clock::now() - closeStart, kCloseBound);
    EXPECT_EQ(f.Status(), kStatusStop);
    // The thread was joined, so the renderer was uninitialised by the close.
    EXPECT_EQ(f.renderer()->uninitializes.load(), 1);
}

TEST(ViewerOpenClose, CloseIsHonouredWhileAReconnectShowsStopped) {
    Mpeg4CameraOptions options = CameraOptions(5);
    options.picturesBeforeControlFrame = 0;  // no picture: the control frame ends in a reconnect
    Mpeg4Camera camera(options);
    ViewerFixture f;
    f.PointAt(camera.controlPort(), camera.streamPort());
    f.Call(dispid::ViewerOpen);
    ASSERT_TRUE(f.PumpUntil([&] { return f.Status() == kStatusStop; }));
    ASSERT_TRUE(f.viewer().IsOpen());
    f.Call(dispid::ViewerClose);
    EXPECT_FALSE(f.viewer().IsOpen());
    EXPECT_EQ(f.Status(), kStatusStop);
}

TEST(ViewerOpenClose, ClosedPortIsRetriedAfterTheIdleLimit) {
    const int port = testkit::PickFreePort();
    ASSERT_NE(port, 0);
    ViewerFixture f;
    f.PointAt(static_cast<uint16_t>(port), 1);
    f.Call(dispid::ViewerOpen);
    EXPECT_EQ(f.Status(), kStatusInitializing);
    ASSERT_TRUE(f.PumpUntil([&] { return f.Status() == kStatusReconnecting; }));
    EXPECT_EQ(f.Get(dispid::xStatus), Variant::I4(0));
    f.Call(dispid::ViewerClose);
    EXPECT_EQ(f.Status(), kStatusStop);
}

TEST(ViewerOpenClose, UnresolvableNameIsNeverConnected) {
    Mpeg4Camera camera(CameraOptions(5));
    ViewerFixture f;
    f.PointAt(camera.controlPort(), camera.streamPort());
    f.Call(dispid::SetRemoteIP, {Variant::BStr("camera.invalid")});
    f.Call(dispid::ViewerOpen);
    f.PumpUntil([] { return false; }, 500ms);
    EXPECT_EQ(camera.controlConnections(), 0);
    f.Call(dispid::ViewerClose);
    // A name resolves to its last address.
    f.Call(dispid::SetRemoteIP, {Variant::BStr("localhost")});
    f.Call(dispid::ViewerOpen);
    ASSERT_TRUE(f.PumpUntil([&] { return f.Status() == kStatusStreaming; }));
    f.Call(dispid::ViewerClose);
}

TEST(ViewerOpenClose, SecondControlFrameShowsAMessageOnTheUiThreadWhileTheStreamGoesOn) {
    Mpeg4CameraOptions options = CameraOptions(60);
    options.interval = 20ms;
    options.rewrite = [](int c, int n, const std::string& bytes) {
        return c == 0 && n == 5 ? testkit::ControlPacket({}) + bytes : bytes;
    };
    Mpeg4Camera camera(options);
    ViewerFixture f;
    f.PointAt(camera.controlPort(), camera.streamPort());
    f.Call(dispid::ViewerOpen);
    ASSERT_TRUE(f.PumpUntil([&] { return !f.messages().empty(); }));
    const auto messages = f.messages();
    EXPECT_EQ(messages.front().text, "!!! ERROR : Receive Control frame again !!!");
    EXPECT_EQ(messages.front().thread, std::this_thread::get_id());
    const std::size_t before = f.renderer()->frames().size();
    ASSERT_TRUE(f.PumpUntil([&] { return f.renderer()->frames().size() >= before + 10; }));
    EXPECT_EQ(camera.streamConnections(), 1);
    f.Call(dispid::ViewerClose);
}

TEST(ViewerOpenClose, OpenAfterCloseStartsAfreshWithTheCurrentLogin) {
    Mpeg4CameraOptions options = CameraOptions(5);
    Mpeg4Camera camera(options);
    ViewerFixture f;
    f.Call(dispid::SetFirmwareVer, {Variant::BStr("1.60.0.0")});
    f.PointAt(camera.controlPort(), camera.streamPort());
    f.Put(dispid::SetID, Variant::BStr("first"));
    const std::string firstText = f.Call(dispid::encode).text().str();
    f.Call(dispid::ViewerOpen);
    ASSERT_TRUE(f.PumpUntil([&] { return f.Status() == kStatusStreaming; }));
    const auto firstRenderer = f.renderer();
    f.Call(dispid::ViewerClose);
    f.Put(dispid::SetID, Variant::BStr("second"));
    const std::string secondText = f.Call(dispid::encode).text().str();
    f.Call(dispid::ViewerOpen);
    ASSERT_TRUE(f.PumpUntil([&] { return f.Status() == kStatusStreaming; }));
    EXPECT_NE(f.renderer(), firstRenderer);
    f.Call(dispid::ViewerClose);
    std::vector<std::string> logins;
    for (const auto& r : camera.received()) {
        if (r.channel == Mpeg4Camera::Channel::kControl) {
            logins.push_back(r.bytes.c_str());
        }
    }
    EXPECT_EQ(logins, (std::vector<std::string>{"KORVAND_INIT#5#" + firstText,
                                                "KORVAND_INIT#6#" + secondText}));
}

TEST(ViewerOpenClose, ReleasingAnOpenControlClosesIt) {
    Mpeg4Camera camera(CameraOptions(40));
    ViewerFixture f;
    f.PointAt(camera.controlPort(), camera.streamPort());
    f.Call(dispid::ViewerOpen);
    ASSERT_TRUE(f.PumpUntil([&] { return f.Status() == kStatusStreaming; }));
    const auto renderer = f.renderer();
    const auto start = Clock::now();
    f.Release();
    EXPECT_LT(Clock::now() - start, kCloseBound);
    EXPECT_EQ(renderer->uninitializes.load(), 1);
}

TEST(ViewerOpenClose, CloseThatGivesUpOnAStuckThreadLeavesItWhatItUses) {
    Mpeg4Camera camera(CameraOptions(40));
    ChannelTimings timings = QuickTimings();
    timings.closeBound = 200ms;
    std::shared_ptr<RecordingRenderer> renderer;
    {
        ViewerFixture f(timings);
        f.PointAt(camera.controlPort(), camera.streamPort());
        f.Call(dispid::ViewerOpen);
        ASSERT_TRUE(f.PumpUntil([&] { return f.Status() == kStatusStreaming; }));
        renderer = f.renderer();
        // The receive thread is now stuck in a push for ten seconds.
        renderer->pushDelayMs = 10000;
        const int pushes = renderer->pushesDone.load();
        f.PumpUntil([] { return false; }, 100ms);
        const auto start = Clock::now();
        f.Call(dispid::ViewerClose);
        EXPECT_LT(Clock::now() - start, 5s);  // the 200 ms bound, not the push
        EXPECT_EQ(f.Status(), kStatusStop);
        // Not joined: the close left the renderer to the thread.
        EXPECT_EQ(renderer->uninitializes.load(), 0);
        f.Release();
        // The thread finishes its push with the control gone, then ends; the
        // sanitizers see every use of what it still holds.
        ASSERT_TRUE(testkit::WaitUntil([&] { return renderer->pushesDone > pushes; }));
    }
    ASSERT_TRUE(testkit::WaitUntil([&] { return renderer.use_count() == 1; }));
}

// Done when: against the kit's camera the control opens both channels, takes
// every packet of a ten-second stream without loss, reconnects after the
// camera drops the connection, and closes within its bound.
TEST(ViewerOpenClose, TenSecondStreamWithoutLossThenReconnectAndClose) {
    Mpeg4CameraOptions options;
    options.pictures = TenSecondStream();
    options.cookie = "123456789012345";
    options.interval = 4ms;
    options.packetsPerConnection = 250;
    options.closeAfterPackets = true;
    options.credential = "_mgrr";
    Mpeg4Camera camera(options);
    ViewerFixture f;
    f.Call(dispid::SetFirmwareVer, {Variant::BStr("1.60.0.0")});
    f.Put(dispid::SetID, Variant::BStr("admin"));
    f.Call(dispid::encode);
    f.PointAt(camera.controlPort(), camera.streamPort());
    f.Call(dispid::ViewerOpen);
    ASSERT_TRUE(f.PumpUntil([&] { return f.renderer()->frames().size() >= 251; }, 60s));
    const auto frames = f.renderer()->frames();
    const auto& pictures = TenSecondStream();
    ASSERT_GE(frames.size(), 251u);
    for (std::size_t i = 0; i < 250; ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(frames[i + 1].sequence, i + 1);
        ASSERT_EQ(frames[i + 1].body, pictures[i].bytes);
    }
    // Camera drops the stream after the ten seconds: a new control and
    // stream connection, and pictures again.
    ASSERT_TRUE(f.PumpUntil([&] { return camera.streamConnections() == 2; }));
    ASSERT_TRUE(f.PumpUntil([&] { return f.Status() == kStatusStreaming; }));
    ASSERT_TRUE(f.PumpUntil([&] { return f.renderer()->frames().size() >= 251 + 10; }));
    const auto start = Clock::now();
    f.Call(dispid::ViewerClose);
    EXPECT_LT(Clock::now() - start, kCloseBound);
    EXPECT_EQ(f.Status(), kStatusStop);
    EXPECT_EQ(camera.errors(), std::vector<std::string>{});
}

}  // namespace
}  // namespace pv::viewercontrol::testing
