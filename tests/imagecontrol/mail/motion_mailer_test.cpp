// The mail thread's work: events in order, the subject as sent, failures
// reported with their events, one mail at a time, and the close from
// another thread.
#include "imagecontrol/mail/motion_mailer.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <future>
#include <mutex>

#include "imagecontrol/mail/mail_events.h"
#include "imagecontrol/mail/motion_mail_trigger.h"
#include "pv/base/base64.h"
#include "scripted_smtp_peer.h"
#include "smtp_server_peers.h"
#include "temp_folder.h"
#include "unanswering_peer.h"

namespace pv::mail {
namespace {

using namespace std::chrono_literals;
using pv::testkit::ScriptedSmtpPeer;
using pv::testkit::Silence;

// The events of mails, as the control's window would get them.
class EventLog {
public:
    // Called from the mail's thread while the test may wait in another; the mutex covers both the
    // list and the waiter's look at its size.
    void post(int code) {
        const std::lock_guard lock(mutex_);
        events_.push_back(code);
        changed_.notify_all();
    }
    // Returns a copy of what has arrived once there are at least count events or the bound has
    // passed. A mail that posts too few therefore ends in a failed comparison and not in a hang,
    // and surplus events show up as well.
    std::vector<int> waitFor(size_t count, std::chrono::milliseconds bound) {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, bound, [&] { return events_.size() >= count; });
        return events_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<int> events_;
};

class MotionMailerTest : public ::testing::Test {
protected:
    void SetUp() override { pv::testkit::WriteText(picturePath_, picture_); }

    MailSettings Settings() const {
        MailSettings s;
        s.host = "127.0.0.1";
        s.to = "desk@example.org";
        s.from = "camera@example.org";
        s.subject = "Motion";
        s.pictureFile = picturePath_;
        s.loginName = "operator";
        s.loginPassword = "pw";
        s.replyTimeOutSeconds = 5;
        return s;
    }
    // The settings are copied into the job, but the log and the flag are only referred to and have
    // to outlive the run. A null flag means that the caller does not ask about the session's
    // close.
    MailJob Job(const MailSettings& s, EventLog& log, bool* sessionClosed = nullptr) const {
        MailJob job;
        job.settings = [s] { return s; };
        job.post = [&log](int code) { log.post(code); };
        job.sessionClosed = [sessionClosed] {
            if (sessionClosed != nullptr) {
                *sessionClosed = true;
            }
        };
        job.stopRequested = [] { return false; };
        return job;
    }
    // Run does the mail on the calling thread, so time-outs within it pass before the wait for the
    // log begins.
    std::vector<int> RunOne(int port, const MailSettings& s) const {
        MotionMailer mailer(port);
        EventLog log;
        mailer.Run(Job(s, log));
        return log.waitFor(2, 1s);
    }

