// How the HTTP families end a connection that brings no usable pictures: a
// camera that keeps sending parts no viewer can show (families 1, 2 and 50),
// a server that stalls inside a picture header (family 50), a refused login
// of family 4 and a family-4 camera that takes the connection and stays
// silent, each against the kit's loopback cameras.
#include <gtest/gtest.h>

#include <chrono>

#include "imagecontrol/fetch/http_fetchers.h"
#include "imagecontrol/fetch/stream_dialect.h"
#include "imagecontrol/frames/frame_pipeline.h"
#include "live_support.h"
#include "picture_kit.h"
#include "stream_camera.h"
#include "waits.h"

namespace pv::imagecontrol {
namespace {

using live_test::ControlOnPanel;
using live_test::PumpUntil;
using testkit::kPatience;
using testkit::StreamCamera;
using testkit::StreamCameraOptions;
using testkit::StreamDialect;
using namespace std::chrono_literals;

// Short waits, so a test sees each reaction soon; only the watchdog and the
// header wait decide what happens here.
fetch::FetchTiming WatchdogWaits() {
    fetch::FetchTiming t;
    t.cgiPictureWait = 2000ms;
    t.peerFirstReplyWait = 2000ms;
    t.peerFirstRestWait = 2000ms;
    t.peerNextHeaderWait = 400ms;
    t.peerNextRestWait = 2000ms;
    t.pictureWatchdog = 700ms;
    return t;
}

class PictureWatchdogTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        live_test::App();
        pictures = testkit::PatternJpegs(2, 320, 240);
        ASSERT_EQ(pictures.size(), 2u) << "ffmpeg makes the test pictures";
    }
    StreamCameraOptions Camera(StreamDialect dialect) const {
        StreamCameraOptions o;
        o.dialect = dialect;
        o.pictures = pictures;
        return o;
    }
    static std::unique_ptr<ControlOnPanel> Control(int32_t family, const StreamCamera& camera) {
        auto c = std::make_unique<ControlOnPanel>(
            [](int32_t f) { return fetch::HttpFetcherFor(f, WatchdogWaits()); });
        c->Aim(family, camera.port());
        return c;
    }
    static std::vector<std::string> pictures;
};
std::vector<std::string> PictureWatchdogTest::pictures;

TEST_F(PictureWatchdogTest, PartsThatAreNoUsablePicturesEndTheConnectionWithEvent21) {
    struct Case {
        const char* name;
        int32_t family;
        StreamDialect dialect;
        std::string picture;                    // what each unusable part carries
        std::optional<std::string> lengthText;  // its length line's value
    };
    const std::string garbage(3000, 'x');
    const Case cases[] = {
        {"1-byte pictures", kFamilyHttpJpeg, StreamDialect::kCgi, "\xFF", std::nullopt},
        {"1-byte pictures", kFamilyHttpMjpeg, StreamDialect::kCgi, "\xFF", std::nullopt},
        {"1-byte pictures", kFamilyPeerServer, StreamDialect::kPeer, "\xFF", std::nullopt},
        {"length 0", kFamilyHttpJpeg, StreamDialect::kCgi, "\xFF\xD8", " 0"},
        {"length 100,001", kFamilyPeerServer, StreamDialect::kPeer, "\xFF\xD8", "100001"},
        {"undecodable picture", kFamilyHttpMjpeg, StreamDialect::kCgi, garbage, std::nullopt},
        {"undecodable picture", kFamilyPeerServer, StreamDialect::kPeer, garbage, std::nullopt},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.family) + " " + k.name);
        StreamCameraOptions o = Camera(k.dialect);
        o.unusablePartsFrom = 2;  // two good pictures per connection, then junk
        o.unusablePicture = k.picture;
        o.unusableLengthText = k.lengthText;
        StreamCamera camera(o);
        auto c = Control(k.family, camera);
        ASSERT_NE(c->server->Run(), 0);
        ASSERT_TRUE(PumpUntil(
            [&] {
                return camera.connectionCount() >= 2 && c->events->count(kEventNoFirstImage) >= 1;
            },
            kPatience))
            << "connections " << camera.connectionCount();
        // The new connection shows pictures again; the junk never counted.
        EXPECT_TRUE(PumpUntil([&] { return c->s().frames->drawnFrames() >= 3; }, kPatience));
        EXPECT_EQ(c->s().session->Status.load(), kStatusRunning);
        EXPECT_TRUE(c->StopAndWaitForTheEnd(kPatience));
    }
}

TEST_F(PictureWatchdogTest, PicturesHeldBackByTheDisplayDelayDoNotFireTheWatchdog) {
    // Pictures every 33 ms, handed over at most every 1.2 s: longer than the
    // watchdog's 700 ms, but every picture handed over is usable.
    StreamCamera camera(Camera(StreamDialect::kCgi));
    auto c = Control(kFamilyHttpJpeg, camera);
    c->s().connection->DisplayDelay = 1200;
    ASSERT_NE(c->server->Run(), 0);
    ASSERT_TRUE(PumpUntil([&] { return c->s().frames->drawnFrames() >= 4; }, kPatience));
    EXPECT_EQ(camera.connectionCount(), 1);
    EXPECT_EQ(c->events->count(kEventNoFirstImage), 0u);
    EXPECT_TRUE(c->StopAndWaitForTheEnd(kPatience));
}

