// The control's mail against servers that keep it waiting, on port 25 of a
// loopback address of the test's own: every reply is awaited within the
// control's TimeOut, and Stop, CloseSMTP and the control's end each end a
// mail in progress at once, the first two with its failure event.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "imagecontrol/control/iimage_members.h"
#include "imagecontrol/control/image_server.h"
#include "scripted_smtp_peer.h"
#include "smtp_server_peers.h"
#include "temp_folder.h"
#include "test_support.h"

namespace pv::imagecontrol {
namespace {

using namespace std::chrono_literals;
using dispatch::Text;
using dispatch::Variant;
using foundation_test::PumpUntilImageEvents;
using foundation_test::RecordingSink;
using testkit::ScriptedSmtpPeer;
namespace id = dispid;

constexpr int32_t kMailStarted = 16, kMotion = 6, kGreetingMissing = 48, kHelloMissing = 43;

class MailBoundsTest : public foundation_test::MemberCallsTest {
protected:
    void SetUp() override {
        const std::string host = testkit::PrivateLoopbackAddress();
        try {
            peer = std::make_unique<ScriptedSmtpPeer>(host, 25);
        } catch (const std::exception& e) {
            GTEST_SKIP() << "no SMTP server on " << host
                         << ":25 (port 25 needs root): " << e.what();
        }
        testkit::WriteText(picture, "\xff\xd8 picture \xff\xd9");
        ControlSettings settings;
        // Far beyond the test's patience: only the mail's own end lets the
        // control go in time.
        settings.workerStopBound = 600s;
        server = std::make_unique<ImageServer>(settings);
        server->events().Advise(sink);
        Call(id::SetEMailProperty,
             {Str(host), Str("desk@example.org"), Str("camera@example.org"), Str("Motion")});
        Put(id::EMailFileName, Str(picture));
    }
    dispatch::IDispatch& MemberTarget() override { return *server; }
    static Variant Str(const std::string& text) { return Variant::BStr(Text(text)); }

    // A mail asked for by the host, waiting for the server when this returns.
    void SendAndWaitForTheServer() {
        EXPECT_EQ(Call(id::SendEmail, {}).i4(), -1);
        ASSERT_TRUE(PumpUntilImageEvents(*sink, 2));
        ASSERT_TRUE(testkit::WaitUntil([&] { return peer->connectionCount() == 1; }));
        // It goes on waiting: nothing but the end asked for ends it.
        EXPECT_FALSE(PumpUntilImageEvents(*sink, 3, 500ms));
    }
    std::vector<int32_t> MailEvents() {
        EXPECT_TRUE(PumpUntilImageEvents(*sink, 3)) << "the mail did not end";
        std::vector<int32_t> events = sink->imageEvents();
        // The starter's 16 and the thread's 6 come from two threads.
        std::sort(events.begin(), events.begin() + std::min<std::size_t>(2, events.size()));
        return events;
    }

    std::unique_ptr<ScriptedSmtpPeer> peer;
    testkit::TempFolder dir;
    std::string picture = (dir / "Cam 1.jpg").string();
    std::shared_ptr<RecordingSink> sink = std::make_shared<RecordingSink>();
    std::unique_ptr<ImageServer> server;
};

TEST_F(MailBoundsTest, EveryReplyIsAwaitedWithinTheControlsTimeOut) {
    const struct {
        const char* name;
        std::function<void(ScriptedSmtpPeer&)> setUp;
        int32_t event;
    } cases[] = {
        {"never greets", [](ScriptedSmtpPeer& p) { p.setGreeting({""}); }, kGreetingMissing},
        {"silent after EHLO", [](ScriptedSmtpPeer& p) { p.script("EHLO", {testkit::Silence()}); },
         kHelloMissing},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sink->events.clear();
        c.setUp(*peer);
        Put(id::TimeOut, Variant::I4(2));
        EXPECT_EQ(Call(id::SendEmail, {}).i4(), -1);
        EXPECT_EQ(MailEvents(), (std::vector<int32_t>{kMotion, kMailStarted, c.event}));
        ASSERT_TRUE(testkit::WaitUntil([&] { return server->records().mail->MailBusy == 0; }));
        peer->setGreeting({"220 kit ESMTP\r\n"});
        peer->script("EHLO", {{"250 kit\r\n"}});
    }
}

TEST_F(MailBoundsTest, StopAndCloseSmtpEndAMailInProgressWithItsFailure) {
    peer->script("EHLO", {testkit::Silence()});
    Put(id::TimeOut, Variant::I4(600));
    // CloseSMTP first: after Stop, SendEmail starts nothing until Run.
    for (const auto member : {id::CloseSMTP, id::Stop}) {
        SCOPED_TRACE(member == id::Stop ? "Stop" : "CloseSMTP");
        sink->events.clear();
        const int before = peer->connectionCount();
        EXPECT_EQ(Call(id::SendEmail, {}).i4(), -1);
        ASSERT_TRUE(PumpUntilImageEvents(*sink, 2));
        ASSERT_TRUE(testkit::WaitUntil([&] { return peer->connectionCount() == before + 1; }));
        EXPECT_FALSE(PumpUntilImageEvents(*sink, 3, 500ms)) << "the mail waits for its reply";
        Call(member, {});
        EXPECT_EQ(MailEvents(), (std::vector<int32_t>{kMotion, kMailStarted, kHelloMissing}));
        EXPECT_TRUE(testkit::WaitUntil([&] { return server->records().mail->MailBusy == 0; }));
    }
}

TEST_F(MailBoundsTest, TheControlsEndEndsAMailInProgress) {
    peer->setGreeting({""});
    Put(id::TimeOut, Variant::I4(600));
    SendAndWaitForTheServer();
    // The control may wait 600 s for its workers: far longer than this
    // generous bound, which only a mail that ends at once keeps.
    const auto start = std::chrono::steady_clock::now();
    server.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, testkit::kPatience)
        << "the mail held the control's end";
}

}  // namespace
}  // namespace pv::imagecontrol
