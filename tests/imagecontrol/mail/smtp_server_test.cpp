// The SMTP client against real SMTP servers that the tests start on
// loopback ports: aiosmtpd (checks the AUTH LOGIN credentials, stores and
// parses what it accepts) and postfix's smtp-sink with its fault options.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "imagecontrol/mail/mail_events.h"
#include "imagecontrol/mail/smtp_codes.h"
#include "picture_kit.h"
#include "smtp_fixture.h"
#include "smtp_server_peers.h"
#include "temp_folder.h"

namespace pv::mail {
namespace {

using namespace std::chrono_literals;
using pv::mail::test::MailInput;
using pv::mail::test::SendOnce;
using pv::testkit::AiosmtpdPeer;
using pv::testkit::ReceivedMail;
using pv::testkit::SmtpSinkPeer;

constexpr auto kMailWait = 20s;

// getline removes the line feed but leaves the carriage return, so a line ending in "\r\n" counts
// one more than its text. Against a limit of 998 that makes the check stricter by one. Empty text
// gives 0.
size_t LongestLine(const std::string& text) {
    size_t longest = 0;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        longest = std::max(longest, line.size());
    }
    return longest;
}

// Encodes one real JPEG for each test and stores it under a name with a space, which the client
// has to quote in the message.
class SmtpServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        picture_ = pv::testkit::EncodeJpeg(pv::testkit::MarkedPicture(320, 240, 0x3366cc));
        // Comparing an empty or tiny picture would prove little. A fatal failure in SetUp also
        // keeps the test body from running.
        ASSERT_GT(picture_.size(), 1000u);
        picturePath_ = (dir_ / "Front door.jpg").string();
        pv::testkit::WriteText(picturePath_, picture_);
    }
    // A mail with one To and one Bcc recipient, hence two transactions. The display name lets a
    // test tell the header text, which keeps it, from the envelope address, which does not.
    MailInput PictureMail() const {
        MailInput in;
        in.to = "Night Desk <desk@example.org>";
        in.bcc = "archive@example.org";
        in.from = "camera7@example.org";
        in.subject = "Motion at the front door";
        in.attachment = picturePath_;
        in.login = "operator";
        in.password = "c0rrect horse";
        return in;
    }
    pv::testkit::TempFolder dir_;
    std::string picture_;
    std::string picturePath_;
};

TEST_F(SmtpServerTest, AiosmtpdReceivesThePictureByteForByte) {
    AiosmtpdPeer server({"operator", "c0rrect horse", true});
    ASSERT_TRUE(server.started()) << "aiosmtpd (python3-aiosmtpd) did not start";
    SmtpMailer client;
    ASSERT_EQ(SendOnce(client, server.port(), PictureMail()), kSmtpOk);

    for (int n : {1, 2}) {  // the To recipient, then the Bcc recipient
        SCOPED_TRACE(n);
        const std::optional<ReceivedMail> mail = server.waitForMail(n, kMailWait);
        ASSERT_TRUE(mail);
        EXPECT_EQ(mail->login, "operator");
        EXPECT_EQ(mail->mailFrom, "camera7@example.org");
        // The envelope names a single recipient in each mail, while the To header checked below is
        // the same in both.
        EXPECT_EQ(mail->recipients,
                  std::vector<std::string>{n == 1 ? "desk@example.org" : "archive@example.org"});
        EXPECT_EQ(mail->header("From"), "camera7@example.org");
        EXPECT_EQ(mail->header("To"), "Night Desk <desk@example.org>");
        EXPECT_EQ(mail->header("Subject"), "Motion at the front door");
        EXPECT_EQ(mail->header("MIME-Version"), "1.0");
        EXPECT_TRUE(mail->header("Date"));
        EXPECT_FALSE(mail->header("Cc"));
        // This also holds for n == 2, the copy delivered to the Bcc address itself.
        EXPECT_FALSE(mail->header("Bcc"));
        // The streamed text is evaluated only when the check fails, so front() is not called on an
        // empty list.
        EXPECT_TRUE(mail->defects.empty()) << mail->defects.front();
        // The empty body still makes a text part of its own, which puts the picture at index 1.
        ASSERT_EQ(mail->parts.size(), 2u);
        EXPECT_EQ(mail->parts[0].contentType, "text/plain");
        EXPECT_EQ(mail->parts[0].payload, "");
        EXPECT_EQ(mail->parts[1].contentType, "application/octet-stream");
        EXPECT_EQ(mail->parts[1].fileName, "Front door.jpg");
        // Compared with == inside EXPECT_TRUE so that a mismatch does not print the whole binary
        // picture.
        EXPECT_TRUE(mail->parts[1].payload == picture_)
            << "the attachment differs from the picture";
        EXPECT_LE(LongestLine(mail->raw), 998u);
        EXPECT_EQ(mail->raw.find(dir_.path().string()), std::string::npos)
            << "the local path went into the message";
    }
    // Two transactions leave one entry: the credentials were checked once for the session, not
    // once for each recipient.
    EXPECT_EQ(server.authAttempts(), (std::vector<std::string>{"operator ok"}));
}

