// The SMTP client of the image control, on its socket client: connect and
// greet the server (EHLO, or HELO when EHLO is refused), send one message
// to every recipient, each in a transaction of its own with an AUTH LOGIN
// attempt, and close. Plain SMTP over TCP; results are the codes of
// smtp_codes.h, each passed through OnError.
//
// One thread drives the client at a time. SMTPClose may be called from any
// other thread to end a running mail: it sends QUIT only when no send is in
// progress, then closes the connection, which wakes a blocked read or send;
// the driving thread's next step fails. A QUIT therefore never lands inside
// the data of a message that could still be completed.
//
// Every reply is awaited within the reply time-out as a whole: a server that
// trickles its lines, or its bytes, cannot hold the client longer.
//
// The login name and password are handed in already Base64-encoded and are
// sent as they are; they never reach the debug output.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "imagecontrol/mail/byte_source.h"
#include "imagecontrol/mail/mail_message.h"
#include "imagecontrol/mail/string_list.h"
#include "imagecontrol/net/socket_client.h"

namespace pv::mail {

class SmtpSender : public pv::net::SocketClient {
public:
    static constexpr int kDefaultPort = 25;
    static constexpr int kDefaultTimeOutSeconds = 30;

    // What every transaction of one message shares.
    struct Delivery {
        const MailMessage& message;
        const std::vector<std::string>& to;
        const std::vector<std::string>& cc;
        int recipientCount = 0;
        int64_t sent = 0;  // bytes of message data sent so far, over all recipients
        ByteSource& body;
        ByteSource& encoded;
        int attachmentCount = 0;
    };

    SmtpSender();
    ~SmtpSender() override;

    // ---- Virtual operations, after those of the socket client.

    // One complete transaction for one recipient on the open connection.
    virtual int SendToRecipient(std::string_view recipient, Delivery& delivery);
    // Called after every block of message data: nonzero to go on. Goes on
    // unless IsAborted asks to stop.
    virtual int OnSendProgress(int64_t sent, int64_t total);
    // Closes any open session, resolves the server (a dotted IPv4 address is
    // used as it is; of a name, the part after its last '@'), connects with
    // the connect time-out, reads the greeting and says EHLO or HELO with
    // `localName`.
    virtual int SMTPConnect(std::string_view server, std::string_view localName);
    // QUIT (not awaited) when connected and no send is running, then close.
    virtual int SMTPClose();
    // Builds a message (fields, body, the attachment file) and sends it to
    // every To, Cc and Bcc recipient. to, from, subject and body must be
    // given; cc and bcc may be empty. An attachment path that is given must
    // name a readable file (an empty one does not: result 80). From and
    // subject must not hold CR or LF (result 1).
    virtual int SendMail(std::optional<std::string_view> to, std::optional<std::string_view> from,
                         std::optional<std::string_view> subject,
                         std::optional<std::string_view> body, std::string_view cc,
                         std::string_view bcc, std::optional<std::string_view> attachmentPath);
    // Encodes the message into a mapped temporary file and runs one
    // transaction per recipient, To first, then Cc, then Bcc, up to the
    // first failure.
    virtual int SendMailMessage(MailMessage& message);
    // Both texts already Base64-encoded; 0.
    virtual int SetLogin(std::string_view loginName, std::string_view password);

    // Nonzero while a reply is awaited past its time-out.
    int IsAborted() override;

    // ---- Settings: 0, or 1 (value unchanged) for a time-out of 0 or less
    // or a port outside 1 to 65535.
    int SetConnectTimeOut(int seconds);
    int SetReceiveTimeOut(int seconds);
    int SetPort(int port);
    int GetConnectTimeOut() const { return connectTimeOut_; }
    int GetReceiveTimeOut() const { return replyTimeOut_; }
    int GetPort() const { return port_; }

    // Reads one complete reply (continuation lines included, every line to
    // its end); its code, or 0 when no final line came in time.
    int GetReplyCode(int timeOutSeconds);

    // The extra header lines of the last message (the encoder's lines and
    // the message's custom fields).
    const StringList& ExtraHeaderLines() const { return extraHeaderLines_; }

private:
    struct Reply {
        int code = 0;
        bool received = false;  // any line came
        bool complete = false;  // the final line came
    };
    // Reads a reply to its final line. Every line is read to its LF, so a
    // line longer than the line buffer is never taken for a new reply.
    Reply ReadReply(int timeOutSeconds);
    // One line to its end, by the reply's deadline; the part that fits the
    // line buffer, or nullopt when nothing came.
    std::optional<std::string> ReceiveWholeLine();
    // Whole seconds left until the reply's deadline, at least 1.
    int SecondsLeft() const;
    // Sends the whole text under the send lock; false when it did not all go.
    bool SendText(std::string_view text);
    // A reply that did not come because the connection is gone reports the
    // lost connection, not a refusal.
    int RefusalOrLoss(const Reply& reply, int refusal);
    int LogIn();
    int SendHeaderBlock(Delivery& delivery);
    int SendEncodedData(Delivery& delivery, int64_t total);
    int SendBodyLines(Delivery& delivery, int64_t total);
    int SendBlockSize();
    void Trace(std::string_view text);

    StringList extraHeaderLines_;
    int port_ = kDefaultPort;
    int connectTimeOut_ = kDefaultTimeOutSeconds;
    int replyTimeOut_ = kDefaultTimeOutSeconds;
    std::string loginName_;
    std::string loginPassword_;
    std::mutex sendMutex_;  // held by every send; SMTPClose only tries it
    // The end of the reply being awaited (steady clock, nanoseconds); 0
    // while none is.
    std::atomic<int64_t> replyDeadline_{0};
};

// The control's own client. Its progress hook never stops a send; Abort,
// from any other thread, ends the mail in progress and every mail begun
// before it: the session is closed and every later step and wait of those
// mails fails at once, so the mail thread reports its failure.
class SmtpMailer final : public SmtpSender {
public:
    int OnSendProgress(int64_t sent, int64_t total) override;
    int IsAborted() override;

    // The count of aborts so far: a mail begun with this count is ended by
    // the next Abort.
    uint64_t Aborts() const { return aborts_.load(); }
    // The mail that runs from now on was asked for when Aborts() gave
    // `aborts`.
    void BeginMail(uint64_t aborts) { mailAborts_ = aborts; }
    void Abort();

private:
    std::atomic<uint64_t> aborts_{0};
    std::atomic<uint64_t> mailAborts_{0};
};

}  // namespace pv::mail
