// The firmware members called by DISPID as a host calls them: uploads to
// the kit camera's upload page on the firmware worker, Stop during an
// upload, the restart sequence after a form upload, and - inside a
// namespace of the test's own - the download-mode request of UDP port 62976
// and the TFTP write to the kit's receiver on port 69. No failure may be
// reported as success.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "discovery_camera.h"
#include "firmware_upload_page.h"
#include "http_server.h"
#include "imagecontrol/control/iimage_members.h"
#include "imagecontrol/control/image_server.h"
#include "loopback_listener.h"
#include "netns_pair.h"
#include "platform/window/window.h"
#include "temp_folder.h"
#include "test_support.h"
#include "tftp_receiver.h"

namespace pv::imagecontrol {
namespace {

using dispatch::E_INVALIDARG;
using dispatch::HRESULT;
using dispatch::S_OK;
using dispatch::Text;
using dispatch::Variant;
namespace id = dispid;
using namespace std::chrono_literals;

Variant FwText(const std::string& text) {
    return Variant::BStr(Text(text));
}

class FirmwareMembersTest : public foundation_test::MemberCallsTest {
protected:
    dispatch::IDispatch& MemberTarget() override { return *control; }
    void Target(int32_t family, int port) {
        Put(id::RemoteHost, FwText("127.0.0.1"));
        Put(id::RemotePort, Variant::I4(port));
        Put(id::Protocol, Variant::I4(family));
        Put(id::UserName, FwText("admin"));
        Put(id::Password, FwText("cookie-7"));
        Put(id::CGIAPNAME, FwText("/goform/upload"));
        Put(id::ConnTimeOut, Variant::I4(3));
        Put(id::TimeOut, Variant::I4(5));
    }
    std::string Firmware(const std::string& bytes) {
        folder.write("fw.bin", bytes);
        return (folder / "fw.bin").string();
    }
    int32_t ErrCode() { return Get(id::longErrCode).i4(); }
    int32_t EndRun() const { return control->records().session->EndRun.load(); }
    // The upload's outcome, once the worker has left it.
    int32_t AwaitOutcome(std::chrono::milliseconds bound = testkit::kPatience) {
        window::PumpUntil([&] { return ErrCode() != -1; }, bound);
        return ErrCode();
    }

