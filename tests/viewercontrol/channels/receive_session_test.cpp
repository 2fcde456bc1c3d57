// The receive thread against the kit's MPEG-4 camera: the openings and their
// command words, every picture taken, the reconnects by silence, by a closed
// connection and by the camera's request, and the bounded stop.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "mpeg4_camera.h"
#include "peer_process.h"
#include "recording_renderer.h"
#include "stream_pictures.h"
#include "unanswering_peer.h"
#include "viewercontrol/channels/receive_thread.h"

namespace pv::viewercontrol {
namespace {

using namespace std::chrono_literals;
using testing::FirstPictures;
using testing::QuickTimings;
using testing::RecordingRenderer;
using testkit::Mpeg4Camera;
using testkit::Mpeg4CameraOptions;

constexpr auto kBound = 20s;  // generous: the suite runs in parallel under sanitizers

// Fills a command word up to 64 bytes with zero bytes: the 12 characters of KORVAND_INIT get 52 of
// them. The text must not be longer than 64, since the unsigned subtraction would wrap and the
// string constructor throw.
std::string Padded(const std::string& text) {
    return text + std::string(64 - text.size(), '\0');
}

SessionConfig ConfigFor(uint16_t controlPort, uint16_t streamPort) {
    SessionConfig c;
    c.cameraAddress = "127.0.0.1";
    c.controlPort = controlPort;
    c.streamPort = streamPort;
    c.clientCookie = "123456789012345";
    c.timings = QuickTimings();
    return c;
}

SessionConfig ConfigFor(const Mpeg4Camera& camera) {
    return ConfigFor(camera.controlPort(), camera.streamPort());
}

Mpeg4CameraOptions CameraOptions(std::size_t pictures) {
    Mpeg4CameraOptions o;
    o.pictures = FirstPictures(pictures);
    o.cookie = "123456789012345";
    return o;
}

// A receive thread of its own over a recording renderer.
struct Receiver {
    // Builds the session but starts no thread, so a test can first call ControlChannelInit on its
    // own thread. The session shares the status block and the renderer with the test, which reads
    // the results there.
    explicit Receiver(SessionConfig config) {
        shared->status = kStatusInitializing;
        session = std::make_shared<ReceiveSession>(std::move(config), shared, renderer);
    }
    // Runs also when a failed ASSERT leaves a test early. The tests declare their camera or peer
    // before the receiver, so the thread is stopped while the other end still exists.
    ~Receiver() { thread.Stop(kBound); }
    void start() { ASSERT_TRUE(thread.Start(session)); }
    bool waitStatus(uint32_t status) const {
        return Mpeg4Camera::WaitUntil([&] { return shared->status.load() == status; }, kBound);
    }
    bool waitFrames(std::size_t count) const {
        return Mpeg4Camera::WaitUntil([&] { return renderer->frames().size() >= count; }, kBound);
    }

