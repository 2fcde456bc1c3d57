// The HTTP image fetchers of families 1, 2, 4 and 50 against the kit's
// loopback cameras: the exact requests, pictures reaching the host's panel,
// refusals, stalls, Stop during every wait, and the stream texts that deviate
// from each family's dialect.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "imagecontrol/fetch/http_fetchers.h"
#include "imagecontrol/frames/frame_pipeline.h"
#include "live_support.h"
#include "picture_kit.h"
#include "stream_camera.h"
#include "unanswering_peer.h"
#include "waits.h"

namespace pv::imagecontrol {
namespace {

using live_test::ControlOnPanel;
using live_test::PumpUntil;
using testkit::StreamCamera;
using testkit::StreamCameraOptions;
using testkit::StreamDialect;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using testkit::kPatience;

constexpr const char* kAuthorization =
    "Authorization: Basic dmlld2VyOnNlY3JldA==\r\n";  // viewer:secret

fetch::FetchTiming ShortWaits() {
    fetch::FetchTiming t;
    t.cgiPictureWait = 400ms;
    t.peerFirstReplyWait = 600ms;
    t.peerFirstRestWait = 600ms;
    t.peerNextHeaderWait = 400ms;
    t.peerNextRestWait = 400ms;
    t.pictureWatchdog = 700ms;
    return t;
}

FetcherLookup ShortFetchers() {
    return [](int32_t family) { return fetch::HttpFetcherFor(family, ShortWaits()); };
}

// Waits that a test never waits out: only Stop ends them in time.
constexpr std::chrono::milliseconds kEndless = 2 * kPatience;

fetch::FetchTiming EndlessWaits() {
    fetch::FetchTiming t;
    t.cgiPictureWait = kEndless;
    t.peerFirstReplyWait = kEndless;
    t.peerFirstRestWait = kEndless;
    t.peerNextHeaderWait = kEndless;
    t.peerNextRestWait = kEndless;
    t.pictureWatchdog = kEndless;
    return t;
}

// One call of the family's fetcher (short waits unless given) for the
// control, outside its acquisition thread.
int FetchOnce(ControlOnPanel& c, int32_t family, const fetch::FetchTiming& waits = ShortWaits()) {
    FetchLink link(c.s(), c.server->poster());
    return link.Run(fetch::HttpFetcherFor(family, waits), {});
}

StreamDialect DialectOf(int32_t family) {
    switch (family) {
        case kFamilyGoform:
            return StreamDialect::kGoform;
        case kFamilyPeerServer:
            return StreamDialect::kPeer;
        default:
            return StreamDialect::kCgi;
    }
}

// A closed loopback port: bound a moment ago, released.
int ClosedPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(fd);
    return ntohs(a.sin_port);
}

class FetchTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        live_test::App();
        pictures = testkit::PatternJpegs(4, 640, 480);
        ASSERT_EQ(pictures.size(), 4u) << "ffmpeg makes the test pictures";
        references.clear();
        for (const std::string& p : pictures) {
            references.push_back(testkit::DecodeReference(p));
        }
    }
    StreamCameraOptions Camera(int32_t family) const {
        StreamCameraOptions o;
        o.dialect = DialectOf(family);
        o.pictures = pictures;
        return o;
    }
    // A control pointed at the camera, drawing into a 320 x 240 panel.
    std::unique_ptr<ControlOnPanel> Control(int32_t family, const StreamCamera& camera,
                                            const fetch::FetchTiming& waits = ShortWaits()) const {
        auto c = std::make_unique<ControlOnPanel>(
            [waits](int32_t family) { return fetch::HttpFetcherFor(family, waits); });
        c->Aim(family, camera.port());
        return c;
    }
    // Stops the control and checks that the thread ends with event 0, well
    // before any wait of the fetcher or the loop that the test made endless.
    static void StopWithin(ControlOnPanel& c) {
        const auto start = Clock::now();
        ASSERT_TRUE(c.StopAndWaitForTheEnd(kPatience));
        EXPECT_LT(Clock::now() - start, kPatience);
    }
    static std::vector<std::string> pictures;
    static std::vector<QImage> references;
};
std::vector<std::string> FetchTest::pictures;
std::vector<QImage> FetchTest::references;

