// Results of the SMTP client, in the socket client's number space (0 is
// success). The encoder's codes (mail_codes.h) pass through unchanged.
#pragma once

namespace pv::mail {

enum SmtpResult : int {
    kSmtpOk = 0,
    kHeaderFieldRefused = 1,  // a header field could not be stored
    kGreetingRefused = 5,     // the greeting was not 2xx, or did not come
    kConnectionFailed = 6,    // connect failed, or the connection was lost
    kMailRefused = 12,        // login, MAIL FROM or the message refused
    kSendFailed = 22,         // a send on the connection failed or was short
    kTextTooLong = 35,        // the joined From or Subject has 1000 characters or more
    kDataRefused = 52,        // DATA not answered with 354
    kHelloRefused = 54,       // EHLO and HELO not accepted, or no reply
    kRecipientRefused = 67,   // RCPT TO refused
    kBodyRefused = 79,        // the body could not be stored
    kAttachmentRefused = 80,  // the attachment could not be added
    kSendAborted = 98,
    kServerNotFound = 100,   // the server name did not resolve; recipient too short
    kArgumentMissing = 106,  // to, from, subject or body absent
};

}  // namespace pv::mail
