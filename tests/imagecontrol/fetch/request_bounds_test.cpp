// What ends an HTTP camera's session that could otherwise hold the control
// for good, with the cameras' own waits: a picture header that trickles in
// byte by byte is bounded as a whole (event 21 and a new connection, for
// families 1, 2 and 50 alike), and an account that would add header lines is
// refused once with the login event, without a request or a reconnect.
#include <gtest/gtest.h>

#include "imagecontrol/fetch/camera_family.h"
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

class RequestBoundsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        live_test::App();
        pictures = testkit::PatternJpegs(2, 320, 240);
        ASSERT_EQ(pictures.size(), 2u) << "ffmpeg makes the test pictures";
    }
    static StreamCameraOptions Camera(int32_t family) {
        StreamCameraOptions o;
        o.dialect = family == kFamilyGoform       ? StreamDialect::kGoform
                    : family == kFamilyPeerServer ? StreamDialect::kPeer
                                                  : StreamDialect::kCgi;
        o.pictures = pictures;
        return o;
    }
    static inline std::vector<std::string> pictures;
};

TEST_F(RequestBoundsTest, AHeaderThatTricklesInIsBoundedAsAWhole) {
    // One byte a second: every single wait is kept, the header's never.
    const struct {
        int32_t family;
        int header;  // of the picture numbered so on its connection
    } cases[] = {
        {kFamilyHttpJpeg, 1},
        {kFamilyHttpMjpeg, 1},
        {kFamilyPeerServer, 1},
        {kFamilyPeerServer, 0},  // the first reply
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(std::to_string(k.family) + ", header of picture " + std::to_string(k.header));
        StreamCameraOptions o = Camera(k.family);
        o.trickleHeaderOf = k.header;
        o.tricklePause = 1s;
        StreamCamera camera(o);
        ControlOnPanel c;
        c.Aim(k.family, camera.port());
        c.server->Run();
        EXPECT_TRUE(PumpUntil([&] { return c.events->count(kEventNoFirstImage) >= 1; }, kPatience))
            << "no event 21";
        EXPECT_TRUE(PumpUntil([&] { return camera.connectionCount() >= 2; }, kPatience))
            << "no new connection";
        EXPECT_TRUE(c.StopAndWaitForTheEnd(kPatience));
    }
}

TEST_F(RequestBoundsTest, AnAccountWithALineBreakIsRefusedOnceWithoutARequest) {
    const struct {
        int32_t family;
        const char* user;
        const char* serial;  // DeviceSerialNo: family 4's authorization value
    } cases[] = {
        {kFamilyHttpJpeg, "admin\r\nX-Extra: 1", ""},
        {kFamilyHttpMjpeg, "admin\n", ""},
        {kFamilyPeerServer, "ad\rmin", ""},
        {kFamilyGoform, "admin\r\n", ""},
        {kFamilyGoform, "admin", "YWRtaW46c2VjcmV0\r\nX-Extra: 1"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(std::to_string(k.family) + ": " + k.user + " / " + k.serial);
        StreamCamera camera(Camera(k.family));
        ControlOnPanel c;
        c.Aim(k.family, camera.port(), k.user);
        c.s().cgi->authorization()->set(k.serial);
        c.server->Run();
        ASSERT_TRUE(PumpUntil([&] { return c.events->count(kEventThreadEnded) >= 1; }, kPatience))
            << "the thread did not end";
        EXPECT_TRUE(PumpUntil([&] { return c.s().session->Status.load() == 0; }, kPatience));
        // Given time, no reconnect follows and nothing else is reported.
        PumpUntil([] { return false; }, 1500ms);
        EXPECT_EQ(c.events->codes, (std::vector<int32_t>{kEventThreadStarted, kEventLoginRefused,
                                                         kEventThreadEnded}));
        EXPECT_EQ(camera.connectionCount(), 0) << "nothing is sent for such an account";
        EXPECT_TRUE(camera.requests().empty());
    }
}

}  // namespace
}  // namespace pv::imagecontrol