    testkit::TempFolder folder;
    std::unique_ptr<ImageServer> control = std::make_unique<ImageServer>(ControlSettings{});
};

TEST_F(FirmwareMembersTest, UpdateFirmwareWithoutAFileStartsNothing) {
    Target(4, 1);
    EXPECT_EQ(Call(id::UpdateFirmware, {FwText((folder / "missing.bin").string())}).i4(), 0);
    EXPECT_EQ(ErrCode(), 1);
    EXPECT_EQ(EndRun(), 0) << "no upload runs";
    Put(id::longErrCode, Variant::I4(0));
    EXPECT_EQ(Call(id::UpdateFirmware, {Variant::BStr(Text::Null())}, E_INVALIDARG).i4(), 0);
    EXPECT_EQ(ErrCode(), 1);
    EXPECT_EQ(EndRun(), 0);
}

TEST_F(FirmwareMembersTest, OctetStreamUploadOnTheWorker) {
    testkit::HttpServer camera;
    testkit::FirmwareUploadPage page(camera, "/goform/upload", {"HTTP/1.0 200 OK\r\n\r\n"});
    Target(4, camera.port());
    const std::string bytes = testkit::KitFirmwareImage(5000);
    EXPECT_EQ(Call(id::UpdateFirmware, {FwText(Firmware(bytes))}).i4(), -1);
    EXPECT_EQ(AwaitOutcome(), 20);
    EXPECT_EQ(Get(id::UpdataP).r8(), 1.0);
    EXPECT_EQ(EndRun(), 1);
    ASSERT_EQ(page.uploads().size(), 1u);
    EXPECT_TRUE(page.uploads()[0].bodyMatchesLength);
    EXPECT_TRUE(page.uploads()[0].file == bytes);

    // A refusal keeps the reply's first 16 bytes.
    testkit::HttpServer refusing;
    testkit::FirmwareUploadPage refusal(refusing, "/goform/upload",
                                        {"HTTP/1.0 401 Unauthorized\r\n\r\n"});
    Put(id::RemotePort, Variant::I4(refusing.port()));
    EXPECT_EQ(Call(id::UpdateFirmware, {FwText(Firmware(bytes))}).i4(), -1);
    EXPECT_EQ(AwaitOutcome(), 26);
    EXPECT_EQ(Get(id::CGIALLValue).text().str(), "HTTP/1.0 401 Una");
}

TEST_F(FirmwareMembersTest, StopDuringAnUploadEndsItAsIncomplete) {
    // A camera that takes the connection and then no bytes: the upload
    // stalls once the socket buffers are full.
    testkit::LoopbackListener stalled("stalled camera");
    Target(4, stalled.port());
    const std::string bytes = testkit::KitFirmwareImage(32 * 1024 * 1024);
    EXPECT_EQ(Call(id::UpdateFirmware, {FwText(Firmware(bytes))}).i4(), -1);
    EXPECT_EQ(EndRun(), 5);
    ASSERT_TRUE(window::PumpUntil([&] { return Get(id::UpdataP).r8() > 0.0; }, testkit::kPatience));
    // One upload at a time: a second one is refused and leaves the first's
    // state alone.
    folder.write("other.bin", "other");
    EXPECT_EQ(Call(id::UpdateFirmware, {FwText((folder / "other.bin").string())}).i4(), 0);
    EXPECT_EQ(ErrCode(), -1);
    EXPECT_EQ(EndRun(), 5);
    Call(id::Stop, {});
    EXPECT_EQ(AwaitOutcome(), 26);
    EXPECT_EQ(EndRun(), 1);
    EXPECT_LT(Get(id::UpdataP).r8(), 1.0);
}

TEST_F(FirmwareMembersTest, AcceptedFormRestartsTheCamera) {
    testkit::HttpServer camera;
    testkit::FirmwareUploadPage page(camera, "/goform/upload", {"HTTP/1.0 302 Found\r\n\r\n"});
    Target(3, camera.port());
    const std::string bytes = testkit::KitFirmwareImage(3000);
    const std::string file = Firmware(bytes);
    EXPECT_EQ(Call(id::UpdateFirmware, {FwText(file)}).i4(), -1);
    // The camera's reply is read 35 s after the upload, and the restart
    // pauses 8 s more.
    ASSERT_TRUE(window::PumpUntil([&] { return camera.requests().size() == 4; }, 120s));
    EXPECT_EQ(AwaitOutcome(), 20);
    const auto uploads = page.uploads();
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_TRUE(uploads[0].bodyMatchesLength);
    EXPECT_TRUE(uploads[0].file == bytes);
    EXPECT_EQ(uploads[0].fileName, file);
    const auto requests = camera.requests();
    EXPECT_TRUE(requests[1].starts_with("GET /web/maintenance/mt_fw_upload.asp "));
    EXPECT_TRUE(requests[2].starts_with("POST /goform/CfgWriteFlashOK "));
    EXPECT_NE(requests[2].find("B3=Restart&f_CookieValue=cookie-7"), std::string::npos);
    EXPECT_TRUE(requests[3].starts_with("GET /web/login.asp "));
    // The restart's requests change nothing of the upload's outcome.
    window::PumpUntil([] { return false; }, 1500ms);
    EXPECT_EQ(ErrCode(), 20);
}

// ---- Family 0: download mode and TFTP, inside a namespace -----------------

class FirmwareFamilyZeroTest : public FirmwareMembersTest {
protected:
    void SetUp() override {
        pair_ = std::make_unique<testkit::NetnsPair>();
        inA_.emplace(pair_->nameA());
        testkit::DiscoveryCameraConfig config;
        config.netns = pair_->nameA();
        config.downloadStatus = 0x0203;
        camera_ = std::make_unique<testkit::DiscoveryCamera>(config);
        Target(0, 8481);
        Put(id::MACAddress, FwText("0.17.34.51.68.85"));
    }
    void TearDown() override {
        camera_.reset();
        control.reset();
        inA_.reset();
        pair_.reset();
    }

    std::unique_ptr<testkit::NetnsPair> pair_;
    std::optional<testkit::ScopedNetns> inA_;
    std::unique_ptr<testkit::DiscoveryCamera> camera_;
};

TEST_F(FirmwareFamilyZeroTest, RequestDownloadAnswersTheStatusWord) {
    EXPECT_EQ(Call(id::RequestDownload, {}).i4(), 0x0203);
    camera_->InjectFault(testkit::KitFault::WrongMac);
    EXPECT_EQ(Call(id::RequestDownload, {}).i4(), 0) << "a reply for another camera";
}

TEST_F(FirmwareFamilyZeroTest, TftpServerWritesTheFileToPort69) {
    testkit::TftpReceiverConfig config;
    config.netns = pair_->nameA();
    config.port = 69;
    testkit::TftpReceiver receiver(config);
    receiver.InjectFault(testkit::TftpFault::DuplicateAck, 3);
    const std::string bytes = testkit::KitFirmwareImage(64 * 1024 + 100);
    EXPECT_EQ(Call(id::TFTPServer, {FwText("127.0.0.1"), FwText(Firmware(bytes))}).i4(), -1);
    EXPECT_TRUE(receiver.complete());
    const std::vector<uint8_t> got = receiver.file();
    EXPECT_TRUE(std::string(got.begin(), got.end()) == bytes);

    Put(id::longErrCode, Variant::I4(0));
    EXPECT_EQ(
        Call(id::TFTPServer, {FwText("127.0.0.1"), FwText((folder / "none.bin").string())}).i4(),
        0);
    EXPECT_EQ(ErrCode(), 1);
    EXPECT_EQ(Call(id::TFTPServer, {Variant::BStr(Text::Null()), FwText("x")}, E_INVALIDARG).i4(),
              0);
}

}  // namespace
}  // namespace pv::imagecontrol
