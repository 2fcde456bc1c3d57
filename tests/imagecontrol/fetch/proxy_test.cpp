// Families 1 and 2 through a real HTTP proxy (tinyproxy, started here on
// 127.0.0.1), which passes the camera's "HTTP/1.0 200 OK" stream through.
#include <gtest/gtest.h>

#include <algorithm>

#include "imagecontrol/fetch/http_fetchers.h"
#include "imagecontrol/frames/frame_pipeline.h"
#include "live_support.h"
#include "peer_process.h"
#include "picture_kit.h"
#include "stream_camera.h"
#include "tinyproxy_peer.h"

namespace pv::imagecontrol {
namespace {

using live_test::ControlOnPanel;
using live_test::PumpUntil;
using namespace std::chrono_literals;

// One proxy serves both passes, while each family gets a camera and a control of its own, so the
// event count and the request list start fresh.
TEST(ThroughTinyproxy, Families1And2ShowTheCamerasPictures) {
    ASSERT_TRUE(testkit::ProgramExists(testkit::TinyproxyPeer::kProgram))
        << "tinyproxy is a test peer (scripts/packages.txt)";
    live_test::App();
    const std::vector<std::string> pictures = testkit::PatternJpegs(3, 640, 480);
    ASSERT_EQ(pictures.size(), 3u);
    // Kept in the order of the pictures, so an index found among the references can be looked up
    // in the camera's list of sent pictures.
    std::vector<QImage> references;
    for (const std::string& p : pictures) {
        references.push_back(testkit::DecodeReference(p));
    }
    testkit::TinyproxyPeer proxy;
    ASSERT_TRUE(proxy.started());
    for (int32_t family : {kFamilyHttpJpeg, kFamilyHttpMjpeg}) {
        SCOPED_TRACE(family);
        testkit::StreamCameraOptions o;
        o.pictures = pictures;
        testkit::StreamCamera camera(o);
        ControlOnPanel c;
        const ControlRecords& s = c.s();
        s.connection->Protocol = family;
        // The camera's own port stays the remote one even here; the proxy's port goes in
        // separately below, and all of this is set before Run.
        s.connection->RemotePort = camera.port();
        s.connection->DisplayDelay = 0;
        s.connection->EnableProxy = -1;
        s.connection->LocalCamera = 0;
        s.connection->ProxyServerAddress.set("127.0.0.1");
        s.connection->ProxyPort = proxy.port();
        ASSERT_NE(c.server->Run(), 0);
        ASSERT_TRUE(PumpUntil([&] { return s.frames->drawnFrames() >= 3; }, 10s));
        EXPECT_EQ(c.events->count(kEventFirstConnection), 1u);
        // The closest match yields an index even for a wrong image, so the bound on the difference
        // below is what rejects a panel showing none of the pictures.
        const auto [index, difference] =
            testkit::ClosestPicture(c.Shown(), 0, 0, 320, 240, references);
        // Read after the panel was compared: the camera may still be sending, and an earlier list
        // could lack the picture just shown.
        const std::vector<int> sent = camera.sentPictures();
        EXPECT_NE(std::find(sent.begin(), sent.end(), index), sent.end());
        EXPECT_LT(difference, 12.0);
        // The proxy asked the camera for the family's page.
        ASSERT_FALSE(camera.requests().empty());
        const std::string request = camera.requests().front();
        EXPECT_NE(request.find(family == kFamilyHttpJpeg ? "/VIDEO.CGI" : "/mjpeg.cgi"),
                  std::string::npos)
            << request;
        // Looked for in what the camera received, so the header must have survived the way through
        // the proxy.
        EXPECT_NE(request.find("Authorization: Basic "), std::string::npos);
        c.server->Stop();
        EXPECT_TRUE(PumpUntil([&] { return s.session->Status.load() == 0; }, 1s));
    }
}

}  // namespace
}  // namespace pv::imagecontrol