TEST_F(PictureWatchdogTest, Family50StallInsideAHeaderReconnectsWithEvent21) {
    StreamCameraOptions o = Camera(StreamDialect::kPeer);
    o.stallInHeaderOf = 2;
    StreamCamera camera(o);
    // The watchdog alone would not end this wait: only the header's bound.
    auto waits = WatchdogWaits();
    waits.pictureWatchdog = 2 * kPatience;
    auto c = std::make_unique<ControlOnPanel>(
        [waits](int32_t f) { return fetch::HttpFetcherFor(f, waits); });
    c->Aim(kFamilyPeerServer, camera.port());
    ASSERT_NE(c->server->Run(), 0);
    ASSERT_TRUE(PumpUntil(
        [&] { return camera.connectionCount() >= 3 && c->events->count(kEventNoFirstImage) >= 2; },
        kPatience));
    EXPECT_TRUE(camera.waitForRequests(3, kPatience));
    EXPECT_GE(c->s().frames->drawnFrames(), 4u);
    EXPECT_TRUE(c->StopAndWaitForTheEnd(kPatience));
}

TEST_F(PictureWatchdogTest, Family4RefusedLoginEndsTheThreadWithEvent22) {
    struct Case {
        const char* reply;
        bool ends;
    };
    const Case cases[] = {
        {"HTTP/1.0 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"cam\"\r\n\r\n", true},
        {"HTTP/1.1 401\r\n\r\n", true},
        // Other refusals are asked again: the camera may come back.
        {"HTTP/1.0 403 Forbidden\r\n\r\n", false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.reply);
        StreamCameraOptions o = Camera(StreamDialect::kGoform);
        o.reply = k.reply;
        o.holdAfterReply = true;
        StreamCamera camera(o);
        auto c = Control(kFamilyGoform, camera);
        ASSERT_NE(c->server->Run(), 0);
        if (k.ends) {
            ASSERT_TRUE(
                PumpUntil([&] { return c->events->count(kEventThreadEnded) == 1; }, kPatience));
            EXPECT_EQ(
                c->events->codes,
                (std::vector<int32_t>{kEventThreadStarted, kEventLoginRefused, kEventThreadEnded}));
            EXPECT_EQ(c->s().session->Status.load(), 0);
            EXPECT_EQ(c->s().session->VideoSocket.GetSocketHandle(), -1);
            EXPECT_EQ(camera.connectionCount(), 1);
        } else {
            EXPECT_TRUE(PumpUntil([&] { return camera.connectionCount() >= 2; }, kPatience));
            EXPECT_EQ(c->events->count(kEventLoginRefused), 0u);
            EXPECT_TRUE(c->StopAndWaitForTheEnd(kPatience));
        }
    }
}

TEST_F(PictureWatchdogTest, Family4IsConnectedWithItsPicturesOnlyAndLostWhenTheyStop) {
    // A camera that takes every connection and never sends: asked again and
    // again, and never reported connected.
    {
        StreamCameraOptions o = Camera(StreamDialect::kGoform);
        o.picturesPerConnection = 0;
        StreamCamera camera(o);
        auto c = Control(kFamilyGoform, camera);
        ASSERT_NE(c->server->Run(), 0);
        ASSERT_TRUE(PumpUntil([&] { return camera.connectionCount() >= 3; }, kPatience));
        EXPECT_EQ(c->events->codes, std::vector<int32_t>{kEventThreadStarted});
        EXPECT_EQ(c->s().session->Status.load(), kStatusRunning);
        EXPECT_TRUE(c->StopAndWaitForTheEnd(kPatience));
    }
    // Pictures, then silence: connected with the first picture, lost once
    // when the silent connection is given up, not connected again while
    // the camera stays silent.
    StreamCamera camera(Camera(StreamDialect::kGoform));
    auto c = Control(kFamilyGoform, camera);
    ASSERT_NE(c->server->Run(), 0);
    ASSERT_TRUE(PumpUntil(
        [&] { return c->events->count(kEventFirstConnection) == 1 && camera.sentCount() >= 2; },
        kPatience));
    camera.silence();
    ASSERT_TRUE(PumpUntil(
        [&] {
            return c->events->count(kEventConnectionLost) == 1 && camera.connectionCount() >= 3;
        },
        kPatience))
        << "connections " << camera.connectionCount() << ", events lost "
        << c->events->count(kEventConnectionLost);
    EXPECT_EQ(c->events->count(kEventFirstConnection), 1u);
    EXPECT_EQ(c->events->count(kEventConnectionLost), 1u);
    EXPECT_TRUE(c->StopAndWaitForTheEnd(kPatience));
}

TEST(ReplyStatusCode, ReadsTheStatusLinesCode) {
    const std::pair<const char*, int> cases[] = {
        {"HTTP/1.0 401 Unauthorized\r\n", 401},
        {"HTTP/1.1 401\r\n", 401},
        {"HTTP/1.0 200 OK\r\n", 200},
        {"HTTP/1.0 4010 x\r\n", 0},
        {"HTTP/1.0 40\r\n", 0},
        {"HTTP/1.0", 0},
        {"Content-Length: 401 \r\n", 0},
        {"", 0},
    };
    for (const auto& [text, code] : cases) {
        EXPECT_EQ(fetch::ReplyStatusCode(text), code) << text;
    }
}

}  // namespace
}  // namespace pv::imagecontrol
