// The motion mail as a host uses it: the kit's family-2 camera streams
// pictures that change from one to the next into an ImageServer whose
// motion test has the mail bit, and aiosmtpd on port 25 of a loopback
// address of the test's own (the control's mailer always speaks to port 25)
// receives what the control sends.
#include <gtest/gtest.h>

#include <QImage>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "dispatch_host.h"
#include "imagecontrol/control/image_server.h"
#include "live_support.h"
#include "picture_kit.h"
#include "smtp_server_peers.h"
#include "stream_camera.h"

namespace pv::imagecontrol {
namespace {

namespace fs = std::filesystem;
using dispatch::Variant;
using namespace std::chrono_literals;

// The event of a mail whose login (or sender, or message) the server refused.
constexpr int32_t kEventMailRefused = 53;

std::string ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class MotionMailTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The kit's pictures change hue from one to the next: motion
        // everywhere.
        pictures = testkit::PatternJpegs(10, 320, 240);
        ASSERT_EQ(pictures.size(), 10u) << "ffmpeg makes the test pictures";
    }

    void SetUp() override {
        mailServer = std::make_unique<testkit::AiosmtpdPeer>(
            testkit::AiosmtpdPeer::Options{"operator", "c0rrect", true, mailHost, 25});
        if (!mailServer->started()) {
            GTEST_SKIP() << "no SMTP server on " << mailHost << ":25 (port 25 needs root)";
        }
        live_test::App();
        testkit::StreamCameraOptions options;
        options.pictures = pictures;
        camera = std::make_unique<testkit::StreamCamera>(options);
        ControlSettings settings;
        settings.workerStopBound = 5000ms;
        server = std::make_unique<ImageServer>(settings);
        server->events().Advise(events);
        host = std::make_unique<testkit::DispatchHost>(*server);
        host->Put("RemoteHost", Variant::BStr("127.0.0.1"));
        host->Put("RemotePort", Variant::I4(camera->port()));
        host->Put("Protocol", Variant::I4(2));
        host->Put("DisplayDelay", Variant::I4(0));
        host->Call("SetEMailProperty",
                   {Variant::BStr(mailHost), Variant::BStr("desk@example.org"),
                    Variant::BStr("camera3@example.org"), Variant::BStr("Motion at Cam 3")});
        host->Put("EMailFileName", Variant::BStr(picturePath.string()));
        host->Put("SendMailID", Variant::BStr("operator"));
        host->Put("SendMailPWD", Variant::BStr("c0rrect"));
    }

    void TearDown() override {
        if (server) {
            host->Call("Stop");
            server.reset();
        }
    }

    // Runs the control against the camera with motion detection (beep off,
    // mail on) over the picture's top-left quarter.
    void RunWithMotionMail() {
        EXPECT_NE(host->Call("Run").toI4().value_or(0), 0);
        ASSERT_TRUE(WaitFor(kEventFirstConnection, 1, 10s));
        host->Call("SetMotionBlock", {Variant::I4(0), Variant::I4(0), Variant::I4(0),
                                      Variant::I4(160), Variant::I4(120)});
        host->Put("MotionBlockCount", Variant::I4(1));
        host->Put("MotionDetectMode", Variant::I4(4));
    }

    bool WaitFor(int32_t code, std::size_t count, std::chrono::milliseconds timeout) {
        return live_test::PumpUntil([&] { return events->count(code) >= count; }, timeout);
    }

    // Waits until the motion test has run on `count` more frames (each test
    // stamps the frame's tick).
    bool WaitForMotionTests(int count, std::chrono::milliseconds timeout) {
        const auto& tick = server->records().picture->LastFrameTick;
        uint32_t last = tick.load();
        int seen = 0;
        return live_test::PumpUntil(
            [&] {
                if (const uint32_t now = tick.load(); now != last) {
                    last = now;
                    ++seen;
                }
                return seen >= count;
            },
            timeout);
    }

    static std::vector<std::string> pictures;
    testkit::TempFolder dir;
    fs::path picturePath = dir.path() / "Cam 3.jpg";
    std::string mailHost = testkit::PrivateLoopbackAddress();
    std::unique_ptr<testkit::AiosmtpdPeer> mailServer;
    std::unique_ptr<testkit::StreamCamera> camera;
    std::shared_ptr<live_test::ImageEventLog> events = std::make_shared<live_test::ImageEventLog>();
    std::unique_ptr<ImageServer> server;
    std::unique_ptr<testkit::DispatchHost> host;
};
std::vector<std::string> MotionMailTest::pictures;

TEST_F(MotionMailTest, MotionMailsItsPictureOncePerIntervalAndReportsARefusedLogin) {
    host->Put("MailIntervalTime", Variant::I4(3600));
    RunWithMotionMail();
    ASSERT_TRUE(WaitFor(kEventMailSent, 1, 30s));
    EXPECT_EQ(events->count(kEventMailStarted), 1u);
    const auto mail = mailServer->waitForMail(1, 20s);
    ASSERT_TRUE(mail);
    EXPECT_EQ(mail->login, "operator");
    EXPECT_EQ(mail->header("Subject"), "Motion at Cam 3");
    EXPECT_EQ(mail->defects, std::vector<std::string>{});
    ASSERT_EQ(mail->parts.size(), 2u);
    EXPECT_EQ(mail->parts[1].fileName, "Cam 3.jpg");
    // The attachment is the motion picture the control wrote, byte for byte:
    // a JPEG of the camera's picture size.
    const std::string written = ReadFile(picturePath);
    ASSERT_FALSE(written.empty());
    EXPECT_TRUE(mail->parts[1].payload == written);
    const QImage attached = testkit::DecodeReference(mail->parts[1].payload);
    EXPECT_EQ(attached.size(), QSize(320, 240));
    EXPECT_EQ(server->records().mail->MailIdle.load(), 1);

    // Motion goes on, but inside the interval nothing more is sent.
    ASSERT_TRUE(WaitForMotionTests(5, 20s));
    EXPECT_EQ(events->count(kEventMailStarted), 1u);

    // Without an interval the next motion mails again; the server refuses
    // the login now, and the mail reports that with its own event.
    host->Put("SendMailPWD", Variant::BStr("wrong"));
    host->Put("MailIntervalTime", Variant::I4(0));
    ASSERT_TRUE(WaitFor(kEventMailRefused, 1, 30s));
    EXPECT_EQ(events->count(kEventMailSent), 1u);
    EXPECT_EQ(mailServer->authAttempts().at(1), "operator refused");
}

}  // namespace
}  // namespace pv::imagecontrol
