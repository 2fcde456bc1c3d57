// Every way an SMTP server answers, or fails to, against a scripted peer:
// the client's result and the event the mail thread reports it with.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <functional>

#include "imagecontrol/mail/mail_events.h"
#include "imagecontrol/mail/smtp_codes.h"
#include "scripted_smtp_peer.h"
#include "smtp_fixture.h"
#include "temp_folder.h"

namespace pv::mail {
namespace {

using pv::mail::test::MailInput;
using pv::mail::test::SendOnce;
using pv::testkit::DropConnection;
using pv::testkit::ScriptedSmtpPeer;
using pv::testkit::Silence;
using pv::testkit::SmtpReply;

// An SMTP client that asks to stop after the first block of message data.
class AbortingSender : public SmtpSender {
public:
    // Zero is the answer that stops the data. Both arguments are ignored, so the very first call
    // ends the sending, however much is left.
    int OnSendProgress(int64_t, int64_t) override { return 0; }
};

// One row of the reply table. script prepares the peer and input changes a default mail, both
// before the client connects; result is what SendOnce must return.
struct Case {
    const char* name;
    std::function<void(ScriptedSmtpPeer&)> script;
    std::function<void(MailInput&)> input;
    int result;
    int event;  // the event of the result; 19 for a sent mail
};

// Gives each test its own folder with two attachments, written before the test body runs and kept
// as long as the fixture object.
class ReplyTable : public ::testing::Test {
protected:
    void SetUp() override {
        pv::testkit::WriteText(dir_ / "cam.jpg", std::string(5000, '\x7f'));
        // The size matters for the row that loses the connection after the 354. A small message
        // could fit into the socket buffers and be sent without an error, and the loss would show
        // only when the reply is read.
        pv::testkit::WriteText(dir_ / "big.jpg", std::string(400000, '\x01'));
    }
    std::string Picture() const { return (dir_ / "cam.jpg").string(); }
    pv::testkit::TempFolder dir_;
};

// Rows without a script or an input change use these empty functions, because calling an empty
// std::function would throw.
const auto kNone = [](ScriptedSmtpPeer&) {};
const auto kAsIs = [](MailInput&) {};

TEST_F(ReplyTable, EveryReplyGivesItsResultAndEvent) {
    const std::string picture = Picture();
    const std::string bigPicture = (dir_ / "big.jpg").string();
    // The table is local to the test because one row captures bigPicture by reference.
    const Case cases[] = {
        {"a willing server", kNone, kAsIs, kSmtpOk, kMailEventSent},
        {"greeting 421", [](ScriptedSmtpPeer& p) { p.setGreeting({"421 4.3.2 busy\r\n"}); }, kAsIs,
         kGreetingRefused, 48},
        {"no greeting in time", [](ScriptedSmtpPeer& p) { p.setGreeting(Silence()); },
         [](MailInput& in) { in.replyTimeOutSeconds = 1; }, kGreetingRefused, 48},
        {"no reply to EHLO", [](ScriptedSmtpPeer& p) { p.script("EHLO", {Silence()}); },
         [](MailInput& in) { in.replyTimeOutSeconds = 1; }, kHelloRefused, 43},
        {"EHLO and HELO refused",
         [](ScriptedSmtpPeer& p) {
             // A refused EHLO merely leads to HELO, so both must be refused before the client
             // gives up with kHelloRefused.
             p.script("EHLO", {{"500 5.5.1 no\r\n"}});
             p.script("HELO", {{"501 5.5.4 no\r\n"}});
         },
         kAsIs, kHelloRefused, 43},
        {"EHLO refused on two lines, HELO taken",
         [](ScriptedSmtpPeer& p) { p.script("EHLO", {{"500-no\r\n500 really not\r\n"}}); }, kAsIs,
         kSmtpOk, kMailEventSent},
        {"login refused",
         [](ScriptedSmtpPeer& p) {
             // The refusal comes after both credential lines. Unlike a 502 to AUTH itself, it ends
             // the mail, with the same result as a refused MAIL FROM.
             p.script("AUTH", {{"334 VXNlcm5hbWU6\r\n",
                                false,
                                {"334 UGFzc3dvcmQ6\r\n", "535 5.7.8 bad credentials\r\n"}}});
         },
         kAsIs, kMailRefused, 53},
        {"login taken",
         [](ScriptedSmtpPeer& p) {
             p.script("AUTH", {{"334 VXNlcm5hbWU6\r\n",
                                false,
                                {"334 UGFzc3dvcmQ6\r\n", "235 2.7.0 welcome\r\n"}}});
         },
         kAsIs, kSmtpOk, kMailEventSent},
        {"MAIL FROM refused", [](ScriptedSmtpPeer& p) { p.script("MAIL", {{"550 5.7.1 no\r\n"}}); },
         kAsIs, kMailRefused, 53},
        {"RCPT TO refused for now",
         [](ScriptedSmtpPeer& p) { p.script("RCPT", {{"450 4.2.0 later\r\n"}}); }, kAsIs,
         kRecipientRefused, 54},
        {"DATA refused", [](ScriptedSmtpPeer& p) { p.script("DATA", {{"554 5.5.1 no\r\n"}}); },
         kAsIs, kDataRefused, 55},
        {"message refused after the dot",
         [](ScriptedSmtpPeer& p) { p.script(".", {{"552 5.3.4 too big\r\n"}}); }, kAsIs,
         kMailRefused, 53},
        {"connection dropped after RCPT",
         [](ScriptedSmtpPeer& p) { p.script("RCPT", {DropConnection()}); }, kAsIs,
         kConnectionFailed, 42},
        {"connection dropped after DATA's 354",
         [](ScriptedSmtpPeer& p) {
             // The true makes the peer drop the connection once its 354 is out. The client is then
             // busy sending, so the result is kSendFailed and not the kConnectionFailed of a drop
             // while it waits for a reply.
             p.script("DATA", {{"354 go\r\n", true}});
         },
         [&](MailInput& in) { in.attachment = bigPicture; }, kSendFailed, 57},
        {"server name that does not resolve", kNone, [](MailInput& in) { in.server = ""; },
         kServerNotFound, 41},
        {"recipient of two characters", kNone, [](MailInput& in) { in.to = "ab"; }, kServerNotFound,
         41},
        {"no recipient argument", kNone, [](MailInput& in) { in.to.reset(); }, kArgumentMissing,
         50},
        {"body too long", kNone, [](MailInput& in) { in.body = std::string(32768, 'b'); },
         kBodyRefused, 46},
        {"attachment missing", kNone, [](MailInput& in) { in.attachment = "/nonexistent/x.jpg"; },
         kAttachmentRefused, 47},
        {"attachment path empty", kNone, [](MailInput& in) { in.attachment = ""; },
         kAttachmentRefused, 47},
        {"sender with a line break", kNone,
         [](MailInput& in) { in.from = "cam@x.org>\r\nRCPT TO:<other@y.org"; }, kHeaderFieldRefused,
         45},
        {"subject with a line break", kNone,
         [](MailInput& in) { in.subject = "Motion\r\nBcc: other@y.org"; }, kHeaderFieldRefused, 45},
        {"sender of 1000 characters", kNone,
         [](MailInput& in) { in.from = std::string(1000, 'f'); }, kTextTooLong, 52},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new peer for each row, so no scripted reply or recorded line carries over to the next
        // one.
        ScriptedSmtpPeer peer;
        c.script(peer);
        MailInput in;
        // Set before the row's input runs, so that a row can replace it with the big, the missing
        // or the empty path.
        in.attachment = picture;
        c.input(in);
        SmtpMailer client;
        const int result = SendOnce(client, peer.port(), in);
        EXPECT_EQ(result, c.result);
        // MailResultEvent is asked for failures alone; a sent mail has its event named directly.
        EXPECT_EQ(result == kSmtpOk ? kMailEventSent : MailResultEvent(result), c.event);
    }
}

TEST_F(ReplyTable, EncodedMessageWithoutATemporaryFileReports81) {
    pv::testkit::TempFolder dir;
    const char* old = std::getenv("TMPDIR");
    // Copied because the setenv below may invalidate the text that getenv returned. Afterwards the
    // old pointer serves just to tell a set variable from an unset one.
    const std::string saved = old != nullptr ? old : "";
    ::setenv("TMPDIR", (dir / "missing").c_str(), 1);
    ScriptedSmtpPeer peer;
    MailInput in;
    // The picture itself stays readable in the fixture's folder. What fails is creating a file in
    // "missing", which does not exist, so the result is 81 and not kAttachmentRefused.
    in.attachment = Picture();
    SmtpMailer client;
    const int result = SendOnce(client, peer.port(), in);
    // Restored before the checks, so later tests get the former environment whatever the outcome
    // here.
    old != nullptr ? ::setenv("TMPDIR", saved.c_str(), 1) : ::unsetenv("TMPDIR");
    EXPECT_EQ(result, 81);
    EXPECT_EQ(MailResultEvent(result), 51);
}

TEST_F(ReplyTable, ProgressHookCanAbortTheData) {
    ScriptedSmtpPeer peer;
    MailInput in;
    in.attachment = Picture();
    AbortingSender client;
    const int result = SendOnce(client, peer.port(), in);
    EXPECT_EQ(result, kSendAborted);
    EXPECT_EQ(MailResultEvent(result), 56);
    // The peer must not have a complete message: an aborted mail may not be ended as if it were
    // whole.
    EXPECT_TRUE(peer.messages().empty());
}

}  // namespace
}  // namespace pv::mail