TEST_F(FetchTest, EachFamilySendsItsRequestAndItsPicturesReachThePanel) {
    struct Case {
        int32_t family;
        std::string request;
    };
    const std::string auth = kAuthorization;
    const Case cases[] = {
        {kFamilyHttpJpeg, "GET /VIDEO.CGI HTTP/1.0\r\nUser-Agent: viewer\r\n" + auth + "\r\n"},
        {kFamilyHttpMjpeg, "GET /mjpeg.cgi HTTP/1.0\r\nUser-Agent: viewer\r\n" + auth + "\r\n"},
        {kFamilyPeerServer, "GET /3.cgi HTTP/1.0\r\nUser-Agent: viewer\r\n" + auth + "\r\n"},
        {kFamilyGoform, "GET /goform/video2 HTTP/1.0\r\nUser-Agent: viewer\r\n" + auth +
                            "Connection: Keep-Alive\r\nPragma: no-cache\r\n"
                            "Cache-Control: no-cache\r\n\r\n"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.family);
        StreamCamera camera(Camera(k.family));
        auto c = Control(k.family, camera);
        c->s().connection->ConnectCameraNoForServer = 3;
        ASSERT_NE(c->server->Run(), 0);
        ASSERT_TRUE(PumpUntil([&] { return c->s().frames->drawnFrames() >= 4; }, kPatience));
        EXPECT_EQ(c->events->count(kEventFirstConnection), 1u);
        EXPECT_EQ(c->s().session->Status.load(), kStatusRunning);
        ASSERT_FALSE(camera.requests().empty());
        EXPECT_EQ(camera.requests().front(), k.request);
        // What the panel shows is one of the pictures the camera sent.
        const auto [index, difference] =
            testkit::ClosestPicture(c->Shown(), 0, 0, 320, 240, references);
        const std::vector<int> sent = camera.sentPictures();
        EXPECT_NE(std::find(sent.begin(), sent.end(), index), sent.end());
        EXPECT_LT(difference, 12.0);
        EXPECT_EQ(c->s().frames->droppedFrames(), 0u);
        EXPECT_EQ(c->s().picture->ImageWidth.load(), 640);
        StopWithin(*c);
        EXPECT_EQ(c->events->codes.front(), kEventThreadStarted);
    }
}

