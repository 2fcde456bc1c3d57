// How long a mail may hold its thread: every reply is awaited within the
// reply time-out as a whole (servers that never greet, fall silent after
// EHLO or trickle continuation lines without end), and an abort from
// another thread ends the mail in progress, and the mails asked for before
// it, at once with their failure events.
#include <gtest/gtest.h>

#include <future>

#include "imagecontrol/mail/mail_events.h"
#include "imagecontrol/mail/motion_mailer.h"
#include "imagecontrol/mail/smtp_codes.h"
#include "scripted_smtp_peer.h"
#include "smtp_fixture.h"
#include "temp_folder.h"
#include "waits.h"

namespace pv::mail {
namespace {

using namespace std::chrono_literals;
using pv::testkit::ScriptedSmtpPeer;
using pv::testkit::Silence;
using pv::testkit::Trickle;
using test::MailInput;

// The servers that keep a client waiting, and how each fails.
struct StallingServer {
    const char* name;
    std::function<void(ScriptedSmtpPeer&)> setUp;
    int result;  // of the client
    int event;   // of the mail thread
};

const StallingServer kStallingServers[] = {
    {"never greets", [](ScriptedSmtpPeer& p) { p.setGreeting({""}); }, kGreetingRefused, 48},
    {"silent after EHLO", [](ScriptedSmtpPeer& p) { p.script("EHLO", {Silence()}); }, kHelloRefused,
     43},
    {"greets with continuation lines without end",
     [](ScriptedSmtpPeer& p) { p.setGreeting(Trickle("220-wait\r\n", 300ms)); }, kGreetingRefused,
     48},
    {"answers EHLO with continuation lines without end",
     [](ScriptedSmtpPeer& p) { p.script("EHLO", {Trickle("250-wait\r\n", 300ms)}); }, kHelloRefused,
     43},
};

TEST(SmtpReplyBound, EveryReplyIsAwaitedWithinTheTimeOutAsAWhole) {
    for (const StallingServer& server : kStallingServers) {
        SCOPED_TRACE(server.name);
        ScriptedSmtpPeer peer;
        server.setUp(peer);
        MailInput in;
        in.replyTimeOutSeconds = 2;
        auto mail = std::async(std::launch::async, [&] {
            SmtpSender client;
            return test::SendOnce(client, peer.port(), in);
        });
        ASSERT_EQ(mail.wait_for(testkit::kPatience), std::future_status::ready)
            << "the reply was not bounded";
        EXPECT_EQ(mail.get(), server.result);
        EXPECT_TRUE(peer.messages().empty());
    }
}

// A client whose abort comes once it has greeted the server.
class AbortedAfterHello : public SmtpSender {
public:
    int IsAborted() override { return aborted ? 1 : SmtpSender::IsAborted(); }
    bool aborted = false;
};

TEST(SmtpReplyBound, AMailAbortedBeforeItsRecipientsIsNoMailSent) {
    ScriptedSmtpPeer peer;
    AbortedAfterHello client;
    client.SetPort(peer.port());
    ASSERT_EQ(client.SMTPConnect(ScriptedSmtpPeer::kHost, "localhost"), kSmtpOk);
    client.aborted = true;
    EXPECT_EQ(client.SendMail("a@x.org", "cam@x.org", "Motion", "", "", "", std::nullopt),
              kSendAborted);
    client.SMTPClose();
    for (const std::string& line : peer.lines()) {
        EXPECT_NE(line.substr(0, 4), "MAIL") << "nothing of the mail was sent";
    }
}

class MailAbortTest : public ::testing::Test {
protected:
    void SetUp() override { testkit::WriteText(picture_, "\xff\xd8 picture \xff\xd9"); }

    MailJob Job(std::vector<int>& events, std::mutex& lock) const {
        MailJob job;
        MailSettings s;
        s.host = ScriptedSmtpPeer::kHost;
        s.to = "desk@example.org";
        s.from = "camera@example.org";
        s.subject = "Motion";
        s.pictureFile = picture_;
        s.replyTimeOutSeconds = 600;  // only the abort can end the wait
        job.settings = [s] { return s; };
        job.post = [&events, &lock](int code) {
            const std::lock_guard guard(lock);
            events.push_back(code);
        };
        job.stopRequested = [] { return false; };
        return job;
    }

    testkit::TempFolder dir_;
    std::string picture_ = (dir_ / "Cam 1.jpg").string();
};

TEST_F(MailAbortTest, AnAbortEndsTheMailInProgressWithItsFailure) {
    for (const StallingServer& server : kStallingServers) {
        SCOPED_TRACE(server.name);
        ScriptedSmtpPeer peer;
        server.setUp(peer);
        MotionMailer mailer(peer.port());
        std::mutex lock;
        std::vector<int> events;
        MailJob job = Job(events, lock);
        job.abortsBefore = mailer.Aborts();
        auto mail = std::async(std::launch::async, [&] { return mailer.Run(job); });
        ASSERT_TRUE(testkit::WaitUntil([&] { return peer.connectionCount() == 1; }));
        // The mail waits for its reply; nothing else would end it.
        ASSERT_EQ(mail.wait_for(500ms), std::future_status::timeout);
        mailer.Abort();
        ASSERT_EQ(mail.wait_for(testkit::kPatience), std::future_status::ready)
            << "the abort did not end the mail";
        EXPECT_EQ(mail.get(), 0);
        const std::lock_guard guard(lock);
        EXPECT_EQ(events, (std::vector<int>{kMailEventMotion, server.event}));
    }
}

TEST_F(MailAbortTest, AnAbortEndsTheMailsWaitingForTheirTurnButNoLaterOne) {
    ScriptedSmtpPeer peer;
    peer.setGreeting({""});
    MotionMailer mailer(peer.port());
    std::mutex lock;
    std::vector<int> first, second, later;
    MailJob firstJob = Job(first, lock);
    MailJob secondJob = Job(second, lock);
    firstJob.abortsBefore = secondJob.abortsBefore = mailer.Aborts();
    auto a = std::async(std::launch::async, [&] { return mailer.Run(firstJob); });
    ASSERT_TRUE(testkit::WaitUntil([&] { return peer.connectionCount() == 1; }));
    auto b = std::async(std::launch::async, [&] { return mailer.Run(secondJob); });
    ASSERT_TRUE(testkit::WaitUntil([&] {
        const std::lock_guard guard(lock);
        return second.size() == 1;  // started, waiting for the mail lock
    }));
    mailer.Abort();
    ASSERT_EQ(a.wait_for(testkit::kPatience), std::future_status::ready);
    ASSERT_EQ(b.wait_for(testkit::kPatience), std::future_status::ready);
    EXPECT_EQ(peer.connectionCount(), 1) << "the waiting mail made no session";
    {
        const std::lock_guard guard(lock);
        // Ended in its greeting's wait (48), or just as its connect came
        // back (42).
        EXPECT_TRUE(first == (std::vector<int>{kMailEventMotion, 48}) ||
                    first == (std::vector<int>{kMailEventMotion, 42}))
            << first.back();
        EXPECT_EQ(second, (std::vector<int>{kMailEventMotion, MailResultEvent(kSendAborted)}));
    }

    // A mail asked for after the abort runs as usual.
    peer.setGreeting({"220 kit ESMTP\r\n"});
    MailJob laterJob = Job(later, lock);
    laterJob.abortsBefore = mailer.Aborts();
    EXPECT_EQ(mailer.Run(laterJob), -1);
    const std::lock_guard guard(lock);
    EXPECT_EQ(later, (std::vector<int>{kMailEventMotion, kMailEventSent}));
}

}  // namespace
}  // namespace pv::mail