TEST_F(SmtpServerTest, AiosmtpdKeepsDotLinesOfAPlainBody) {
    AiosmtpdPeer server({"operator", "pw", false});
    ASSERT_TRUE(server.started());
    MailInput in;
    in.to = "desk@example.org";
    in.login = "operator";
    in.password = "pw";
    // The first line is a lone dot, which would end the message if it were sent unchanged. The
    // client puts a dot before it and the server takes that dot away again.
    in.body = ".\r\n..two dots\r\n.one dot\r\nplain\r\n";
    SmtpMailer client;
    ASSERT_EQ(SendOnce(client, server.port(), in), kSmtpOk);
    const std::optional<ReceivedMail> mail = server.waitForMail(1, kMailWait);
    ASSERT_TRUE(mail);
    // Without an attachment the body directly follows the header block. The expected text is the
    // input plus one empty line that the client adds at the end.
    const std::string body = mail->raw.substr(mail->raw.find("\r\n\r\n") + 4);
    EXPECT_EQ(body, ".\r\n..two dots\r\n.one dot\r\nplain\r\n\r\n");
}

TEST_F(SmtpServerTest, AiosmtpdRefusedLoginIsReportedAsSuch) {
    AiosmtpdPeer server({"operator", "c0rrect horse", true});
    ASSERT_TRUE(server.started());
    MailInput in = PictureMail();
    in.password = "wrong horse";
    in.replyTimeOutSeconds = 60;  // the refusal is answered, not waited out
    SmtpMailer client;
    const int result = SendOnce(client, server.port(), in);
    EXPECT_EQ(result, kMailRefused);
    EXPECT_EQ(MailResultEvent(result), 53);
    EXPECT_EQ(server.authAttempts(), (std::vector<std::string>{"operator refused"}));
    // Absence can be shown only by waiting, so the time is kept short. The refused login has
    // already ended the mail by then.
    EXPECT_FALSE(server.waitForMail(1, 500ms));
}

TEST_F(SmtpServerTest, SmtpSinkTakesTheMessage) {
    SmtpSinkPeer sink;
    ASSERT_TRUE(sink.started()) << "smtp-sink (postfix) did not start";
    SmtpMailer client;
    MailInput in = PictureMail();
    // Without the Bcc there is one transaction, which is why exactly one dump is expected below.
    in.bcc.clear();
    ASSERT_EQ(SendOnce(client, sink.port(), in), kSmtpOk);
    std::vector<std::string> dumps;
    // The dump may appear after the client has finished, so it is polled for up to 200 * 50 ms =
    // 10 seconds, ending with the first one found.
    for (int i = 0; i < 200 && dumps.empty(); ++i) {
        std::this_thread::sleep_for(50ms);
        dumps = sink.dumps();
    }
    ASSERT_EQ(dumps.size(), 1u);
    // smtp-sink adds this line from the RCPT command, so it shows the envelope address and not the
    // To header.
    EXPECT_NE(dumps[0].find("X-Rcpt-Args: <desk@example.org>"), std::string::npos) << dumps[0];
    EXPECT_NE(dumps[0].find("name=\"Front door.jpg\""), std::string::npos);
}

TEST_F(SmtpServerTest, SmtpSinkFaultsGiveTheirResults) {
    struct Case {
        std::vector<std::string> options;
        int result;
        int event;
    };
    // The drop at DATA gives kConnectionFailed here because the client is still waiting for the
    // reply to the command. The scripted peer drops after its 354, during the sending, and that
    // gives kSendFailed.
    const Case cases[] = {
        {{"-r", "RCPT"}, kRecipientRefused, 54},  // 4xx to RCPT
        {{"-f", "DATA"}, kDataRefused, 55},       // 5xx to DATA
        {{"-f", "."}, kMailRefused, 53},          // 5xx to the message
        {{"-q", "RCPT"}, kConnectionFailed, 42},  // connection dropped after RCPT
        {{"-q", "DATA"}, kConnectionFailed, 42},  // connection dropped after DATA
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options[0] + " " + c.options[1]);
        SmtpSinkPeer sink(c.options);
        ASSERT_TRUE(sink.started());
        SmtpMailer client;
        // The mail has two recipients, but the first fault ends it, so one result describes the
        // whole call.
        const int result = SendOnce(client, sink.port(), PictureMail());
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(MailResultEvent(result), c.event);
    }
}

}  // namespace
}  // namespace pv::mail
