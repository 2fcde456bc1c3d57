// One mail through the SMTP client to a loopback server, in the order the
// mail thread calls the client: time-outs, connect, login, send, close.
#pragma once

#include <optional>
#include <string>

#include "imagecontrol/mail/smtp_sender.h"
#include "pv/base/base64.h"

namespace pv::mail::test {

struct MailInput {
    std::string server = "127.0.0.1";
    std::optional<std::string> to = "a@x.org";
    std::optional<std::string> from = "cam@x.org";
    std::optional<std::string> subject = "Motion";
    std::optional<std::string> body = "";
    std::string cc;
    std::string bcc;
    std::optional<std::string> attachment;  // absent: a mail without attachment
    std::string login = "user";
    std::string password = "secret";
    int replyTimeOutSeconds = 5;
};

inline int SendOnce(SmtpSender& client, int port, const MailInput& in) {
    client.SetPort(port);
    client.SetConnectTimeOut(3);
    client.SetReceiveTimeOut(in.replyTimeOutSeconds);
    int result = client.SMTPConnect(in.server, "localhost");
    if (result == 0) {
        client.SetLogin(pv::base::Base64Encode(in.login), pv::base::Base64Encode(in.password));
        const auto opt = [](const std::optional<std::string>& s) {
            return s ? std::optional<std::string_view>(*s) : std::nullopt;
        };
        result = client.SendMail(opt(in.to), opt(in.from), opt(in.subject), opt(in.body), in.cc,
                                 in.bcc, opt(in.attachment));
    }
    client.SMTPClose();
    return result;
}

}  // namespace pv::mail::test
