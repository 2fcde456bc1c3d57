// One outgoing mail: its header fields, its body text and its attachments.
// The attachments are held by the current encoder; a message owns two
// encoders, the UU encoder ("UUEncode") and the MIME writer ("Mime"), and
// the MIME writer is the one in use.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "imagecontrol/mail/mail_encoder.h"

namespace pv::mail {

enum class HeaderKind : int {
    Any = 0,  // selector only
    MessageId = 1,
    To = 2,
    Cc = 3,
    Bcc = 4,
    From = 5,
    Subject = 6,
    Date = 7,
    Newsgroups = 8,
    Xref = 9,
    ReplyTo = 10,
    XNewsreader = 11,
    References = 12,
    Custom = 13,  // the name is given by the caller, with its colon
};

// The stored name of a kind ("To:", "Subject:" ...); empty for Any and
// Custom.
std::string_view HeaderKindName(HeaderKind kind);

class MailMessage {
public:
    // A body must be shorter than this.
    static constexpr size_t kBodyCapacity = 32768;

    MailMessage();
    ~MailMessage();
    MailMessage(const MailMessage&) = delete;
    MailMessage& operator=(const MailMessage&) = delete;

    // Appends a field; 1, or 0 when the value is absent, a custom field has
    // no name, or a value or name holds CR or LF. Only the recipient kinds
    // (To, Cc, Bcc) take line ends: their values are lists that the sender
    // splits at CR, LF, TAB and comma before any of it is sent, while every
    // other value goes into a header line as it is.
    int AddHeaderField(std::optional<std::string_view> value, HeaderKind kind,
                       std::string_view customName = {});
    // Removes the fields of a kind (Any: all; Custom with no name: every
    // custom field); 1.
    int ClearHeaderFields(HeaderKind kind, std::optional<std::string_view> customName = {});
    int FieldCount(HeaderKind kind) const;
    std::optional<std::string_view> FieldValue(HeaderKind kind, int index) const;
    std::optional<std::string_view> CustomFieldName(int index) const;
    // Every value of the kind joined without separator, or nullopt when the
    // result would not be shorter than `size`.
    std::optional<std::string> FieldText(HeaderKind kind, size_t size) const;

    // 1, or 0 when the text is not shorter than kBodyCapacity.
    int SetBody(std::string_view text);
    std::string_view Body() const { return body_; }

    // Through the current encoder.
    int AddAttachment(ByteSource& source, std::optional<std::string_view> name,
                      const StringList* options = nullptr);
    int AttachmentCount() const;
    int64_t AttachmentSize(int index) const;
    int HeaderLineCount() const;
    std::optional<std::string_view> HeaderLine(int index) const;
    int Encode(ByteSource& body, ByteSource& destination);

    const MailEncoder& CurrentEncoder() const { return *encoders_[current_]; }
    const MailEncoder& EncoderAt(size_t index) const { return *encoders_.at(index); }
    size_t EncoderCount() const { return encoders_.size(); }

private:
    struct Field {
        std::string name;
        std::string value;
        HeaderKind kind;
    };
    std::vector<const Field*> FieldsOf(HeaderKind kind) const;

    std::vector<Field> fields_;
    std::string body_;
    std::vector<std::unique_ptr<MailEncoder>> encoders_;
    size_t current_ = 1;
};

}  // namespace pv::mail
