/*
 * Runs one motion mail at a time through a shared SMTP client. Run holds the mail lock from the
 * turn of a mail until its session is closed, SendOne does the session, and the client's result
 * then becomes an event for the host. Abort works beside them without the lock.
 */
#include "imagecontrol/mail/motion_mailer.h"

#include <algorithm>

#include "imagecontrol/mail/mail_events.h"
#include "imagecontrol/mail/smtp_codes.h"
#include "imagecontrol/mail/text_tokens.h"
#include "pv/base/base64.h"
#include "pv/base/debug_log.h"

namespace pv::mail {
namespace {

void Trace(std::string_view text) {
    pv::base::DebugLine("MailThread", text);
}

bool NeedsEncoding(std::string_view subject) {
    return std::any_of(subject.begin(), subject.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte > 0x7F;
    });
}

}  // namespace

// A subject of just "é" (bytes C3 A9) becomes "=?UTF-8?B?w6k=?=".
std::string SubjectForHeader(std::string_view subject) {
    if (!NeedsEncoding(subject)) {
        return std::string(subject);
    }
    return "=?UTF-8?B?" + pv::base::Base64Encode(subject) + "?=";
}

MotionMailer::MotionMailer(int port) {
    mailer_.SetPort(port);
}

int MotionMailer::SendOne(const MailSettings& s) {
    // Set for each mail, because the client is reused and still holds the values of the mail
    // before.
    mailer_.SetConnectTimeOut(s.connectTimeOutSeconds);
    mailer_.SetReceiveTimeOut(s.replyTimeOutSeconds);
    int result = mailer_.SMTPConnect(s.host, kLocalName);
    if (result == kSmtpOk) {
        Trace("smtp.SMTPConnect ok");
        mailer_.SetLogin(pv::base::Base64Encode(s.loginName),
                         pv::base::Base64Encode(s.loginPassword));
        // A line break in the host's subject would otherwise be hidden by the
        // encoding; it is refused like one in the sender.
        result = HasLineBreak(s.subject)
                     ? kHeaderFieldRefused
                     : mailer_.SendMail(s.to, s.from, SubjectForHeader(s.subject), "", s.cc, s.bcc,
                                        s.pictureFile);
        if (result == kSmtpOk) {
            Trace("smtp.SendMail OK");
        }
    }
    // Reached after a failed connect or send too, so the next mail does not inherit an open
    // session.
    mailer_.SMTPClose();
    Trace("smtp.SMTPClose OK");
    return result;
}

int MotionMailer::Run(const MailJob& job) {
    job.post(kMailEventMotion);
    int result = kSmtpOk;
    {
        const std::lock_guard lock(mailLock_);
        // Leaves without an outcome event and without calling sessionClosed.
        if (job.stopRequested && job.stopRequested()) {
            return 0;
        }
        // Has to come before IsAborted, which judges the mail by the count handed over here.
        mailer_.BeginMail(job.abortsBefore);
        // A mail ended while it waited for its turn fails without a session.
        result = mailer_.IsAborted() != 0 ? kSendAborted : SendOne(job.settings());
        if (job.sessionClosed) {
            job.sessionClosed();
        }
    }
    // The lock is released by now, so a waiting mail can start while this outcome is posted.
    if (result == kSmtpOk) {
        job.post(kMailEventSent);
        Trace("EMAIL_OK_EVENT");
        return -1;
    }
    Trace("EMAIL_Fail_EVENT 1");
    job.post(MailResultEvent(result));
    Trace("EMAIL_Fail_EVENT");
    return 0;
}

// Does not take mailLock_: Run holds it for the whole session, so waiting for it would let the
// mail finish first.
void MotionMailer::Abort() {
    mailer_.Abort();
}

}  // namespace pv::mail
