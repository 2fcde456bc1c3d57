// The mail members of IImage called by DISPID as a host calls them, and
// mails that the control sends to real SMTP servers on port 25 of a loopback
// address of the test's own (the control's mailer always speaks to port 25).
#include <gtest/gtest.h>
#include <unistd.h>

#include "imagecontrol/control/iimage_members.h"
#include "imagecontrol/control/image_server.h"
#include "smtp_server_peers.h"
#include "temp_folder.h"
#include "test_support.h"

namespace pv::imagecontrol {
namespace {

using namespace std::chrono_literals;
using dispatch::S_OK;
using dispatch::Text;
using dispatch::Variant;
using foundation_test::PumpUntilImageEvents;
using foundation_test::RecordingSink;
namespace id = dispid;

// Holds one control with a recording sink, so a test drives it by DISPID and reads back its events
// and records. Members are built in declaration order: picturePath needs dir, and server comes
// last, so it is destroyed first, while the sink and the folder still exist.
class MailFeatureTest : public ::testing::Test {
protected:
    void SetUp() override {
        server.events().Advise(sink);
        pv::testkit::WriteText(picturePath, picture);
    }
    // A failed call is recorded without stopping the test, printing the DISPID, and the caller
    // then gets whatever is in result, so a later check on that value may fail as well.
    Variant Call(dispatch::DispId member, std::initializer_list<Variant> args = {}) {
        Variant result;
        EXPECT_EQ(dispatch::InvokeMethod(server, member, args, &result), S_OK) << member;
        return result;
    }
    Variant Get(dispatch::DispId member) {
        Variant value;
        EXPECT_EQ(dispatch::GetProperty(server, member, value), S_OK) << member;
        return value;
    }
    void Put(dispatch::DispId member, Variant value) {
        EXPECT_EQ(dispatch::PutProperty(server, member, std::move(value)), S_OK) << member;
    }
    static Variant Str(const std::string& text) { return Variant::BStr(Text(text)); }

    // The control's mail settings for a server on `host`.
    void SetUpMail(const std::string& host, const std::string& password) {
        // The argument order is host, recipient, sender, subject, as the settings test proves by
        // reading each field back from MailState.
        Call(id::SetEMailProperty, {Str(host), Str("Desk <desk@example.org>"),
                                    Str("camera3@example.org"), Str("Motion at Cam 3")});
        // The second argument is the blind copy. It gives each mail a second recipient, which is
        // why one SendEmail reaches the server as two messages.
        Call(id::SetEMailExtProperty, {Str(""), Str("archive@example.org")});
        Put(id::EMailFileName, Str(picturePath));
        Put(id::SendMailID, Str("operator"));
        Put(id::SendMailPWD, Str(password));
    }
    // The image events of one mail: 16 (the thread started) and 6 (its
    // first step), then the result.
    std::vector<int32_t> MailEvents() {
        // Waits on the total the sink holds, not on new events. A test that sends a second mail
        // must clear sink->events first, or the three old events satisfy the wait at once.
        EXPECT_TRUE(PumpUntilImageEvents(*sink, 3, 30s));
        return sink->imageEvents();
    }