TEST_F(FetchTest, TheLengthHeaderIsFoundInAnyLetterCase) {
    // HTTP header names ignore letter case: a camera that spells the length
    // header otherwise than its family does still shows every picture.
    const struct {
        int32_t family;
        const char* name;
    } cases[] = {
        {kFamilyHttpJpeg, "Content-Length"},   {kFamilyHttpMjpeg, "CONTENT-LENGTH"},
        {kFamilyPeerServer, "content-length"}, {kFamilyGoform, "Content-length"},
        {kFamilyGoform, "content-LENGTH"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(std::to_string(k.family) + " " + k.name);
        StreamCameraOptions o = Camera(k.family);
        o.lengthName = k.name;
        StreamCamera camera(o);
        auto c = Control(k.family, camera);
        ASSERT_NE(c->server->Run(), 0);
        ASSERT_TRUE(PumpUntil([&] { return c->s().frames->drawnFrames() >= 4; }, kPatience));
        EXPECT_EQ(c->s().frames->droppedFrames(), 0u);
        EXPECT_EQ(camera.connectionCount(), 1);
        StopWithin(*c);
    }
}

TEST_F(FetchTest, RequestsThroughTheProxyAndWithALongAccount) {
    // The kit's camera stands in for the proxy and records what it is sent;
    // the camera address only appears in the request text. Family 50 always
    // goes straight to its picture server.
    struct Case {
        int32_t family;
        const char* user;
        const char* password;
        bool cameraIsProxy;
        std::string request;
    };
    const std::string proxyHead =
        " HTTP/1.0\r\nProxy-Connection: Keep-Alive\r\nHost: 127.0.0.9\r\n";
    const Case cases[] = {
        {kFamilyHttpJpeg, "viewer", "secret", true,
         "GET HTTP://127.0.0.9:8481/VIDEO.CGI" + proxyHead + "User-Agent: viewer\r\n" +
             kAuthorization + "\r\n"},
        {kFamilyHttpMjpeg, "viewer", "secret", true,
         "GET HTTP://127.0.0.9:8481/mjpeg.cgi" + proxyHead + "User-Agent: viewer\r\n" +
             kAuthorization + "\r\n"},
        // Family 4 takes the first 12 characters of the user name and the
        // first 8 of the password.
        {kFamilyGoform, "administrator", "secret123456", true,
         "GET HTTP://127.0.0.9:8481/goform/video2" + proxyHead +
             "User-Agent: administrato\r\n"
             "Authorization: Basic YWRtaW5pc3RyYXRvOnNlY3JldDEy\r\n"
             "Connection: Keep-Alive\r\nPragma: no-cache\r\nCache-Control: no-cache\r\n\r\n"},
        {kFamilyPeerServer, "viewer", "secret", false,
         "GET /1.cgi HTTP/1.0\r\nUser-Agent: viewer\r\n" + std::string(kAuthorization) + "\r\n"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.family);
        StreamCamera camera(Camera(k.family));
        auto c = Control(k.family, camera);
        const ControlRecords& s = c->s();
        s.connection->UserName.set(k.user);
        s.connection->Password.set(k.password);
        s.connection->EnableProxy = -1;
        s.connection->LocalCamera = 0;
        s.connection->ProxyServerAddress.set("127.0.0.1");
        if (k.cameraIsProxy) {
            s.connection->RemoteHost.set("127.0.0.9");
            s.connection->RemotePort = 8481;
            s.connection->ProxyPort = camera.port();
        } else {
            s.connection->ProxyPort = ClosedPort();
        }
        ASSERT_NE(c->server->Run(), 0);
        ASSERT_TRUE(camera.waitForRequests(1, kPatience));
        EXPECT_EQ(camera.requests().front(), k.request);
        StopWithin(*c);
    }
}

TEST_F(FetchTest, Family2ReportsPanTiltPositionChanges) {
    StreamCameraOptions o = Camera(kFamilyHttpMjpeg);
    o.panTilt = std::make_pair(123, 45);
    StreamCamera camera(o);
    auto c = Control(kFamilyHttpMjpeg, camera);
    c->server->Run();
    ASSERT_TRUE(PumpUntil([&] { return c->events->count(kEventPanTiltMoved) == 1; }, kPatience));
    EXPECT_EQ(c->s().panTilt->PTCoordinatesX.load(), 123);
    EXPECT_EQ(c->s().panTilt->PTCoordinatesY.load(), 45);
    // The same position picture after picture: no second event.
    ASSERT_TRUE(c->WaitDrawn(5, kPatience));
    EXPECT_EQ(c->events->count(kEventPanTiltMoved), 1u);
    camera.setPanTilt(124, 45);
    ASSERT_TRUE(PumpUntil([&] { return c->events->count(kEventPanTiltMoved) == 2; }, kPatience));
    EXPECT_EQ(c->s().panTilt->PTCoordinatesX.load(), 124);
    StopWithin(*c);
}

// The first reply of families 1, 2 and 50, with the fetcher's result.
TEST_F(FetchTest, FirstRepliesGiveTheirResults) {
    const std::string pad(1100, ' ');
    struct Case {
        const char* name;
        std::string reply;
        int result;
    };
    const Case cases[] = {
        {"401 page", "HTTP/1.0 401 Unauthorized\r\n\r\n" + pad, 5},
        {"short 401 page, then close", "HTTP/1.0 401 Unauthorized\r\n\r\nNo entry", 5},
        {"short 403 page, then close", "HTTP/1.0 403 Forbidden\r\n\r\n", 4},
        {"400 page", "HTTP/1.0 400 Bad Request\r\n\r\n" + pad, 3},
        {"404 page", "HTTP/1.0 404 Not Found\r\n\r\n" + pad, 0},
        {"short 503 page", "HTTP/1.0 503 Service Unavailable\r\n\r\n", 0},
        {"length 0", "HTTP/1.0 200 OK\r\nContent-length: 0\r\n\r\n" + pad, 2},
        {"length 100,001", "HTTP/1.0 200 OK\r\nContent-length:100001\r\n\r\n" + pad, 2},
        {"length text of 7", "HTTP/1.0 200 OK\r\nContent-length: 100001\r\n\r\n" + pad, 0},
        {"no length line", "HTTP/1.0 200 OK\r\nContent-Type: image/jpeg\r\n\r\n" + pad, 0},
        {"short OK reply, then close", "HTTP/1.0 200 OK\r\n", 6},
        {"nothing, then close", "", 6},
    };
    for (int32_t family : {kFamilyHttpJpeg, kFamilyHttpMjpeg, kFamilyPeerServer}) {
        for (const Case& k : cases) {
            SCOPED_TRACE(std::to_string(family) + ": " + k.name);
            StreamCameraOptions o = Camera(family);
            o.reply = k.reply;
            StreamCamera camera(o);
            auto c = Control(family, camera);
            EXPECT_EQ(FetchOnce(*c, family), k.result);
            EXPECT_EQ(c->s().session->CameraSocket.GetSocketHandle() < 0,
                      k.result != 6 || family == 50);
        }
    }
}

TEST_F(FetchTest, ShortRefusalPageEndsTheThreadWithEvent22) {
    StreamCameraOptions o = Camera(kFamilyHttpMjpeg);
    o.reply = "HTTP/1.0 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"cam\"\r\n\r\n";
    StreamCamera camera(o);
    auto c = Control(kFamilyHttpMjpeg, camera);
    c->server->Run();
    ASSERT_TRUE(PumpUntil([&] { return c->events->codes.size() >= 3; }, kPatience));
    EXPECT_EQ(c->events->codes,
              (std::vector<int32_t>{kEventThreadStarted, kEventLoginRefused, kEventThreadEnded}));
    // Status goes to 0 right after event 0 is posted.
    EXPECT_TRUE(PumpUntil([&] { return c->s().session->Status.load() == 0; }, kPatience));
    EXPECT_EQ(camera.connectionCount(), 1);
}

TEST_F(FetchTest, FirstPictureTooShortOrDamagedInTheStream) {
    // A first picture that ends within the header part is too short (2),
    // however the camera splits its writes: the result follows the bytes,
    // never the read boundaries or the camera's pace (the waits are ones the
    // test never waits out).
    const std::string tiny = testkit::EncodeJpeg(testkit::MarkedPicture(16, 16, 0x808080));
    for (const std::size_t pieceSize :
         {std::size_t{0}, std::size_t{1}, std::size_t{7}, std::size_t{100}, std::size_t{600}}) {
        SCOPED_TRACE(pieceSize);
        StreamCameraOptions o = Camera(kFamilyHttpJpeg);
        o.pictures = {tiny};
        o.pieceSize = pieceSize;
        o.piecePause = pieceSize == 0 ? 0ms : 1ms;
        StreamCamera camera(o);
        auto c = Control(kFamilyHttpJpeg, camera, EndlessWaits());
        EXPECT_EQ(FetchOnce(*c, kFamilyHttpJpeg, EndlessWaits()), kFetchSessionEnded);
    }
    // A later part without a length line is dropped and the stream goes on.
    for (int32_t family : {kFamilyHttpJpeg, kFamilyHttpMjpeg}) {
        SCOPED_TRACE(family);
        StreamCameraOptions o = Camera(family);
        o.noLengthLineIn = {2, 3};
        o.pieceSize = 700;  // headers split across reads
        o.piecePause = 1ms;
        StreamCamera camera(o);
        auto c = Control(family, camera, EndlessWaits());
        c->server->Run();
        ASSERT_TRUE(camera.waitForPictures(12, kPatience));
        ASSERT_TRUE(PumpUntil([&] { return c->s().frames->drawnFrames() >= 6; }, kPatience));
        EXPECT_EQ(camera.connectionCount(), 1);
        EXPECT_EQ(c->s().frames->droppedFrames(), 0u);
        StopWithin(*c);
    }
}

TEST_F(FetchTest, StalledCameraIsAskedAgain) {
    struct Case {
        int32_t family;
        bool midPicture;
        int32_t event;  // reported on the way
    };
    const Case cases[] = {
        {kFamilyHttpJpeg, true, kEventNoFirstImage},
        {kFamilyHttpMjpeg, false, kEventNoFirstImage},
        {kFamilyPeerServer, false, kEventNoFirstImage},
        {kFamilyPeerServer, true, kEventNoFirstImage},
        {kFamilyGoform, false, -1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.family) + (k.midPicture ? " mid-picture" : " between"));
        StreamCameraOptions o = Camera(k.family);
        if (k.midPicture) {
            o.stallInPicture = 2;
        } else {
            o.picturesPerConnection = 2;
        }
        StreamCamera camera(o);
        auto c = Control(k.family, camera);
        c->server->Run();
        EXPECT_TRUE(PumpUntil([&] { return camera.connectionCount() >= 2; }, kPatience));
        EXPECT_TRUE(camera.waitForRequests(2, kPatience));
        if (k.event >= 0) {
            EXPECT_TRUE(PumpUntil([&] { return c->events->count(k.event) >= 1; }, kPatience));
        }
        EXPECT_TRUE(PumpUntil([&] { return c->s().frames->drawnFrames() >= 3; }, kPatience));
        StopWithin(*c);
    }
}

