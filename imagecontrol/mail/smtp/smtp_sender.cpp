#include "imagecontrol/mail/smtp_sender.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "imagecontrol/mail/smtp_codes.h"
#include "imagecontrol/mail/smtp_text.h"
#include "imagecontrol/net/port_number.h"
#include "pv/base/debug_log.h"

namespace pv::mail {
namespace {

constexpr size_t kLineBuffer = 261;  // a reply line of 260 characters and its zero
constexpr size_t kMaxServerText = 260;

bool IsPositive(int code) {
    return code >= 200 && code <= 299;
}

// Overwrites a secret before its memory is given back.
void Wipe(std::string& secret) {
    if (!secret.empty()) {
        ::explicit_bzero(secret.data(), secret.size());
    }
    secret.clear();
}

}  // namespace

SmtpSender::SmtpSender() = default;

SmtpSender::~SmtpSender() {
    Wipe(loginName_);
    Wipe(loginPassword_);
}

void SmtpSender::Trace(std::string_view text) {
    pv::base::DebugLine("SmtpSender", text);
}

int SmtpSender::SetConnectTimeOut(int seconds) {
    if (seconds <= 0) {
        return 1;
    }
    connectTimeOut_ = seconds;
    return 0;
}

int SmtpSender::SetReceiveTimeOut(int seconds) {
    if (seconds <= 0) {
        return 1;
    }
    replyTimeOut_ = seconds;
    return 0;
}

int SmtpSender::SetPort(int port) {
    if (!pv::net::IsPortNumber(port)) {
        return 1;
    }
    port_ = port;
    return 0;
}

int SmtpSender::SetLogin(std::string_view loginName, std::string_view password) {
    Wipe(loginName_);
    Wipe(loginPassword_);
    loginName_ = loginName;
    loginPassword_ = password;
    return 0;
}

int SmtpSender::OnSendProgress(int64_t, int64_t) {
    return IsAborted() == 0 ? 1 : 0;
}

int SmtpMailer::OnSendProgress(int64_t, int64_t) {
    return 1;
}

int SmtpMailer::IsAborted() {
    return aborts_.load() != mailAborts_.load() || SmtpSender::IsAborted() != 0 ? 1 : 0;
}

void SmtpMailer::Abort() {
    ++aborts_;
    SMTPClose();
}

int SmtpSender::IsAborted() {
    const int64_t deadline = replyDeadline_.load();
    return deadline != 0 && std::chrono::steady_clock::now().time_since_epoch().count() > deadline
               ? 1
               : 0;
}

int SmtpSender::SecondsLeft() const {
    const int64_t left =
        replyDeadline_.load() - std::chrono::steady_clock::now().time_since_epoch().count();
    constexpr int64_t kSecond = std::chrono::nanoseconds(std::chrono::seconds(1)).count();
    return static_cast<int>(std::clamp<int64_t>((left + kSecond - 1) / kSecond, 1, 32766));
}

bool SmtpSender::SendText(std::string_view text) {
    const std::lock_guard lock(sendMutex_);
    return SendAll(text.data(), static_cast<int>(text.size())) == static_cast<int>(text.size());
}

std::optional<std::string> SmtpSender::ReceiveWholeLine() {
    std::array<char, kLineBuffer> buffer{};
    const int n = ReceiveLine(buffer, SecondsLeft());
    if (n <= 0) {
        return std::nullopt;
    }
    std::string line(buffer.data(), static_cast<size_t>(n));
    // A line that filled the buffer goes on in the socket: its tail is read
    // and dropped here, so it is never taken for a reply of its own.
    bool ended = line.back() == '\n';
    for (int piece = n; !ended && piece == static_cast<int>(kLineBuffer) - 1;) {
        piece = ReceiveLine(buffer, SecondsLeft());
        ended = piece > 0 && buffer[static_cast<size_t>(piece) - 1] == '\n';
    }
    if (!ended && IsAborted() != 0) {
        return std::nullopt;  // cut off by the deadline or an abort: no reply line
    }
    return line;
}

SmtpSender::Reply SmtpSender::ReadReply(int timeOutSeconds) {
    // The whole reply, continuation lines and all, within the time-out.
    replyDeadline_ =
        (std::chrono::steady_clock::now() + std::chrono::seconds(std::max(timeOutSeconds, 1)))
            .time_since_epoch()
            .count();
    Reply reply;
    while (true) {
        const std::optional<std::string> line = ReceiveWholeLine();
        // Past the deadline, or once the mail was aborted (the server's
        // answer to the QUIT of the abort included), nothing is a reply.
        if (!line || line->size() <= 2 || IsAborted() != 0) {
            Trace("ReceiveLine timeout ");
            break;
        }
        reply.received = true;
        if (!IsContinuationLine(*line)) {
            reply.code = ReplyCodeOf(*line);
            reply.complete = true;
            break;
        }
    }
    replyDeadline_ = 0;
    return reply;
}

int SmtpSender::GetReplyCode(int timeOutSeconds) {
    return ReadReply(timeOutSeconds).code;
}

int SmtpSender::RefusalOrLoss(const Reply& reply, int refusal) {
    if (!reply.received && IsConnected() == 0) {
        return kConnectionFailed;
    }
    return refusal;
}

int SmtpSender::SMTPConnect(std::string_view server, std::string_view localName) {
    SMTPClose();
    std::string address;
    const std::string serverText(server.substr(0, kMaxServerText));
    if (IsDottedAddress(serverText.c_str()) != 0) {
        address = serverText;
    } else {
        std::array<char, 64> resolved{};
        if (ResolveHostName(serverText.c_str(), resolved) != 0) {
            Trace("SMTPConnect error");
            return OnError(kServerNotFound);
        }
        address = resolved.data();
    }
    if (IsAborted() != 0 ||
        Connect(port_, address.c_str(), connectTimeOut_, AF_INET, SOCK_STREAM) != 0 ||
        IsAborted() != 0) {
        Trace("SMTPConnect 1");
        return OnError(kConnectionFailed);
    }
    if (!IsPositive(ReadReply(replyTimeOut_).code)) {
        Trace("SMTPConnect 7");
        return OnError(kGreetingRefused);
    }
    const std::string name(localName);
    SendText("EHLO " + name + "\r\n");
    const Reply ehlo = ReadReply(replyTimeOut_);
    if (!ehlo.received) {
        Trace("SMTPConnect 6");
        return OnError(kHelloRefused);
    }
    if (!ehlo.complete) {
        Trace("SMTPConnect 2");
        return OnError(kHelloRefused);
    }
    if (!IsPositive(ehlo.code)) {
        SendText("HELO " + name + "\r\n");
        if (!IsPositive(ReadReply(replyTimeOut_).code)) {
            Trace("SMTPConnect 4");
            return OnError(kHelloRefused);
        }
    }
    return kSmtpOk;
}

int SmtpSender::SMTPClose() {
    // Holding the send lock over QUIT and the close keeps the driving thread
    // from sending anything (the final dot above all) between the two. When a
    // send is running the lock is not waited for: the close ends that send.
    std::unique_lock lock(sendMutex_, std::try_to_lock);
    if (lock.owns_lock() && GetSocketHandle() != pv::net::kInvalidSocket) {
        static constexpr std::string_view kQuit = "QUIT\r\n";
        SendAll(kQuit.data(), static_cast<int>(kQuit.size()));
    }
    return CloseConnection();
}

int SmtpSender::SendBlockSize() {
    const int size = GetSendBufferSize();
    return size <= 0 ? 999 : std::min(size, 999);
}

}  // namespace pv::mail