    pv::testkit::TempFolder dir_;
    std::string picture_ = std::string("\xff\xd8\xff\xe0 picture \0 bytes \xff\xd9", 22);
    // Built from dir_ and so declared after it, because members are initialised in the order of
    // their declaration.
    std::string picturePath_ = (dir_ / "Cam 1.jpg").string();
};

TEST_F(MotionMailerTest, SentMailReportsMotionThenSent) {
    pv::testkit::AiosmtpdPeer server({"operator", "pw", true});
    ASSERT_TRUE(server.started());
    struct Case {
        std::string subject;
        std::string sent;
    };
    // Plain ASCII text goes out as it is. A letter outside ASCII, or a tab, turns the whole
    // subject into one Base64 encoded word in UTF-8.
    const Case cases[] = {
        {"Motion at Cam 1", "Motion at Cam 1"},
        {"Bewegung an der T\xc3\xbcr",
         "=?UTF-8?B?" + pv::base::Base64Encode("Bewegung an der T\xc3\xbcr") + "?="},
        {"Motion\tCam 1", "=?UTF-8?B?TW90aW9uCUNhbSAx?="},
    };
    int n = 0;
    for (const Case& c : cases) {
        MailSettings s = Settings();
        s.subject = c.subject;
        EXPECT_EQ(RunOne(server.port(), s), (std::vector<int>{6, 19}));
        // One server collects the mails of all cases, so the n-th case waits for the n-th mail.
        const auto mail = server.waitForMail(++n, 20s);
        ASSERT_TRUE(mail);
        EXPECT_EQ(mail->header("Subject"), c.sent);
        // Part 0 is the body and part 1 the picture, which is named without its folder.
        ASSERT_EQ(mail->parts.size(), 2u);
        EXPECT_EQ(mail->parts[1].fileName, "Cam 1.jpg");
        EXPECT_EQ(mail->parts[1].payload, picture_);
    }
}

TEST_F(MotionMailerTest, FailuresReportTheirEvents) {
    pv::testkit::UnansweringPeer unanswering;
    struct Case {
        const char* name;
        std::function<void(MailSettings&)> change;
        int event;
        bool reachesData;
    };
    const Case cases[] = {
        {"picture missing", [&](MailSettings& s) { s.pictureFile = picturePath_ + ".gone"; }, 47,
         false},
        {"no picture named", [](MailSettings& s) { s.pictureFile.clear(); }, 47, false},
        {"host that does not resolve", [](MailSettings& s) { s.host = ""; }, 41, false},
        {"subject with a line break", [](MailSettings& s) { s.subject = "Motion\r\nBcc: x@y.org"; },
         45, false},
        {"sender with a line break", [](MailSettings& s) { s.from = "a@b.org\nRCPT TO:<x@y.org>"; },
         45, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedSmtpPeer peer;
        MailSettings s = Settings();
        // Each case spoils one setting of a mail that is otherwise complete, so the second event
        // can be put down to that setting.
        c.change(s);
        EXPECT_EQ(RunOne(peer.port(), s), (std::vector<int>{6, c.event}));
        EXPECT_TRUE(peer.messages().empty());
        for (const std::string& line : peer.lines()) {
            EXPECT_NE(line.substr(0, 4), "MAIL") << "a command after the refusal";
        }
    }
    // A server that never answers the connect: 42 after the connect time-out.
    MailSettings s = Settings();
    s.connectTimeOutSeconds = 1;
    EXPECT_EQ(RunOne(unanswering.port(), s), (std::vector<int>{6, 42}));
}

TEST_F(MotionMailerTest, CloseFromAnotherThreadEndsTheMailWithItsFailure) {
    ScriptedSmtpPeer peer;
    peer.script("RCPT", {Silence()});
    MotionMailer mailer(peer.port());
    MailSettings s = Settings();
    // With 300 s allowed for a reply and only 20 s of patience below, nothing but Abort can end
    // the wait for the RCPT answer in time.
    s.replyTimeOutSeconds = 300;
    EventLog log;
    bool sessionClosed = false;
    auto mail =
        std::async(std::launch::async, [&] { return mailer.Run(Job(s, log, &sessionClosed)); });
    // Waits until the mail is held up at RCPT, so that the abort meets an open session.
    ASSERT_TRUE(peer.waitForLine("RCPT", 20s));
    mailer.Abort();
    ASSERT_EQ(mail.wait_for(20s), std::future_status::ready);
    EXPECT_EQ(mail.get(), 0);
    EXPECT_EQ(log.waitFor(2, 1s), (std::vector<int>{6, 42}));
    // The flag is a plain bool without a lock; it is read only after get() has waited for the mail
    // to finish.
    EXPECT_TRUE(sessionClosed);
}

TEST_F(MotionMailerTest, ASecondMailWaitsForTheFirst) {
    ScriptedSmtpPeer peer;
    peer.script("RCPT", {Silence(), {"250 OK\r\n"}});  // the first mail's RCPT is never answered
    MotionMailer mailer(peer.port());
    MailSettings slow = Settings();
    // Three seconds leave time to see the second mail held back, after which the time-out ends the
    // first and frees the lock.
    slow.replyTimeOutSeconds = 3;
    // The logs come before the futures: a future from std::async waits for its thread when
    // destroyed, so the logs still exist for the mails if an ASSERT leaves the test early.
    EventLog first;
    EventLog second;
    auto a = std::async(std::launch::async, [&] { return mailer.Run(Job(slow, first)); });
    // Makes sure that the first mail has the lock and meets the silent RCPT before the second one
    // starts.
    ASSERT_TRUE(peer.waitForLine("RCPT", 20s));
    auto b = std::async(std::launch::async, [&] { return mailer.Run(Job(Settings(), second)); });
    EXPECT_EQ(second.waitFor(1, 5s), std::vector<int>{6});  // started, waiting for the lock
    EXPECT_EQ(peer.connectionCount(), 1) << "the second mail did not wait";
    EXPECT_EQ(a.get(), 0);
    EXPECT_EQ(b.get(), -1);
    EXPECT_EQ(first.waitFor(2, 1s), (std::vector<int>{6, 54}));  // RCPT unanswered
    EXPECT_EQ(second.waitFor(2, 1s), (std::vector<int>{6, 19}));
    EXPECT_EQ(peer.connectionCount(), 2);
    EXPECT_EQ(peer.messages().size(), 1u);
}

TEST_F(MotionMailerTest, StoppingControlStartsNoSession) {
    ScriptedSmtpPeer peer;
    MotionMailer mailer(peer.port());
    EventLog log;
    MailJob job = Job(Settings(), log);
    job.stopRequested = [] { return true; };
    EXPECT_EQ(mailer.Run(job), 0);
    // Asks for two events though one is expected, so that the full 200 ms pass and a late second
    // one would be seen.
    EXPECT_EQ(log.waitFor(2, 200ms), std::vector<int>{6});
    EXPECT_EQ(peer.connectionCount(), 0);
}

TEST(MotionMailTrigger, IntervalCountsFromTheLastTrigger) {
    struct Case {
        bool idle;
        int64_t last;
        int32_t interval;
        int64_t now;
        bool due;
    };
    // The interval's end is included: with last 1000 and interval 60, 1059 is 59 s on and too
    // early, while 1060 is due. A mail in progress refuses even with interval 0.
    const Case cases[] = {
        {true, 0, 60, 1000, true},      // none yet
        {false, 0, 0, 1000, false},     // a mail in progress
        {true, 1000, 0, 1000, true},    // interval 0: every positive test
        {true, 1000, 60, 1059, false},  // 59 s after
        {true, 1000, 60, 1060, true},   // 60 s after
        {true, 1000, 1, 1001, true},   {true, 1000, 1, 1000, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MotionMailDue(c.idle, c.last, c.interval, c.now), c.due)
            << c.last << " " << c.interval << " " << c.now;
    }
}

}  // namespace
}  // namespace pv::mail