TEST_F(FetchTest, Family50ServerThatClosesAfterEachPictureIsAskedAgainAtOnce) {
    // One picture per request: each close is a new connection with a new
    // request (event 21 each time), without waiting out the stall time.
    StreamCameraOptions o = Camera(kFamilyPeerServer);
    o.picturesPerConnection = 1;
    o.closeAfterPictures = true;
    StreamCamera camera(o);
    auto c = std::make_unique<ControlOnPanel>(
        [](int32_t family) { return fetch::HttpFetcherFor(family, fetch::FetchTiming{}); });
    c->s().connection->Protocol = kFamilyPeerServer;
    c->s().connection->RemotePort = camera.port();
    c->s().connection->DisplayDelay = 0;
    c->server->Run();
    ASSERT_TRUE(PumpUntil([&] { return c->s().frames->drawnFrames() >= 4; }, kPatience));
    EXPECT_GE(camera.requests().size(), 4u);
    EXPECT_GE(c->events->count(kEventNoFirstImage), 3u);
    EXPECT_EQ(c->events->count(kEventFirstConnection), 1u);
    StopWithin(*c);
}

TEST_F(FetchTest, StopEndsEveryWaitAtOnce) {
    struct Case {
        const char* name;
        int32_t family;
        StreamCameraOptions options;
    };
    std::vector<Case> cases;
    for (int32_t family : {kFamilyHttpJpeg, kFamilyHttpMjpeg, kFamilyPeerServer, kFamilyGoform}) {
        StreamCameraOptions silent = Camera(family);
        silent.picturesPerConnection = 0;
        cases.push_back({"first reply", family, silent});
        StreamCameraOptions mid = Camera(family);
        mid.stallInPicture = 1;
        cases.push_back({"mid-picture", family, mid});
        StreamCameraOptions between = Camera(family);
        between.picturesPerConnection = 2;
        cases.push_back({"between pictures", family, between});
    }
    StreamCameraOptions refused = Camera(kFamilyHttpJpeg);
    refused.reply = "HTTP/1.0 403 Forbidden\r\n\r\n";
    cases.push_back({"pause after a refusal", kFamilyHttpJpeg, refused});
    StreamCameraOptions closing = Camera(kFamilyGoform);
    closing.closeFirstConnections = 1000;
    cases.push_back({"reconnect pause", kFamilyGoform, closing});
    for (Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.family) + " " + k.name);
        StreamCamera camera(k.options);
        auto c = Control(k.family, camera, EndlessWaits());
        c->s().connection->ReconnectDelay = static_cast<int32_t>(kEndless.count());
        c->server->Run();
        ASSERT_TRUE(PumpUntil([&] { return camera.connectionCount() >= 1; }, kPatience));
        PumpUntil([] { return false; }, 300ms);
        StopWithin(*c);
        EXPECT_EQ(c->s().session->CameraSocket.GetSocketHandle(), -1);
        EXPECT_EQ(c->s().session->VideoSocket.GetSocketHandle(), -1);
    }
}

