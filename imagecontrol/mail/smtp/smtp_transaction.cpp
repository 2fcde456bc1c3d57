// Sending one message: building it (SendMail), encoding it once
// (SendMailMessage) and one transaction per recipient (SendToRecipient).
#include <algorithm>
#include <array>
#include <vector>

#include "imagecontrol/mail/buffered_file_byte_source.h"
#include "imagecontrol/mail/mail_codes.h"
#include "imagecontrol/mail/mapped_file_byte_source.h"
#include "imagecontrol/mail/memory_byte_source.h"
#include "imagecontrol/mail/smtp_codes.h"
#include "imagecontrol/mail/smtp_sender.h"
#include "imagecontrol/mail/smtp_text.h"
#include "imagecontrol/mail/text_tokens.h"

namespace pv::mail {
namespace {

constexpr int kAttachmentLineBuffer = 4096;
// Spare room added to the attachment size when the mapping for the encoded text is created.
constexpr int64_t kEncodedHeadroom = 4096;
constexpr size_t kJoinedTextSize = 1000;  // joined From or Subject: at most 999 characters
constexpr size_t kAddressSize = 1001;
constexpr size_t kFoldWidth = 250;
constexpr size_t kBodyPiece = 998;  // body lines are sent in pieces of at most this
constexpr std::string_view kCrLf = "\r\n";

// The intermediate replies 334 and 354 are outside this range, so LogIn and the DATA step compare
// them by value.
bool IsPositive(int code) {
    return code >= 200 && code <= 299;
}

// The text and CR LF, unless it already ends with CR or LF.
std::string Line(std::string_view text) {
    std::string line(text);
    if (!EndsWithLineEnd(text)) {
        line += kCrLf;
    }
    return line;
}

// "To: " or "Cc: " and the entries as written, separated by ",", folded
// before an entry that takes the running width past 250 characters.
std::string RecipientLine(std::string_view label, const std::vector<std::string>& entries) {
    std::string line(label);
    size_t width = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
        if (i > 0) {
            line += ',';
        }
        // Each entry counts with one more character for its comma; the label is not counted. Three
        // entries of 100 characters give 101, 202 and 303, so the third starts a new line and the
        // width restarts at 101. The tab after the line break marks the line as a continuation of
        // the same header.
        width += entries[i].size() + 1;
        if (width > kFoldWidth) {
            line += "\r\n\t";
            width = entries[i].size() + 1;
        }
        line += entries[i];
    }
    line += kCrLf;
    return line;
}

// The name of a header line up to and with its colon.
std::string_view HeaderName(std::string_view line) {
    const size_t colon = line.find(':');
    return colon == std::string_view::npos ? line : line.substr(0, colon + 1);
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // tolower is undefined for negative values other than EOF, hence the casts for
               // characters above 127.
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

int SmtpSender::SendMail(std::optional<std::string_view> to, std::optional<std::string_view> from,
                         std::optional<std::string_view> subject,
                         std::optional<std::string_view> body, std::string_view cc,
                         std::string_view bcc, std::optional<std::string_view> attachmentPath) {
    // Only absent arguments are refused here; an empty text passes on to the message.
    if (!to || !from || !subject || !body) {
        Trace("send error 1");
        return OnError(kArgumentMissing);
    }
    MailMessage message;
    // The && chain stops at the first refused field. AddHeaderField and SetBody report success
    // with 1, AddAttachment below with 0.
    bool stored = message.AddHeaderField(*to, HeaderKind::To) == 1 &&
                  message.AddHeaderField(*from, HeaderKind::From) == 1 &&
                  message.AddHeaderField(*subject, HeaderKind::Subject) == 1;
    if (stored && !cc.empty()) {
        stored = message.AddHeaderField(cc, HeaderKind::Cc) == 1;
    }
    if (stored && !bcc.empty()) {
        stored = message.AddHeaderField(bcc, HeaderKind::Bcc) == 1;
    }
    if (!stored) {
        Trace("send error 2");
        return OnError(kHeaderFieldRefused);
    }
    if (message.SetBody(*body) != 1) {
        Trace("send error 3");
        return OnError(kBodyRefused);
    }
    if (attachmentPath) {
        // `picture` is destroyed at the end of this block, before the message is encoded, so the
        // message must not depend on this object afterwards.
        BufferedFileByteSource picture(*attachmentPath, kAttachmentLineBuffer);
        if (message.AddAttachment(picture, *attachmentPath) != 0) {
            Trace("send error 4");
            return OnError(kAttachmentRefused);
        }
    }
    return SendMailMessage(message);
}

// Prepares once what all recipients share: the extra header lines, the encoded attachments and the
// recipient lists. Each recipient then gets a transaction of its own over the same connection, in
// the order To, Cc, Bcc. The first failure ends the run, and recipients served before it already
// have their mail.
int SmtpSender::SendMailMessage(MailMessage& message) {
    MemoryByteSource body(message.Body());
    MappedFileByteSource encoded(message.AttachmentSize(-1) + kEncodedHeadroom, "Attachments");
    // The lines are a member that outlives the call, so those of the previous message have to go
    // first.
    extraHeaderLines_.Clear();

    std::string previousName;
    for (int i = 0;; ++i) {
        const std::optional<std::string_view> name = message.CustomFieldName(i);
        const std::optional<std::string_view> value = message.FieldValue(HeaderKind::Custom, i);
        if (!name || !value) {
            break;
        }
        bool announced = false;
        for (int k = 0; k < message.HeaderLineCount(); ++k) {
            // HeaderName keeps the colon, so a custom name has to carry its colon to match. A
            // custom field that the message's own header lines already name is left out, which
            // avoids sending that header twice.
            announced |= SameIgnoringCase(*name, HeaderName(message.HeaderLine(k).value_or("")));
        }
        if (announced) {
            continue;
        }
        // Consecutive fields of the same name give the name only once: "X-A:" with "1" and then
        // "2" adds "X-A:1" and "2". This comparison is case-sensitive, and fields skipped above do
        // not change previousName.
        extraHeaderLines_.Add(*name == previousName ? std::string(*value)
                                                    : std::string(*name) + std::string(*value));
        previousName = *name;
    }

    const int attachments = message.AttachmentCount();
    if (attachments > 0) {
        // These lines describe the encoded form, so they are added only when that form is sent.
        // They follow the custom lines in the header.
        for (int k = 0; k < message.HeaderLineCount(); ++k) {
            extraHeaderLines_.Add(message.HeaderLine(k).value_or(""));
        }
        // Encoding happens once; SendToRecipient reopens the result and reads it from the start
        // for each recipient.
        if (const int result = message.Encode(body, encoded); result != 0) {
            Trace("send error 5");
            return OnError(result);
        }
    }

    std::vector<std::string> to, cc, bcc;
    for (int i = 0; i < message.FieldCount(HeaderKind::To); ++i) {
        // The value is dereferenced unchecked: every index below FieldCount must have one.
        std::ranges::move(SplitRecipients(*message.FieldValue(HeaderKind::To, i)),
                          std::back_inserter(to));
    }
    for (int i = 0; i < message.FieldCount(HeaderKind::Cc); ++i) {
        std::ranges::move(SplitRecipients(*message.FieldValue(HeaderKind::Cc, i)),
                          std::back_inserter(cc));
    }
    for (int i = 0; i < message.FieldCount(HeaderKind::Bcc); ++i) {
        std::ranges::move(SplitRecipients(*message.FieldValue(HeaderKind::Bcc, i)),
                          std::back_inserter(bcc));
    }

    // Delivery gets the To and Cc lists but only the number of Bcc entries, so SendHeaderBlock has
    // no blind recipients to write. `sent` starts at 0 here and runs on across all recipients.
    Delivery delivery{message, to,   cc,      static_cast<int>(to.size() + cc.size() + bcc.size()),
                      0,       body, encoded, attachments};
    for (const std::vector<std::string>* list : {&to, &cc, &bcc}) {
        for (const std::string& recipient : *list) {
            if (IsAborted() != 0) {
                // A mail ended before its last recipient is no mail sent.
                return OnError(kSendAborted);
            }
            // SendToRecipient has already passed its failure through OnError, so the result is
            // returned as it is, without a second report.
            if (const int result = SendToRecipient(recipient, delivery); result != kSmtpOk) {
                return result;
            }
        }
    }
    return kSmtpOk;
}

// Tries the mechanisms in turn and answers with the name and password for the first one that gets
// a 334. This runs for every recipient: a server that is already logged in refuses a further AUTH,
// both commands then count as not offered, and the delivery goes on.
int SmtpSender::LogIn() {
    // The mechanism names go in upper case, as SASL names them (RFC 4422
    // 3.1): a server that compares them exactly refuses "login".
    for (std::string_view command : {"AUTH LOGIN\r\n", "AUTH NTLM\r\n"}) {
        SendText(command);
        const Reply offer = ReadReply(replyTimeOut_);
        if (offer.code != 334) {
            // No reply on a dead connection ends the attempt; any other answer only means that the
            // next mechanism is tried.
            if (!offer.received && IsConnected() == 0) {
                return kConnectionFailed;
            }
            continue;
        }
        // Nothing encodes the name or the password here, so SetLogin must be given them in the
        // form the server expects on the wire.
        SendText(loginName_ + "\r\n");
        ReadReply(replyTimeOut_);  // the prompt for the password; its code is not looked at
        SendText(loginPassword_ + "\r\n");
        const Reply result = ReadReply(replyTimeOut_);
        return IsPositive(result.code) ? kSmtpOk : RefusalOrLoss(result, kMailRefused);
    }
    return kSmtpOk;  // the server offers no login: go on without
}

// Builds the complete header in one string and sends it with one SendText call, so an SMTPClose
// from another thread cannot put its QUIT between two header lines. Every recipient gets the same
// full To and Cc lists, whoever the transaction is for.
int SmtpSender::SendHeaderBlock(Delivery& delivery) {
    const std::optional<std::string> from =
        delivery.message.FieldText(HeaderKind::From, kJoinedTextSize);
    const std::optional<std::string> subject =
        delivery.message.FieldText(HeaderKind::Subject, kJoinedTextSize);
    // FieldText giving nothing is treated as a joined text that does not fit kJoinedTextSize. The
    // server already waits for data at this point, so the caller gives up the transaction.
    if (!from || !subject) {
        return kTextTooLong;
    }
    std::string header = Line("From: " + *from);
    header += RecipientLine("To: ", delivery.to);
    header += Line("Subject: " + *subject);
    header += "Date: " + GetDateString() + "\r\n";
    if (!delivery.cc.empty()) {
        header += RecipientLine("Cc: ", delivery.cc);
    }
    for (const std::string& line : extraHeaderLines_) {
        header += Line(line);
    }
    // The empty line ends the header; everything after it is content.
    header += kCrLf;
    return SendText(header) ? kSmtpOk : kSendFailed;
}

// Sends the encoded text in blocks of at most 999 bytes. The send lock is taken for each block and
// not for the whole loop, so SMTPClose can step in between blocks. An abort is noticed in two
// ways: by IsAborted before a block and by OnSendProgress returning 0 after it.
int SmtpSender::SendEncodedData(Delivery& delivery, int64_t total) {
    std::vector<char> block(static_cast<size_t>(SendBlockSize()));
    int n = 0;
    while ((n = delivery.encoded.Read(block)) > 0) {
        if (IsAborted() != 0) {
            return kSendAborted;
        }
        if (!SendText(std::string_view(block.data(), static_cast<size_t>(n)))) {
            return kSendFailed;
        }
        delivery.sent += n;
        if (OnSendProgress(delivery.sent, total) == 0) {
            return kSendAborted;
        }
    }
    return kSmtpOk;
}

int SmtpSender::SendBodyLines(Delivery& delivery, int64_t total) {
    // One character more than the piece size, for the terminating zero that ReadLine writes.
    std::array<char, kBodyPiece + 1> piece{};
    int n = 0;
    while ((n = delivery.body.ReadLine(piece)) > 0) {
        if (IsAborted() != 0) {
            return kSendAborted;
        }
        const std::string_view text(piece.data(), static_cast<size_t>(n));
        // A line that begins with a dot gets a second one (RFC 5321 4.5.2).
        std::string line = text.front() == '.' ? "." + std::string(text) : std::string(text);
        // A piece cut from a longer line has no line end and gets one here, so it becomes a line
        // of its own. That is why the dot test above is made for each piece and not only at the
        // start of a body line.
        line = Line(line);
        if (!SendText(line)) {
            return kSendFailed;
        }
        // Counts the bytes taken from the body, without the added dot or CR LF, because the total
        // is computed from the source lengths as well.
        delivery.sent += n;
        if (OnSendProgress(delivery.sent, total) == 0) {
            return kSendAborted;
        }
    }
    return kSmtpOk;
}

// Runs one full transaction on a connection that SMTPConnect has already opened: login, MAIL FROM,
// RCPT TO, DATA, header, content and the final dot. Each step waits for its reply before the next
// command goes out. RefusalOrLoss turns a missing reply on a closed connection into
// kConnectionFailed, so callers can tell a lost server from one that said no.
int SmtpSender::SendToRecipient(std::string_view recipient, Delivery& delivery) {
    if (IsConnected() == 0) {
        return OnError(kConnectionFailed);
    }
    const bool withAttachments = delivery.attachmentCount > 0;
    if (delivery.body.Open(kSourceRead) != 0 ||
        (withAttachments && delivery.encoded.Open(kSourceRead) != 0)) {
        // closeSources does not exist yet at this point, so a body that did open has to be closed
        // by hand when the encoded source fails.
        delivery.body.Close();
        return OnError(kSourceOpenFailed);
    }
    // The sources are closed again however the transaction ends.
    struct CloseSources {
        Delivery& d;
        ~CloseSources() {
            d.body.Close();
            d.encoded.Close();
        }
    } closeSources{delivery};

    // Seeking to the end yields the length, and a failed seek counts as 0 in the total. A body of
    // 2000 bytes without attachments for 3 recipients gives 6000, and `sent` stands at 2000 after
    // the first of them.
    const int64_t bodyLength = delivery.body.Seek(0, kSeekEnd);
    const int64_t encodedLength = withAttachments ? delivery.encoded.Seek(0, kSeekEnd) : 0;
    const int64_t total = (std::max<int64_t>(bodyLength, 0) + std::max<int64_t>(encodedLength, 0)) *
                          delivery.recipientCount;
    // The measuring left the position at the end; without going back the first read would find
    // nothing.
    delivery.body.Seek(0, kSeekStart);
    if (withAttachments) {
        delivery.encoded.Seek(0, kSeekStart);
    }

    const std::optional<std::string> address = ExtractAddress(recipient, kAddressSize);
    if (!address) {
        return OnError(kServerNotFound);
    }
    const std::optional<std::string> from =
        delivery.message.FieldText(HeaderKind::From, kJoinedTextSize);
    if (!from) {
        return OnError(kTextTooLong);
    }
    if (const int login = LogIn(); login != kSmtpOk) {
        return OnError(login);
    }

    SendText("MAIL FROM:<" + *from + ">\r\n");
    if (const Reply reply = ReadReply(replyTimeOut_); !IsPositive(reply.code)) {
        return OnError(RefusalOrLoss(reply, kMailRefused));
    }
    SendText("RCPT TO:<" + *address + ">\r\n");
    if (const Reply reply = ReadReply(replyTimeOut_); !IsPositive(reply.code)) {
        return OnError(RefusalOrLoss(reply, kRecipientRefused));
    }
    SendText("DATA\r\n");
    // 354 is the only reply that invites the message text; a 2xx code does not count here.
    if (const Reply reply = ReadReply(replyTimeOut_); reply.code != 354) {
        return OnError(RefusalOrLoss(reply, kDataRefused));
    }
    if (const int result = SendHeaderBlock(delivery); result != kSmtpOk) {
        return OnError(result);
    }
    // Encode was given the body too, so with attachments the encoded text is sent in place of the
    // body lines, not in addition to them.
    const int data =
        withAttachments ? SendEncodedData(delivery, total) : SendBodyLines(delivery, total);
    if (data != kSmtpOk) {
        return OnError(data);
    }
    // The leading CR LF puts the dot on a line of its own even when the content did not end with a
    // line end.
    if (!SendText("\r\n.\r\n")) {
        return OnError(kSendFailed);
    }
    // The server accepts or rejects the message only with this reply, so success is not reported
    // before it.
    const Reply accepted = ReadReply(replyTimeOut_);
    return IsPositive(accepted.code) ? kSmtpOk : OnError(RefusalOrLoss(accepted, kMailRefused));
}

}  // namespace pv::mail
