// The firmware upload through tinyproxy, the Debian HTTP proxy, to the kit
// camera's upload page: the proxy must carry the whole file.
#include <gtest/gtest.h>

#include "camera_fixture.h"
#include "firmware_upload_page.h"
#include "imagecontrol/http/firmware_upload.h"
#include "peer_process.h"
#include "temp_folder.h"
#include "tinyproxy_peer.h"

namespace pv::http {
namespace {

using namespace std::chrono_literals;

// Both upload forms run through one proxy to one page. At 1024 bytes a step, 70000 bytes make 68
// full blocks and a last one of 368, so the file has to cross the proxy in many pieces.
TEST(FirmwareUploadPeer, BothFormsThroughTheProxy) {
    if (!testkit::ProgramExists(testkit::TinyproxyPeer::kProgram)) {
        GTEST_FAIL() << "tinyproxy is a test peer (scripts/packages.txt)";
    }
    testkit::TinyproxyPeer proxy;
    ASSERT_TRUE(proxy.started());
    test::CameraFixture f;
    f.settings.enableProxy = -1;
    f.settings.localCamera = 0;
    f.settings.proxyServerAddress = "127.0.0.1";
    f.settings.proxyPort = proxy.port();
    f.settings.timeOut = 5;
    // One 302 reply can serve both forms: Multipart takes 302 but not 200 as acceptance, and
    // OctetStream takes either.
    testkit::FirmwareUploadPage page(f.camera, "/fw/upload", {"HTTP/1.0 302 Found\r\n\r\n"});
    testkit::TempFolder folder;
    const std::string bytes = testkit::KitFirmwareImage(70000);
    folder.write("fw.bin", bytes);

    for (const UploadForm form : {UploadForm::OctetStream, UploadForm::Multipart}) {
        UploadJob job;
        job.form = form;
        job.path = "fw/upload";
        job.file = folder / "fw.bin";
        job.fileName = "fw.bin";
        job.password = "pw";
        job.boundarySeconds = 5;
        UploadHooks hooks;
        hooks.pause = [](std::chrono::milliseconds) { return true; };
        net::SocketClient socket;
        const UploadResult r =
            RunFirmwareUpload(f.settings, job, UploadWaits{0ms, 10s, 0ms, 0ms}, hooks, socket);
        EXPECT_EQ(r.verdict.code, kUploadAccepted);
        EXPECT_EQ(r.bytesSent, 70000);
    }
    const auto uploads = page.uploads();
    ASSERT_EQ(uploads.size(), 2u);
    for (const auto& u : uploads) {
        // The camera sees the bare path, with the slash that the job's path lacks, because the
        // proxy turns the absolute form into it.
        EXPECT_TRUE(u.header.starts_with("POST /fw/upload HTTP/1.0\r\n")) << u.header;
        EXPECT_NE(u.header.find("tinyproxy"), std::string::npos) << "through the proxy";
        // Compared as a bool, so that a mismatch does not print two 70000-byte images.
        EXPECT_TRUE(u.file == bytes);
    }
}

}  // namespace
}  // namespace pv::http