TEST_F(FetchTest, StopEndsTheConnectWaits) {
    // A connect that is never answered (every family), and family 4's pause
    // between refused connect attempts.
    testkit::UnansweringPeer silent;
    struct Case {
        int32_t family;
        int port;
    };
    const Case cases[] = {
        {kFamilyHttpJpeg, silent.port()},   {kFamilyHttpMjpeg, silent.port()},
        {kFamilyPeerServer, silent.port()}, {kFamilyGoform, silent.port()},
        {kFamilyGoform, ClosedPort()},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.family) + " port " + std::to_string(k.port));
        ControlOnPanel c(ShortFetchers());
        c.s().connection->Protocol = k.family;
        c.s().connection->RemotePort = k.port;
        c.s().connection->ConnTimeOut = static_cast<int32_t>(kEndless.count() / 1000);
        c.s().connection->ReconnectDelay = static_cast<int32_t>(kEndless.count());
        c.server->Run();
        PumpUntil([] { return false; }, 300ms);
        StopWithin(c);
    }
}

TEST_F(FetchTest, Family4CountsAndDrops503Replies) {
    StreamCameraOptions o = Camera(kFamilyGoform);
    o.goform503First = 3;
    StreamCamera camera(o);
    auto c = Control(kFamilyGoform, camera);
    c->server->Run();
    ASSERT_TRUE(PumpUntil([&] { return c->s().frames->drawnFrames() >= 3; }, kPatience));
    EXPECT_EQ(camera.connectionCount(), 1);
    EXPECT_EQ(c->s().frames->droppedFrames(), 0u);
    StopWithin(*c);
}