    pv::testkit::TempFolder dir;
    // The length is given because the text contains a zero byte: 4 + 8 bytes stand before it, then
    // the zero, then 9 + 2 bytes, 24 in all. Without the count the string would end after 12
    // bytes. Change the count together with the text.
    std::string picture = std::string("\xff\xd8\xff\xe0 motion \0 picture \xff\xd9", 24);
    std::string picturePath = (dir / "Cam 3.jpg").string();
    std::shared_ptr<RecordingSink> sink = std::make_shared<RecordingSink>();
    ImageServer server{ControlSettings{}};
};

TEST_F(MailFeatureTest, SettingsAreStoredAndThePasswordIsWriteOnly) {
    // These two reads come before any Put, so they check the defaults of a new control.
    EXPECT_EQ(Get(id::EMailFileName).text().str(), "c:\\1.jpg");
    EXPECT_EQ(Get(id::MailIntervalTime).i4(), 0);
    Call(id::SetEMailProperty,
         {Str("mail.example.org"), Str("a@x.org"), Str("b@y.org"), Variant::BStr(Text::Null())});
    const MailState& m = *server.records().mail;
    EXPECT_EQ(m.MailHost.get(), "mail.example.org");
    EXPECT_EQ(m.MailTo.get(), "a@x.org");
    EXPECT_EQ(m.MailFrom.get(), "b@y.org");
    EXPECT_EQ(m.MailSubject.get(), "");  // a null text counts as empty
    // 300 characters go in and 259 are kept: an overlong address is shortened silently, and the
    // call still returns S_OK.
    Call(id::SetEMailExtProperty, {Str("c@z.org"), Str(std::string(300, 'b'))});
    EXPECT_EQ(m.MailCc.get(), "c@z.org");
    EXPECT_EQ(m.MailBcc.get().size(), 259u);  // cut to the field
    Put(id::SendMailID, Str("operator"));
    Put(id::SendMailPWD, Str("secret"));
    EXPECT_EQ(Get(id::SendMailID).text().str(), "operator");
    // The getter succeeds but does not give the password back; the stored value is visible only in
    // the record, checked on the next line.
    EXPECT_EQ(Get(id::SendMailPWD).text().str(), "");
    EXPECT_EQ(m.SendMailPWD.get(), "secret");
    Put(id::MailIntervalTime, Variant::I4(-5));
    EXPECT_EQ(Get(id::MailIntervalTime).i4(), -5);  // stored unchanged
    Put(id::EMailFileName, Str("/var/lib/cam.jpg"));
    EXPECT_EQ(Get(id::EMailFileName).text().str(), "/var/lib/cam.jpg");
    EXPECT_EQ(Get(id::HaveRecycleFunction).boolean(), 0);
}

TEST_F(MailFeatureTest, SendEmailAfterStopStartsNothing) {
    Call(id::Stop);
    // The result is -1 here too, just as when a mail does start, so a host can't tell from it
    // whether anything was sent. Only the events show that.
    EXPECT_EQ(Call(id::SendEmail).i4(), -1);
    // Waits the full 300 ms, since the absence of an event can only be shown by letting time pass.
    EXPECT_FALSE(PumpUntilImageEvents(*sink, 1, 300ms));
    // CloseSMTP without a mail in progress changes nothing.
    Call(id::CloseSMTP);
    EXPECT_EQ(server.records().mail->MailIdle.load(), 1);
}

TEST_F(MailFeatureTest, SendEmailMailsThePictureAndReportsALoginRefusal) {
    const std::string host = pv::testkit::PrivateLoopbackAddress();
    pv::testkit::AiosmtpdPeer mailServer({"operator", "c0rrect", true, host, 25});
    if (!mailServer.started()) {
        GTEST_SKIP() << "no SMTP server on " << host << ":25 (port 25 needs root)";
    }
    SetUpMail(host, "c0rrect");
    EXPECT_EQ(Call(id::SendEmail).i4(), -1);
    EXPECT_EQ(MailEvents(), (std::vector<int32_t>{16, 6, 19}));
    // Each recipient's copy is checked in full, so the subject and the attachment must be the same
    // in both.
    for (int n : {1, 2}) {  // To, then Bcc
        const auto mail = mailServer.waitForMail(n, 20s);
        ASSERT_TRUE(mail);
        EXPECT_EQ(mail->header("Subject"), "Motion at Cam 3");
        ASSERT_EQ(mail->parts.size(), 2u);
        // The attachment is the second part, and it carries only the file's name, without the
        // folder it was read from.
        EXPECT_EQ(mail->parts[1].fileName, "Cam 3.jpg");
        // The byte comparison includes the zero in the middle of the picture, so a payload cut off
        // there would fail. Using EXPECT_TRUE keeps the raw bytes out of the failure message.
        EXPECT_TRUE(mail->parts[1].payload == picture);
    }
    EXPECT_EQ(server.records().mail->MailBusy.load(), 0);

    sink->events.clear();
    Put(id::SendMailPWD, Str("wrong"));
    EXPECT_EQ(Call(id::SendEmail).i4(), -1);
    EXPECT_EQ(MailEvents(), (std::vector<int32_t>{16, 6, 53}));
    // Two attempts for two SendEmail calls: the first mail logged in once although it went to two
    // recipients, and the refused login was not tried again.
    EXPECT_EQ(mailServer.authAttempts(),
              (std::vector<std::string>{"operator ok", "operator refused"}));
}

TEST_F(MailFeatureTest, MissingPictureAndUnknownHostReportTheirEvents) {
    const std::string host = pv::testkit::PrivateLoopbackAddress();
    pv::testkit::SmtpSinkPeer sinkServer({}, host, 25);
    if (!sinkServer.started()) {
        GTEST_SKIP() << "no SMTP server on " << host << ":25 (port 25 needs root)";
    }
    SetUpMail(host, "pw");
    Put(id::EMailFileName, Str(picturePath + ".gone"));
    Call(id::SendEmail);
    EXPECT_EQ(MailEvents(), (std::vector<int32_t>{16, 6, 47}));
    // The mail ended with 47 without the server receiving a message, so a missing picture does not
    // lead to a mail without its attachment.
    EXPECT_TRUE(sinkServer.dumps().empty());

    sink->events.clear();
    // The file name still points to the missing picture, yet this mail ends with 41 and not 47:
    // the host problem is reported ahead of the picture.
    Call(id::SetEMailProperty, {Str(""), Str("a@x.org"), Str("b@y.org"), Str("s")});
    Call(id::SendEmail);
    EXPECT_EQ(MailEvents(), (std::vector<int32_t>{16, 6, 41}));
}

TEST_F(MailFeatureTest, CloseSmtpEndsAMotionMailInProgress) {
    const std::string host = pv::testkit::PrivateLoopbackAddress();
    // The server waits 60 s before it answers DATA.
    pv::testkit::SmtpSinkPeer slow({"-w", "60"}, host, 25);
    if (!slow.started()) {
        GTEST_SKIP() << "no SMTP server on " << host << ":25 (port 25 needs root)";
    }
    SetUpMail(host, "pw");
    // As the frame pipeline does for a motion picture.
    MailState& m = *server.records().mail;
    // Set by hand because posting the message directly skips the code that marks a motion mail as
    // under way. CloseSMTP must bring it back to 1, which is checked below.
    m.MailIdle = 0;
    server.poster().Post(kMsgStartMail);
    ASSERT_TRUE(PumpUntilImageEvents(*sink, 2, 10s));
    // No event marks the moment the mail reaches DATA, so a fixed pause after the second event has
    // to cover it.
    std::this_thread::sleep_for(1s);  // the mail is waiting for DATA's answer
    Call(id::CloseSMTP);
    EXPECT_EQ(m.MailIdle.load(), 1);
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(PumpUntilImageEvents(*sink, 3, 20s));
    // 20 s is far below the server's 60 s delay, so a mail that ends in time was ended by
    // CloseSMTP and not by the server's answer.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 20s);
    const std::vector<int32_t> events = sink->imageEvents();
    EXPECT_NE(events.back(), 19);
    // No single code is required: 17 or anything from 41 to 57 passes, a range that also holds the
    // 47 and 53 seen in the tests above.
    EXPECT_TRUE(events.back() == 17 || (events.back() >= 41 && events.back() <= 57));
}

}  // namespace
}  // namespace pv::imagecontrol
