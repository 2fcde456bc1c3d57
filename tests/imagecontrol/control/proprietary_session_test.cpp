// The family-0 image session against the kit's family-0 camera: the
// greetings and the login, live pictures on the host's panel through Run,
// picture lengths at and over the limit, and the end asked for during and
// between pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>

#include "imagecontrol/control/proprietary_stream.h"
#include "imagecontrol/fetch/camera_family.h"
#include "imagecontrol/frames/frame_pipeline.h"
#include "live_support.h"
#include "picture_kit.h"
#include "proprietary_camera.h"
#include "waits.h"

namespace pv::imagecontrol {
namespace {

using live_test::ControlOnPanel;
using live_test::PumpUntil;
using testkit::kPatience;
using testkit::ProprietaryCamera;
using testkit::ProprietaryCameraOptions;
using namespace std::chrono_literals;

// A wait no test waits out: only the end request cuts it short.
constexpr std::chrono::milliseconds kLongPause = 2 * kPatience;

// Gives the control a family-0 session whose pause between pictures the test chooses. The pause is
// captured by value because the lookup is used after this function has returned. Other families
// get an empty fetcher.
FetcherLookup SessionWithPause(std::chrono::milliseconds pause) {
    return [pause](int32_t family) -> FamilyFetcher {
        if (family != kFamilyProprietary) {
            return {};
        }
        return {[pause](FetchContext& c) {
                    ProprietaryTiming timing;
                    timing.cyclePause = pause;
                    return FetchProprietaryStream(c, timing);
                },
                fetch::StreamSocket::kCamera};
    };
}

// A JPEG grown to exactly `size` bytes by comment segments behind its start
// marker: still a picture every decoder takes.
std::string PaddedJpeg(const std::string& jpeg, std::size_t size) {
    std::string padding;
    // The size must equal that of the JPEG or exceed it by at least 4 bytes, the smallest comment
    // segment. A smaller size would wrap around, since the subtraction is unsigned.
    std::size_t extra = size - jpeg.size();
    while (extra > 0) {
        // The largest segment is a 2-byte marker plus 65535, the most that the 16-bit length field
        // can hold.
        std::size_t segment = std::min<std::size_t>(extra, 65537);  // marker, length, text
        // A rest of 1 to 3 bytes could not hold a marker and a length, so this segment gives up 4
        // bytes. With 65539 to fill, 65537 would leave 2; instead 65533 are used now and 6 remain.
        if (extra - segment != 0 && extra - segment < 4) {
            segment -= 4;
        }
        // The length field counts its own two bytes but not the marker, hence 2 less here and 2
        // less again for the text.
        const std::size_t length = segment - 2;
        padding += "\xFF\xFE";
        padding += static_cast<char>(length >> 8);
        padding += static_cast<char>(length & 0xFF);
        padding += std::string(length - 2, 'c');
        extra -= segment;
    }
    // The first two bytes are the JPEG start marker, which has to stay in front of the padding.
    return jpeg.substr(0, 2) + padding + jpeg.substr(2);
}

class ProprietarySessionTest : public ::testing::Test {
protected:
    // Runs once for the suite, so the pictures are made and decoded a single time. Each reference
    // has the index of its picture.
    static void SetUpTestSuite() {
        live_test::App();
        pictures = testkit::PatternJpegs(3, 640, 480);
        ASSERT_EQ(pictures.size(), 3u) << "ffmpeg makes the test pictures";
        references.clear();
        for (const std::string& p : pictures) {
            references.push_back(testkit::DecodeReference(p));
        }
    }
    // The user name and password match those that Control aims with, so a login succeeds unless a
    // test changes one side.
    ProprietaryCameraOptions Camera(const std::string& greeting = "0200") const {
        ProprietaryCameraOptions o;
        o.pictures = pictures;
        o.greeting = greeting;
        o.userName = "operator";
        o.password = "s3cret";
        return o;
    }
    static std::unique_ptr<ControlOnPanel> Control(const ProprietaryCamera& camera,
                                                   FetcherLookup fetchers = FetcherFor) {
        auto c = std::make_unique<ControlOnPanel>(std::move(fetchers));
        c->Aim(kFamilyProprietary, camera.port(), "operator", "s3cret");
        return c;
    }
    // One session outside the acquisition thread.
    static int SessionOnce(ControlOnPanel& c, std::chrono::milliseconds pause = 33ms) {
        FetchLink link(c.s(), c.server->poster());
        return link.Run(SessionWithPause(pause)(kFamilyProprietary), {});
    }
    static std::vector<std::string> pictures;
    static std::vector<QImage> references;
};
std::vector<std::string> ProprietarySessionTest::pictures;
std::vector<QImage> ProprietarySessionTest::references;

TEST_F(ProprietarySessionTest, EveryGreetingLeadsToLivePicturesOnThePanel) {
    struct Case {
        const char* greeting;
        int logins;
    };
    // Of these greetings only 0301 asks for a login; after the others the session requests
    // pictures straight away.
    const Case cases[] = {{"0200", 0}, {"0201", 0}, {"0202", 0}, {"0501", 0}, {"0301", 1}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.greeting);
        ProprietaryCamera camera(Camera(k.greeting));
        auto c = Control(camera);
        ASSERT_NE(c->server->Run(), 0);
        ASSERT_TRUE(PumpUntil([&] { return c->s().frames->drawnFrames() >= 4; }, kPatience));
        EXPECT_EQ(camera.logins(), k.logins);
        // Several pictures on a single connection: the session is kept and not opened again for
        // each picture.
        EXPECT_EQ(camera.connectionCount(), 1);
        EXPECT_EQ(c->events->count(kEventFirstConnection), 1u);
        EXPECT_GE(c->events->count(kEventFrameArriving), 4u);
        EXPECT_EQ(c->s().session->Status.load(), kStatusRunning);
        EXPECT_EQ(c->s().frames->droppedFrames(), 0u);
        const std::vector<std::string> codes = camera.codes();
        ASSERT_FALSE(codes.empty());
        // The first code the camera receives tells the two paths apart: 0001 opens the login, 0110
        // asks for a picture.
        EXPECT_EQ(codes.front(), k.logins != 0 ? "0001" : "0110");
        // Which picture is on the panel depends on timing, so any of the references may match. The
        // limit of 12 leaves room for scaling 640x480 down to 320x240.
        const auto [index, difference] =
            testkit::ClosestPicture(c->Shown(), 0, 0, 320, 240, references);
        EXPECT_GE(index, 0);
        EXPECT_LT(difference, 12.0);
        EXPECT_TRUE(c->StopAndWaitForTheEnd(kPatience));
    }
}

TEST_F(ProprietarySessionTest, RefusedLoginEndsTheThreadWithEvent22) {
    ProprietaryCamera camera(Camera("0301"));
    auto c = Control(camera);
    // Changed after Control has aimed with the right password, so only the password is wrong.
    c->s().connection->Password.set("wrong");
    ASSERT_NE(c->server->Run(), 0);
    ASSERT_TRUE(PumpUntil([&] { return c->events->count(kEventThreadEnded) == 1; }, kPatience));
    // The whole list is compared, so a first-connection or frame event after a refused login would
    // fail.
    EXPECT_EQ(c->events->codes,
              (std::vector<int32_t>{kEventThreadStarted, kEventLoginRefused, kEventThreadEnded}));
    EXPECT_EQ(camera.refusedLogins(), 1);
    // A refused login is final: the thread does not connect a second time.
    EXPECT_EQ(camera.connectionCount(), 1);
    EXPECT_EQ(c->s().session->Status.load(), 0);
}

TEST_F(ProprietarySessionTest, SessionResults) {
    struct Case {
        const char* name;
        std::string greeting;
        std::optional<uint32_t> length;
        int result;
    };
    // A session that never gets past its greeting is told apart from one that ends on a bad
    // length. 100,001 is one more than the longest picture accepted, and 0xFFFFFFFF would be -1 if
    // it were read as a signed number.
    const Case cases[] = {
        {"unknown greeting", "0999", std::nullopt, kFetchNoSession},
        {"length 0", "0200", 0u, kFetchSessionEnded},
        {"length 100,001", "0200", 100001u, kFetchSessionEnded},
        {"length 4 GB - 1", "0501", 0xFFFFFFFFu, kFetchSessionEnded},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ProprietaryCameraOptions o = Camera(k.greeting);
        o.announcedLength = k.length;
        ProprietaryCamera camera(o);
        auto c = Control(camera);
        EXPECT_EQ(SessionOnce(*c), k.result);
        // A negative handle means that the session closed its own connection before it returned.
        EXPECT_LT(c->s().session->CameraSocket.GetSocketHandle(), 0);
        EXPECT_EQ(c->s().frames->drawnFrames(), 0u);
    }
    // Nothing listens.
    ProprietaryCamera gone(Camera());
    auto c = Control(gone);
    gone.stop();
    c->s().connection->RemotePort = 1;
    // A failed connection gives the same result as an unknown greeting.
    EXPECT_EQ(SessionOnce(*c), kFetchNoSession);
}

TEST_F(ProprietarySessionTest, APictureOfExactly100000BytesIsShown) {
    const std::string padded = PaddedJpeg(pictures[0], 100000);
    ASSERT_EQ(padded.size(), 100000u);
    ProprietaryCameraOptions o = Camera();
    o.pictures = {padded};
    ProprietaryCamera camera(o);
    auto c = Control(camera);
    ASSERT_NE(c->server->Run(), 0);
    // A second drawn frame shows that the session goes on after a picture at the limit, and the
    // single connection below shows that it did not have to reconnect.
    ASSERT_TRUE(PumpUntil([&] { return c->s().frames->drawnFrames() >= 2; }, kPatience));
    EXPECT_EQ(c->s().frames->droppedFrames(), 0u);
    EXPECT_EQ(camera.connectionCount(), 1);
    EXPECT_TRUE(c->StopAndWaitForTheEnd(kPatience));
}

TEST_F(ProprietarySessionTest, EndDuringAPictureClosesTheSession) {
    ProprietaryCameraOptions o = Camera();
    o.stallInPicture = 1;
    ProprietaryCamera camera(o);
    auto c = Control(camera);
    // On a thread of its own, because the session blocks while this thread waits for the camera
    // and then asks for the end.
    auto session = std::async(std::launch::async, [&] { return SessionOnce(*c); });
    // The second picture came only half: the session waits for the rest.
    ASSERT_TRUE(camera.waitFor(
        [&] {
            const std::vector<std::string> codes = camera.codes();
            // The second 0110 is the request for the picture that stalls, so from here on the
            // session is waiting inside it.
            return std::count(codes.begin(), codes.end(), "0110") >= 2;
        },
        kPatience));
    c->s().session->EndRun = kEndRunRequested;
    ASSERT_EQ(session.wait_for(kPatience), std::future_status::ready);
    // An end during a picture closes the connection, since the rest of that picture could still
    // arrive on it. The next test shows the other case, where the connection stays open.
    EXPECT_EQ(session.get(), kFetchEndRequested);
    EXPECT_LT(c->s().session->CameraSocket.GetSocketHandle(), 0);
}

TEST_F(ProprietarySessionTest, EndBetweenPicturesLeavesTheSessionForTheEndCode) {
    // Directly: the session returns -1 and keeps its connection.
    {
        ProprietaryCamera camera(Camera());
        auto c = Control(camera);
        // With kLongPause, twice kPatience, the session sits in its pause after the first picture.
        // The wait below is shorter, so it succeeds only if the end request cuts the pause short.
        auto session = std::async(std::launch::async, [&] { return SessionOnce(*c, kLongPause); });
        ASSERT_TRUE(camera.waitFor([&] { return camera.picturesSent() >= 1; }, kPatience));
        ASSERT_TRUE(PumpUntil([&] { return c->s().frames->drawnFrames() >= 1; }, kPatience));
        c->s().session->EndRun = kEndRunRequested;
        ASSERT_EQ(session.wait_for(kPatience), std::future_status::ready);
        EXPECT_EQ(session.get(), kFetchStop);
        // Still open, because the caller needs this connection to send the end code.
        EXPECT_GE(c->s().session->CameraSocket.GetSocketHandle(), 0);
    }
    // Through the thread: the loop sends the end code on that connection.
    {
        ProprietaryCamera camera(Camera());
        auto c = Control(camera, SessionWithPause(kLongPause));
        ASSERT_NE(c->server->Run(), 0);
        ASSERT_TRUE(PumpUntil([&] { return c->s().frames->drawnFrames() >= 1; }, kPatience));
        // Set directly instead of through Stop, so the loop itself has to notice the request and
        // finish the session.
        c->s().session->EndRun = kEndRunRequested;
        ASSERT_TRUE(PumpUntil([&] { return c->events->count(kEventThreadEnded) == 1; }, kPatience));
        ASSERT_TRUE(camera.waitFor(
            [&] {
                const auto codes = camera.codes();
                // The end code must be the last one received; a picture request after it would
                // fail.
                return !codes.empty() && codes.back() == "1111";
            },
            kPatience));
        EXPECT_EQ(c->s().session->Status.load(), 0);
    }
}

TEST_F(ProprietarySessionTest, StopEndsEveryWait) {
    struct Case {
        const char* name;
        ProprietaryCameraOptions options;
        std::chrono::milliseconds pause;
    };
    ProprietaryCameraOptions mid = Camera();
    // Pictures count from 0 here, so at least one is complete before the stall and the wait for a
    // drawn frame below can succeed.
    mid.stallInPicture = 2;
    ProprietaryCameraOptions beforeLength = Camera();
    beforeLength.stallBeforePicture = 1;
    const Case cases[] = {
        {"mid-picture", mid, 33ms},
        {"before a length", beforeLength, 33ms},
        {"between pictures", Camera(), kLongPause},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ProprietaryCamera camera(k.options);
        auto c = Control(camera, SessionWithPause(k.pause));
        // TimeOut is in seconds and the pause in milliseconds. Set to twice kPatience, it cannot
        // end the stalled read within the time allowed, so only the stop can.
        c->s().connection->TimeOut = static_cast<int32_t>(kLongPause.count() / 1000);
        ASSERT_NE(c->server->Run(), 0);
        ASSERT_TRUE(PumpUntil([&] { return c->s().frames->drawnFrames() >= 1; }, kPatience));
        EXPECT_TRUE(c->StopAndWaitForTheEnd(kPatience));
        // Unlike an end request between pictures, which leaves the socket to the loop, a finished
        // stop leaves it closed in each of the three cases.
        EXPECT_LT(c->s().session->CameraSocket.GetSocketHandle(), 0);
    }
}

}  // namespace
}  // namespace pv::imagecontrol
