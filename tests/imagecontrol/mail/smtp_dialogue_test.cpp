// What the SMTP client says, line by line, to a scripted peer: reply
// reading, recipients and their transactions, the header block, body lines,
// and the safety of the dialogue (no injected lines, no credentials in the
// debug output, a close from another thread).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <future>
#include <thread>

#include "imagecontrol/mail/smtp_codes.h"
#include "scripted_smtp_peer.h"
#include "smtp_fixture.h"
#include "temp_folder.h"
#include "waits.h"

namespace pv::mail {
namespace {

using namespace std::chrono_literals;
using pv::mail::test::MailInput;
using pv::mail::test::SendOnce;
using pv::testkit::ScriptedSmtpPeer;
using pv::testkit::Silence;
using pv::testkit::SmtpReply;

// Builds the script entry for one accepted AUTH: the first 334 answers the command itself, and the
// two nested replies answer the two credential lines that follow. The outcome is therefore sent
// only after the password line, so passing a 535 here refuses the login at its last step.
SmtpReply LoginOffer(const char* outcome = "235 2.7.0 welcome\r\n") {
    return {"334 VXNlcm5hbWU6\r\n", false, {"334 UGFzc3dvcmQ6\r\n", outcome}};
}

// Keeps the order in which the peer received the lines, line ends included, so a caller can
// compare the result with a full list. rfind with position 0 looks for the prefix at the start of
// the line and nowhere else.
std::vector<std::string> LinesStartingWith(const ScriptedSmtpPeer& peer, std::string_view prefix) {
    std::vector<std::string> found;
    for (const std::string& line : peer.lines()) {
        if (line.rfind(prefix, 0) == 0) {
            found.push_back(line);
        }
    }
    return found;
}

// The header block of a message (up to the empty line).
std::string HeaderOf(const std::string& message) {
    // The added 2 keeps the line end of the last header field, so a search for "\r\nName:
    // value\r\n" also works for that field. The message must contain an empty line: without one,
    // npos + 2 wraps to 1 and a single character is returned.
    return message.substr(0, message.find("\r\n\r\n") + 2);
}

TEST(SmtpDialogue, ReadsEveryReplyToItsLastLine) {
    // A one-line EHLO answer is taken at once; a three-line answer is read to
    // its end, so the login that follows sees its own replies.
    for (const char* ehlo : {"250 kit\r\n", "250-kit\r\n250-AUTH LOGIN\r\n250 SIZE 1000\r\n"}) {
        ScriptedSmtpPeer peer;
        peer.script("EHLO", {{ehlo}});
        peer.script("AUTH", {LoginOffer()});
        SmtpMailer client;
        // If the client stopped at "250-kit", the remaining EHLO lines would be read as answers to
        // AUTH and to the credentials, and each later command would be judged by the wrong reply.
        EXPECT_EQ(SendOnce(client, peer.port(), MailInput{}), kSmtpOk) << ehlo;
        const std::vector<std::string> lines = peer.lines();
        // Fatal on purpose, because the indexing below needs five lines.
        ASSERT_GE(lines.size(), 5u);
        EXPECT_EQ(lines[0], "EHLO localhost\r\n");
        EXPECT_EQ(lines[1], "AUTH LOGIN\r\n");
        // These two lines are the fixture's default login and password. SendOnce encodes them in
        // base64 before SetLogin, and the client sends one after each 334.
        EXPECT_EQ(lines[2], "dXNlcg==\r\n");
        EXPECT_EQ(lines[3], "c2VjcmV0\r\n");
        EXPECT_EQ(lines[4], "MAIL FROM:<cam@x.org>\r\n");
    }
}

TEST(SmtpDialogue, HeloFollowsARefusedEhlo) {
    ScriptedSmtpPeer peer;
    peer.script("EHLO", {{"500 5.5.1 what\r\n"}});
    SmtpMailer client;
    EXPECT_EQ(SendOnce(client, peer.port(), MailInput{}), kSmtpOk);
    // Comparing the whole list also shows that HELO is sent once and carries the same host name as
    // the EHLO before it.
    EXPECT_EQ(LinesStartingWith(peer, "HELO"), std::vector<std::string>{"HELO localhost\r\n"});
}

TEST(SmtpDialogue, ReplyLinesLongerThanTheLineBufferAreReadToTheirEnd) {
    ScriptedSmtpPeer peer;
    // With its code and line end this greeting has 606 characters, the middle EHLO line below 706
    // and the RCPT reply 306, so a long line is tried in the greeting, inside a multi-line reply
    // and as a complete reply.
    peer.setGreeting({"220 " + std::string(600, 'g') + "\r\n"});
    peer.script("EHLO", {{"250-kit\r\n250-" + std::string(700, 'e') + "\r\n250 OK\r\n"}});
    peer.script("RCPT", {{"250 " + std::string(300, 'r') + "\r\n"}});
    SmtpMailer client;
    EXPECT_EQ(SendOnce(client, peer.port(), MailInput{}), kSmtpOk);
    EXPECT_EQ(peer.messages().size(), 1u);
    // A leftover piece such as "gggg" starts with no digit and so has the code 0. Read as the
    // answer to EHLO it would count as a refusal and bring on a HELO, which is what this check
    // would catch.
    EXPECT_TRUE(LinesStartingWith(peer, "HELO").empty()) << "a line tail was taken for a reply";
}

TEST(SmtpDialogue, ServerWithoutAuthStillGetsTheMail) {
    ScriptedSmtpPeer peer;  // answers 502 to every AUTH
    SmtpMailer client;
    EXPECT_EQ(SendOnce(client, peer.port(), MailInput{}), kSmtpOk);
    // A refused AUTH command moves the client from LOGIN to NTLM and then on to the mail without a
    // login. That differs from a 535 after the credentials, which ends the mail with kMailRefused.
    EXPECT_EQ(LinesStartingWith(peer, "AUTH"),
              (std::vector<std::string>{"AUTH LOGIN\r\n", "AUTH NTLM\r\n"}));
    EXPECT_EQ(LinesStartingWith(peer, "MAIL"),
              std::vector<std::string>{"MAIL FROM:<cam@x.org>\r\n"});
    EXPECT_EQ(peer.messages().size(), 1u);
}

TEST(SmtpDialogue, EveryRecipientHasATransactionOfItsOwn) {
    ScriptedSmtpPeer peer;
    // The second login attempt of a session is refused; the mail goes on.
    peer.script("AUTH", {LoginOffer(), {"503 5.5.1 already authenticated\r\n"}});
    MailInput in;
    in.to = "a@x.org, Bea <b@y.org>";
    in.cc = "c@z.org";
    in.bcc = "\"Doe <staff>\" <d@w.org>";
    SmtpMailer client;
    ASSERT_EQ(SendOnce(client, peer.port(), in), kSmtpOk);
    // One RCPT for each address, taken in the order To, Cc, Bcc, with display names stripped. The
    // four MAIL lines checked next show that the recipients do not share a transaction.
    EXPECT_EQ(LinesStartingWith(peer, "RCPT"),
              (std::vector<std::string>{"RCPT TO:<a@x.org>\r\n", "RCPT TO:<b@y.org>\r\n",
                                        "RCPT TO:<c@z.org>\r\n", "RCPT TO:<d@w.org>\r\n"}));
    EXPECT_EQ(LinesStartingWith(peer, "MAIL").size(), 4u);
    const std::vector<std::string> messages = peer.messages();
    ASSERT_EQ(messages.size(), 4u);
    // Each copy carries the complete To and Cc lists as they were given, whichever recipient it
    // goes to. The Bcc address appears in none, not even in the copy sent to it.
    for (const std::string& message : messages) {
        const std::string header = HeaderOf(message);
        EXPECT_NE(header.find("\r\nTo: a@x.org, Bea <b@y.org>\r\n"), std::string::npos) << header;
        EXPECT_NE(header.find("\r\nCc: c@z.org\r\n"), std::string::npos);
        EXPECT_EQ(header.find("d@w.org"), std::string::npos) << "Bcc in a header";
        // From opens the block, so no line end precedes it and the match is tied to position 0
        // instead.
        EXPECT_EQ(header.rfind("From: cam@x.org\r\n", 0), 0u);
    }
}

TEST(SmtpDialogue, OnlyABccRecipient) {
    ScriptedSmtpPeer peer;
    MailInput in;
    // Empty is not the same as absent: an empty To is accepted and adds no transaction, while a
    // reset one gives kArgumentMissing.
    in.to = "";
    in.bcc = "hidden@x.org";
    SmtpMailer client;
    ASSERT_EQ(SendOnce(client, peer.port(), in), kSmtpOk);
    ASSERT_EQ(peer.messages().size(), 1u);
    const std::string header = HeaderOf(peer.messages()[0]);
    // The To field is written even with no value, whereas an empty Cc leaves its field out
    // altogether.
    EXPECT_NE(header.find("\r\nTo: \r\n"), std::string::npos);
    EXPECT_EQ(header.find("Cc:"), std::string::npos);
    EXPECT_EQ(header.find("hidden"), std::string::npos);
}

TEST(SmtpDialogue, LongRecipientListsAreFolded) {
    std::string to;
    std::vector<std::string> entries;
    for (int i = 0; i < 12; ++i) {
        std::string entry = "recipient" + std::to_string(10 + i) + "@example.org";
        // The address has 23 characters before padding. At a fixed 30, plus a comma, each entry
        // takes 31, which makes the folding point predictable.
        entry.resize(30, 'x');
        entries.push_back(entry);
        to += (i > 0 ? "," : "") + entry;
    }
    ScriptedSmtpPeer peer;
    MailInput in;
    in.to = to;
    SmtpMailer client;
    ASSERT_EQ(SendOnce(client, peer.port(), in), kSmtpOk);
    ASSERT_EQ(peer.messages().size(), 12u);
    std::string expected = "To: ";
    for (size_t i = 0; i < entries.size(); ++i) {
        // "To: " and eight entries with their commas fill 4 + 8 * 31 = 252 characters, and a ninth
        // would make 282. The fold therefore comes before index 8, with the comma left at the end
        // of the first line and a tab opening the next.
        expected += (i > 0 ? "," : "") + std::string(i == 8 ? "\r\n\t" : "") + entries[i];
    }
    EXPECT_NE(peer.messages()[0].find(expected + "\r\n"), std::string::npos);
}

TEST(SmtpDialogue, BodyLinesAreDotStuffedAndCut) {
    ScriptedSmtpPeer peer;
    MailInput in;
    in.body = ".first\r\nsecond\r\n..third\r\n." + std::string(2500, 'w');
    SmtpMailer client;
    ASSERT_EQ(SendOnce(client, peer.port(), in), kSmtpOk);
    ASSERT_EQ(peer.messages().size(), 1u);
    const std::string message = peer.messages()[0];
    const std::string body = message.substr(message.find("\r\n\r\n") + 4);
    // The peer keeps the dots that the client adds. The last line has 2501 characters and is cut
    // into pieces of 998, counted before the extra dot: the dot and 997 w, then 998 w, then the
    // remaining 505. An empty line follows the body.
    EXPECT_EQ(body, "..first\r\nsecond\r\n...third\r\n.." + std::string(997, 'w') + "\r\n" +
                        std::string(998, 'w') + "\r\n" + std::string(505, 'w') + "\r\n\r\n");
}

TEST(SmtpDialogue, RefusedRecipientEndsTheMail) {
    ScriptedSmtpPeer peer;
    peer.script("RCPT", {{"550 5.1.1 unknown\r\n"}, {"250 OK\r\n"}});
    MailInput in;
    in.to = "gone@x.org, b@y.org";
    SmtpMailer client;
    EXPECT_EQ(SendOnce(client, peer.port(), in), kRecipientRefused);
    EXPECT_EQ(LinesStartingWith(peer, "RCPT").size(), 1u);
    EXPECT_TRUE(peer.messages().empty());
}

TEST(SmtpDialogue, NoRecipientSendsNothingAfterEhlo) {
    // The second value consists of separators alone and splits into no entries. Both count as
    // success, because there was nobody to send to.
    for (const char* to : {"", ",\r\n\t,"}) {
        ScriptedSmtpPeer peer;
        MailInput in;
        in.to = to;
        SmtpMailer client;
        EXPECT_EQ(SendOnce(client, peer.port(), in), kSmtpOk);
        // SendOnce can return before the peer has read the last line, so QUIT is awaited before
        // the full list is compared.
        ASSERT_TRUE(peer.waitForLine("QUIT", 5s));
        EXPECT_EQ(peer.lines(), (std::vector<std::string>{"EHLO localhost\r\n", "QUIT\r\n"}));
    }
}

TEST(SmtpDialogue, LineBreaksInSenderOrSubjectSendNoCommand) {
    MailInput sender;
    // Placed inside MAIL FROM:<...>, this value would close the bracket, end the command and begin
    // a second one. The subject below tries the same in the header block with a bare line feed.
    sender.from = "cam@x.org>\r\nRCPT TO:<other@y.org";
    MailInput subject;
    subject.subject = "Motion\nBcc: other@y.org";
    for (const MailInput& in : {sender, subject}) {
        ScriptedSmtpPeer peer;
        SmtpMailer client;
        EXPECT_EQ(SendOnce(client, peer.port(), in), kHeaderFieldRefused);
        ASSERT_TRUE(peer.waitForLine("QUIT", 5s));
        // No AUTH appears either: the fields are checked before the login starts.
        EXPECT_EQ(peer.lines(), (std::vector<std::string>{"EHLO localhost\r\n", "QUIT\r\n"}));
    }
}

TEST(SmtpDialogue, CredentialsNeverReachTheDebugOutput) {
    ::setenv("PV_DEBUG_OUTPUT", "1", 1);
    // The accepted and the refused login are both run, since a failure may be traced differently
    // from a success.
    for (const char* outcome : {"235 2.7.0 welcome\r\n", "535 5.7.8 bad\r\n"}) {
        ScriptedSmtpPeer peer;
        peer.script("AUTH", {LoginOffer(outcome)});
        MailInput in;
        in.login = "operator-name";
        in.password = "pass-word-42";
        in.server = "";  // also the failed resolution's trace
        SmtpMailer unresolved;
        ::testing::internal::CaptureStderr();
        SendOnce(unresolved, peer.port(), in);
        in.server = "127.0.0.1";
        SmtpMailer client;
        SendOnce(client, peer.port(), in);
        const std::string output = ::testing::internal::GetCapturedStderr();
        // Without this check the searches below would also pass if nothing had been captured.
        EXPECT_NE(output.find("SMTPConnect error"), std::string::npos) << "no debug output at all";
        // Both forms are searched for, because SendOnce hands the client the base64 text and that
        // can be turned back into the plain one.
        for (const std::string& secret : {in.login, in.password, pv::base::Base64Encode(in.login),
                                          pv::base::Base64Encode(in.password)}) {
            EXPECT_EQ(output.find(secret), std::string::npos) << secret << " in\n" << output;
        }
    }
    ::unsetenv("PV_DEBUG_OUTPUT");
}

TEST(SmtpDialogue, CloseFromAnotherThreadEndsAWaitingMail) {
    ScriptedSmtpPeer peer;
    peer.script("RCPT", {Silence()});
    MailInput in;
    // Longer than the 20 seconds allowed below, so a mail that ends within them was ended by the
    // close and not by its own time-out.
    in.replyTimeOutSeconds = 60;
    SmtpMailer client;
    std::atomic<pid_t> mailThread{0};
    // The future is declared last, so its destructor, which waits for the thread, runs before the
    // client, input and peer used by the lambda are destroyed, even when an assertion leaves the
    // test early.
    auto mail = std::async(std::launch::async, [&] {
        mailThread = testkit::ThisThreadId();
        return SendOnce(client, peer.port(), in);
    });
    ASSERT_TRUE(peer.waitForLine("RCPT", 20s));
    // Closed while the mail waits for the reply, not while it still sends
    // (a running send is ended without the QUIT).
    ASSERT_TRUE(testkit::WaitUntilBlocked(mailThread.load()));
    // SendOnce calls SMTPClose again on the mail thread once SendMail returns, so the client has
    // to take a second close.
    client.SMTPClose();
    ASSERT_EQ(mail.wait_for(20s), std::future_status::ready) << "the close did not end the wait";
    EXPECT_EQ(mail.get(), kConnectionFailed);
    EXPECT_TRUE(peer.waitForLine("QUIT", 5s));
}

}  // namespace
}  // namespace pv::mail