TEST_F(FetchTest, Family4UnusableLengthIsAReconnectNeverAPicture) {
    // A real picture larger than the accumulation limit as well.
    QImage noise(640, 480, QImage::Format_RGB32);
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
            noise.setPixel(x, y, static_cast<QRgb>((x * 7919u + y * 104729u) * 2654435761u));
        }
    }
    const std::string large = testkit::EncodeJpeg(noise, false, 100);
    ASSERT_GT(large.size(), 150000u);
    struct Case {
        const char* name;
        std::optional<std::string> lengthText;
        std::vector<std::string> pictures;
    };
    const Case cases[] = {
        {"length 0", std::string("0"), pictures},
        {"length 150,001", std::string("150001"), pictures},
        {"length -5", std::string("-5"), pictures},
        {"picture larger than the limit", std::nullopt, {large}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        StreamCameraOptions o = Camera(kFamilyGoform);
        o.goformLengthText = k.lengthText;
        o.pictures = k.pictures;
        StreamCamera camera(o);
        auto c = Control(kFamilyGoform, camera);
        c->server->Run();
        EXPECT_TRUE(PumpUntil([&] { return camera.connectionCount() >= 2; }, kPatience));
        EXPECT_EQ(c->s().picture->FrameCount.load(), 0);
        EXPECT_EQ(c->s().frames->drawnFrames(), 0u);
        StopWithin(*c);
    }
}

TEST_F(FetchTest, Family4ReconnectsAtOnceWhenTheCameraCloses) {
    StreamCameraOptions o = Camera(kFamilyGoform);
    o.picturesPerConnection = 3;
    o.closeAfterPictures = true;
    StreamCamera camera(o);
    // The watchdog alone would take 15 seconds.
    auto c = std::make_unique<ControlOnPanel>(
        [](int32_t family) { return fetch::HttpFetcherFor(family, fetch::FetchTiming{}); });
    c->s().connection->Protocol = kFamilyGoform;
    c->s().connection->RemotePort = camera.port();
    c->s().connection->DisplayDelay = 0;
    c->s().connection->ReconnectDelay = 100;
    c->server->Run();
    EXPECT_TRUE(PumpUntil([&] { return camera.connectionCount() >= 3; }, kPatience));
    EXPECT_GE(c->s().frames->drawnFrames(), 2u);
    StopWithin(*c);
}

TEST_F(FetchTest, Family4GivesUpAfterFourRefusedConnections) {
    ControlOnPanel c(ShortFetchers());
    const ControlRecords& s = c.s();
    s.connection->Protocol = kFamilyGoform;
    s.connection->RemotePort = ClosedPort();
    s.connection->ReconnectDelay = 50;
    const auto start = Clock::now();
    EXPECT_EQ(FetchOnce(c, kFamilyGoform), kFetchNoSession);
    EXPECT_EQ(s.session->EndRun.load(), kEndRunGaveUp);
    EXPECT_GE(Clock::now() - start, 200ms);  // four waits of ReconnectDelay
    // Through the thread: a pass that gave up is a failed pass, and the
    // thread goes on trying until Stop; a camera that never answered is
    // never reported connected (nor lost).
    s.session->EndRun = kEndRunGo;
    s.session->Status = kStatusIdle;
    c.events->codes.clear();
    c.server->Run();
    ASSERT_TRUE(PumpUntil([&] { return s.session->FailedPasses.load() >= 2; }, kPatience));
    EXPECT_EQ(c.events->codes, (std::vector<int32_t>{kEventThreadStarted}));
    StopWithin(c);
}

}  // namespace
}  // namespace pv::imagecontrol
