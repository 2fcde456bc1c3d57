// fuzz-libs: pictavox_smtp pictavox_mail_message pictavox_mail_sources pictavox_net pv_base
//
// Fuzzes the SMTP client of the image control against a server whose
// replies are the input, on a real connection to a loopback peer: the
// greeting, EHLO (and HELO), the AUTH LOGIN dialogue, MAIL, RCPT, DATA and the
// message's acceptance for each recipient, every reply read to its final
// line. The reply lines and the recipient texts are read by the pure readers
// too.
//
// Input: byte 0 bit 0 gives the client a login, bit 1 a second recipient;
// the rest is everything the server sends, as one stream. Besides crashes
// and sanitizer reports, a finding is a broken promise: a result that is not
// one of the client's codes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "check.h"
#include "imagecontrol/mail/smtp_codes.h"
#include "imagecontrol/mail/smtp_sender.h"
#include "imagecontrol/mail/smtp_text.h"
#include "reply_peer.h"

namespace {

using namespace pv::mail;

using pv::fuzzing::Check;

void ReadLines(std::string_view replies) {
    while (!replies.empty()) {
        const std::size_t end = replies.find('\n');
        const std::string_view line = replies.substr(0, end);
        (void)IsContinuationLine(line);
        (void)ReplyCodeOf(line);
        for (const std::string& recipient : SplitRecipients(line)) {
            if (const auto address = ExtractAddress(recipient, 64)) {
                Check(address->size() < 64);
            }
        }
        if (end == std::string_view::npos) {
            break;
        }
        replies.remove_prefix(end + 1);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    static pv::fuzzing::ReplyPeer peer;
    const std::string_view replies(reinterpret_cast<const char*>(data) + 1, size - 1);
    ReadLines(replies);

    SmtpMailer client;
    client.SetPort(peer.port());
    client.SetConnectTimeOut(2);
    client.SetReceiveTimeOut(1);
    if ((data[0] & 1) != 0) {
        client.SetLogin("dmlld2Vy", "c2VjcmV0");  // viewer, secret
    }
    const std::string_view to =
        (data[0] & 2) != 0 ? "Host <host@example.net>, second@example.net" : "host@example.net";
    peer.Serve({replies}, [&] {
        if (client.SMTPConnect("127.0.0.1", "camera") == kSmtpOk) {
            const int result = client.SendMail(to, "camera@example.net", "Motion",
                                               "A motion was detected.", "", "", std::nullopt);
            Check(result >= 0);
        }
        client.SMTPClose();
    });
    return 0;
}
