// One mail thread's work and the SMTP client that every mail of a control
// reuses.
//
// Run is the body of a mail thread: it reports the start (event 6), waits
// for the mail lock (one mail at a time uses the client), copies the mail
// settings, connects, logs in, sends one message whose only attachment is
// the picture file, closes the session and reports the outcome: 19 for a
// sent mail, the event of the client's result otherwise (mail_events.h).
// Every reply is awaited within the mail's reply time-out as a whole.
// Abort, from any other thread, ends the mail in progress and every mail
// asked for before it (those still waiting for their turn too): the session
// is closed at once and the mail reports its failure as usual.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

#include "imagecontrol/mail/smtp_sender.h"

namespace pv::mail {

// What one mail needs, copied from the control's settings when its turn
// comes. Texts as the host gave them.
struct MailSettings {
    std::string host;
    std::string to;
    std::string from;
    std::string subject;
    std::string cc;
    std::string bcc;
    std::string pictureFile;
    std::string loginName;
    std::string loginPassword;
    int connectTimeOutSeconds = 3;
    int replyTimeOutSeconds = 3;
};

struct MailJob {
    // Called under the mail lock, once the mail's turn has come.
    std::function<MailSettings()> settings;
    // Posts an image event code to the control's window.
    std::function<void(int)> post;
    // The session is closed (the motion mail may be triggered again).
    std::function<void()> sessionClosed;
    // True once the control is going away: a mail that has not connected yet
    // ends without a word.
    std::function<bool()> stopRequested;
    // The mailer's Aborts() when the mail was asked for: an Abort after
    // that ends it.
    uint64_t abortsBefore = 0;
};

// The subject as it is sent: unchanged when every byte is printable ASCII,
// else one encoded word of its UTF-8 text ("=?UTF-8?B?...?=").
std::string SubjectForHeader(std::string_view subject);

class MotionMailer {
public:
    static constexpr std::string_view kLocalName = "localhost";

    // The control's mailer talks to port 25; tests give another.
    explicit MotionMailer(int port = SmtpSender::kDefaultPort);

    // -1 for a sent mail, 0 otherwise.
    int Run(const MailJob& job);
    // The count of aborts so far, for MailJob::abortsBefore.
    uint64_t Aborts() const { return mailer_.Aborts(); }
    // Ends the mail in progress (QUIT when possible, then close) and the
    // mails asked for before now.
    void Abort();

private:
    int SendOne(const MailSettings& settings);

    std::mutex mailLock_;
    SmtpMailer mailer_;
};

}  // namespace pv::mail