    std::shared_ptr<ViewerShared> shared = std::make_shared<ViewerShared>();
    std::shared_ptr<RecordingRenderer> renderer = std::make_shared<RecordingRenderer>();
    std::shared_ptr<ReceiveSession> session;
    ReceiveThread thread;
};

std::vector<std::string> WordsOn(const Mpeg4Camera& camera, Mpeg4Camera::Channel channel) {
    std::vector<std::string> words;
    for (const auto& r : camera.received()) {
        if (r.channel == channel) {
            words.push_back(r.bytes);
        }
    }
    return words;
}

// Sixty pictures make 61 frames, because the first picture comes on the control channel and again
// as the first of the stream.
TEST(ReceiveSession, OpensBothChannelsAndTakesEveryPicture) {
    Mpeg4CameraOptions options = CameraOptions(60);
    options.credential = "abcde";
    Mpeg4Camera camera(options);
    SessionConfig config = ConfigFor(camera);
    config.login = true;
    config.encodedCredential = "abcde";
    Receiver r(config);
    r.start();
    ASSERT_TRUE(r.waitFrames(61));
    EXPECT_EQ(r.shared->status.load(), kStatusStreaming);
    EXPECT_TRUE(r.shared->connected.load());
    EXPECT_EQ(r.shared->videoMode.load(), 2);
    EXPECT_EQ(r.shared->frameRate.load(), 25u);
    EXPECT_EQ(r.renderer->osdNames(), (std::vector<std::string>{"KitCamera"}));
    const auto frames = r.renderer->frames();
    // The picture on the control channel, then the whole stream in order.
    ASSERT_EQ(frames.size(), 61u);
    EXPECT_EQ(frames[0].body, options.pictures[0].bytes);
    // Stream picture i is frame i + 1: frames[1] has sequence 1 and the body of pictures[0],
    // frames[60] has sequence 60 and the body of pictures[59].
    for (std::size_t i = 0; i < 60; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(frames[i + 1].sequence, i + 1);
        EXPECT_EQ(frames[i + 1].frameKind, options.pictures[i].key ? 0 : 1);
        EXPECT_EQ(frames[i + 1].body, options.pictures[i].bytes);
    }
    EXPECT_EQ(r.shared->parser.packetCounter.load(), 61u);
    EXPECT_EQ(camera.errors(), std::vector<std::string>{});
    EXPECT_EQ(WordsOn(camera, Mpeg4Camera::Channel::kStream),
              std::vector<std::string>{Padded("KORVAND_START#123456789012345#0#1#0")});
}

TEST(ReceiveSession, LoginWordForCredentialLengths) {
    const std::string sixty(60, 'q');
    struct Case {
        const char* name;
        bool login;
        std::string credential;
        std::string word;
    };
    // With login on, the word gives the credential's length and then the credential. The prefix
    // KORVAND_INIT#48# takes 16 of the 64 bytes, so a credential of 60 is cut to 48 and fills the
    // word with no zero byte after it. An empty credential still sends its length 0.
    const Case cases[] = {
        {"no login", false, "ignored", Padded("KORVAND_INIT")},
        {"length 0", true, "", Padded("KORVAND_INIT#0#")},
        {"length 5", true, "a:b#c", Padded("KORVAND_INIT#5#a:b#c")},
        {"length 60", true, sixty, "KORVAND_INIT#48#" + std::string(48, 'q')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Mpeg4CameraOptions options = CameraOptions(5);
        if (c.login) {
            options.credential = c.credential;
        }
        Mpeg4Camera camera(options);
        SessionConfig config = ConfigFor(camera);
        config.login = c.login;
        config.encodedCredential = c.credential;
        Receiver r(config);
        r.start();
        ASSERT_TRUE(r.waitStatus(kStatusStreaming));
        EXPECT_EQ(WordsOn(camera, Mpeg4Camera::Channel::kControl),
                  std::vector<std::string>{c.word});
        EXPECT_EQ(camera.errors(), std::vector<std::string>{});
    }
}

// The client has login on and a credential, yet must send nothing on the control channel: a camera
// that speaks first within firstWordWait gets no word at all. The opening must still reach
// streaming.
TEST(ReceiveSession, CameraThatWritesFirstGetsNoLogin) {
    Mpeg4CameraOptions options = CameraOptions(5);
    options.greetFirst = true;
    options.picturesBeforeControlFrame = 2;
    Mpeg4Camera camera(options);
    SessionConfig config = ConfigFor(camera);
    config.login = true;
    config.encodedCredential = "abcde";
    config.timings.firstWordWait = 3s;  // the camera's first picture surely comes within it
    Receiver r(config);
    r.start();
    ASSERT_TRUE(r.waitStatus(kStatusStreaming));
    EXPECT_TRUE(WordsOn(camera, Mpeg4Camera::Channel::kControl).empty());
    EXPECT_EQ(camera.errors(), std::vector<std::string>{});
}

// The first opening is called directly, before the thread runs, so its result can be checked and
// the session is used by one thread at a time. Stream port 1 only fills the config, as the control
// channel fails first.
TEST(ReceiveSession, ClosedPortFailsTheOpeningAndIsTriedAgain) {
    const int port = testkit::PickFreePort();
    ASSERT_NE(port, 0);
    Receiver r(ConfigFor(static_cast<uint16_t>(port), 1));
    EXPECT_EQ(r.session->ControlChannelInit(), -6);
    r.start();
    // The idle rule gives up on the channel and opens it again.
    EXPECT_TRUE(r.waitStatus(kStatusReconnecting));
    // Stays 0 while no reconnect has succeeded; ReconnectsAndStreamsAgain finds 1 once one has.
    EXPECT_EQ(r.shared->xStatus.load(), 0);
}

// A connect that gets no answer ends with the same -6 as a refused one. The time check allows the
// whole kBound, far above the 300 ms, so a slow machine does not fail it.
TEST(ReceiveSession, UnansweringCameraFailsAfterTheConnectTimeout) {
    testkit::UnansweringPeer peer;
    SessionConfig config = ConfigFor(peer.port(), 1);
    config.timings.connectTimeout = 300ms;
    Receiver r(config);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(r.session->ControlChannelInit(), -6);
    EXPECT_LT(std::chrono::steady_clock::now() - start, kBound);
}

TEST(ReceiveSession, StopEndsABlockedConnectWithinItsBound) {
    testkit::UnansweringPeer peer;
    SessionConfig config = ConfigFor(peer.port(), 1);
    config.timings.connectTimeout = 600s;
    Receiver r(config);
    r.start();
    // Stop must return true whether it comes before or during the connect; the sleep only makes
    // the second likely.
    std::this_thread::sleep_for(200ms);  // the thread is in its connect by now, or soon
    // Joined (not let go): the stop woke the connect, which would last 600 s.
    EXPECT_TRUE(r.thread.Stop(5s));
}

TEST(ReceiveSession, AnAddressThatNamesNoCameraIsNeverConnected) {
    // The network guard of this program would end it at a connect outside
    // loopback; the wildcard address would reach this machine itself.
    for (const char* address : {"0.0.0.0", "", "camera.invalid", "300.1.2.3"}) {
        SCOPED_TRACE(address);
        SessionConfig config = ConfigFor(5000, 5001);
        config.cameraAddress = address;
        Receiver r(config);
        EXPECT_EQ(r.session->ControlChannelInit(), -6);
    }
}

struct ReconnectCase {
    const char* name;
    bool closeAfterPackets;  // else the camera goes silent
    // Gets the connection, the packet's number and its bytes, and returns the bytes to send in
    // their place. Left empty when the camera is to stop after ten packets instead.
    std::function<std::string(int, int, const std::string&)> rewrite;
    uint32_t passesThrough;  // status word seen on the way
};

TEST(ReceiveSession, ReconnectsAndStreamsAgain) {
    const ReconnectCase cases[] = {
        {"silence", false, {}, kStatusReconnecting},
        {"closed connection", true, {}, kStatusReconnecting},
        {"reconnect packet", false,
         [](int c, int n, const std::string& b) {
             // The signal goes in front of packet 8, which is still sent; the two cases below send
             // the signal in its place. The test on c leaves the second connection undisturbed, so
             // it can stream.
             return c == 0 && n == 8 ? testkit::SignalPacket(1) + b : b;
         },
         0},
        {"broken stream packet", false,
         [](int c, int n, const std::string& b) {
             return c == 0 && n == 8 ? testkit::SignalPacket(0, 255) : b;
         },
         0},
        {"late reconnect packet", false,
         [](int c, int n, const std::string& b) {
             return c == 0 && n == 8 ? testkit::SignalPacket(4) : b;
         },
         0},
    };
    for (const ReconnectCase& c : cases) {
        SCOPED_TRACE(c.name);
        Mpeg4CameraOptions options = CameraOptions(40);
        // A limit of ten packets brings a reconnect by itself, as the first two cases show, so the
        // cases with a rewrite get -1 and reconnect because of their packet.
        options.packetsPerConnection = c.rewrite ? -1 : 10;
        options.closeAfterPackets = c.closeAfterPackets;
        options.rewrite = c.rewrite;
        Mpeg4Camera camera(options);
        Receiver r(ConfigFor(camera));
        r.start();
        if (c.passesThrough != 0) {
            EXPECT_TRUE(r.waitStatus(c.passesThrough));
        }
        // The second connection is awaited before the status: the first connection has the same
        // streaming status, so waiting for that alone could succeed before anything was reopened.
        ASSERT_TRUE(
            Mpeg4Camera::WaitUntil([&] { return camera.streamConnections() >= 2; }, kBound));
        ASSERT_TRUE(r.waitStatus(kStatusStreaming));
        EXPECT_EQ(r.shared->xStatus.load(), 1);
        EXPECT_GE(camera.controlConnections(), 2);
        // The renderer was emptied and started afresh for the new stream.
        EXPECT_GE(r.renderer->dropAllCalls.load(), 1);
        EXPECT_GE(r.renderer->starts.load(), 1);
        EXPECT_GE(r.renderer->osdRemovals.load(), 1);
        // Pictures of the second stream arrive.
        const std::size_t before = r.renderer->frames().size();
        EXPECT_TRUE(r.waitFrames(before + 5));
        EXPECT_EQ(camera.errors(), std::vector<std::string>{});
    }
}

TEST(ReceiveSession, RendererRestartPacketRestartsThenReconnects) {
    Mpeg4CameraOptions options = CameraOptions(30);
    options.rewrite = [](int c, int n, const std::string& b) {
        return c == 0 && n == 5 ? testkit::SignalPacket(2) : b;
    };
    Mpeg4Camera camera(options);
    Receiver r(ConfigFor(camera));
    r.start();
    // The count below includes the uninitialize made by the reconnect, so it is read after the
    // second stream connection; read earlier, it could still be 1.
    ASSERT_TRUE(Mpeg4Camera::WaitUntil([&] { return camera.streamConnections() >= 2; }, kBound));
    // Once for the packet, once for the reconnect.
    EXPECT_GE(r.renderer->uninitializes.load(), 2);
}

TEST(ReceiveSession, EndOfReceivingEndsTheThread) {
    Mpeg4CameraOptions options = CameraOptions(30);
    options.rewrite = [](int c, int n, const std::string& b) {
        return c == 0 && n == 5 ? testkit::SignalPacket(5) : b;
    };
    Mpeg4Camera camera(options);
    Receiver r(ConfigFor(camera));
    r.start();
    // The thread ends by itself, without Stop. The status keeps its streaming value and the camera
    // sees no second stream connection, which tells this end from a reconnect.
    EXPECT_TRUE(r.session->WaitEnded(kBound));
    EXPECT_EQ(r.shared->status.load(), kStatusStreaming);
    EXPECT_EQ(camera.streamConnections(), 1);
}

// With no picture before the control frame the opening does not go on to the stream channel, and
// the control channel is opened again. The wait is on control connections for that reason.
TEST(ReceiveSession, ControlFrameBeforeAnyPictureReconnects) {
    Mpeg4CameraOptions options = CameraOptions(5);
    options.picturesBeforeControlFrame = 0;
    Mpeg4Camera camera(options);
    Receiver r(ConfigFor(camera));
    r.start();
    ASSERT_TRUE(Mpeg4Camera::WaitUntil([&] { return camera.controlConnections() >= 2; }, kBound));
    EXPECT_EQ(camera.streamConnections(), 0);
    EXPECT_EQ(r.shared->status.load() & 0xFF, kStatusStop & 0xFF);
}

// The control channel opens here and only the stream port is dead. The retry begins at the control
// channel again, and that channel alone must not set connected.
TEST(ReceiveSession, StreamThatDoesNotOpenIsTriedAgain) {
    Mpeg4Camera camera(CameraOptions(5));
    const int deadPort = testkit::PickFreePort();
    ASSERT_NE(deadPort, 0);
    Receiver r(ConfigFor(camera.controlPort(), static_cast<uint16_t>(deadPort)));
    r.start();
    ASSERT_TRUE(Mpeg4Camera::WaitUntil([&] { return camera.controlConnections() >= 2; }, kBound));
    EXPECT_FALSE(r.shared->connected.load());
}

TEST(ReceiveSession, RefusedFramesAreLostWithinABoundAndPicturesResumeAtAKeyFrame) {
    Mpeg4CameraOptions options = CameraOptions(100);
    options.interval = 20ms;
    Mpeg4Camera camera(options);
    Receiver r(ConfigFor(camera));
    r.start();
    ASSERT_TRUE(r.waitFrames(5));
    // A frame gets one attempt and pushRetries more. The wait below is for more refusals than two
    // frames can use: with 3 retries that would be 4 attempts a frame, so the ninth refusal
    // belongs to a third frame and two have been given up.
    r.renderer->refuse = true;
    // Each refused frame is tried a bounded number of times, then given up.
    ASSERT_TRUE(Mpeg4Camera::WaitUntil(
        [&] { return r.renderer->refusals.load() > 2 * (QuickTimings().pushRetries + 1); },
        kBound));
    // Read while the renderer still refuses, so the number cannot grow before the switch and index
    // before is the first frame accepted afterwards. With these two lines swapped, a frame could
    // slip in uncounted.
    const std::size_t before = r.renderer->frames().size();
    r.renderer->refuse = false;
    ASSERT_TRUE(r.waitFrames(before + 1));
    EXPECT_EQ(r.renderer->frames()[before].frameKind, 0);
    EXPECT_TRUE(r.thread.Stop(5s));
}

TEST(ReceiveSession, KeepAliveGoesOutOnTheStreamWhenDue) {
    for (const bool keepAlive : {true, false}) {
        SCOPED_TRACE(keepAlive);
        Mpeg4CameraOptions options = CameraOptions(200);
        options.keepAlive = keepAlive;
        options.interval = 20ms;
        Mpeg4Camera camera(options);
        SessionConfig config = ConfigFor(camera);
        config.keepAlive = keepAlive;
        Receiver r(config);
        r.start();
        ASSERT_TRUE(r.waitStatus(kStatusStreaming));
        ASSERT_TRUE(r.waitFrames(3));
        // Set once by the test itself, with pictures flowing. The session clears it in both runs,
        // but only the run with keepAlive on may send anything.
        r.shared->keepAliveDue = true;
        // Taken by the next cycle that finds data, sent only with the flag.
        ASSERT_TRUE(Mpeg4Camera::WaitUntil([&] { return !r.shared->keepAliveDue.load(); }, kBound));
        // Compares the wait's outcome with the flag: with keepAlive off the wait must run out its
        // 2 s without a keep-alive, and with it on the single due mark must give one.
        EXPECT_EQ(Mpeg4Camera::WaitUntil([&] { return camera.keepAlives() == 1; }, 2s), keepAlive);
        EXPECT_EQ(camera.errors(), std::vector<std::string>{});
    }
}

}  // namespace
}  // namespace pv::viewercontrol
