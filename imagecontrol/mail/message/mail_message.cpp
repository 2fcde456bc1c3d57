/*
 * Stores header fields in the order of adding, together with a body text, and hands attachments,
 * header lines and encoding on to the encoder at current_. The field readers all go through
 * FieldsOf, so an index counts within one kind and not within the whole list. The views they
 * return point into the stored strings and last only until the fields are changed.
 */
#include "imagecontrol/mail/mail_message.h"

#include <algorithm>
#include <array>

#include "imagecontrol/mail/mime_writer.h"
#include "imagecontrol/mail/text_tokens.h"
#include "imagecontrol/mail/uu_codec.h"

namespace pv::mail {
namespace {

// Indexed by the number of the HeaderKind, so the order must follow the enum. The empty ends are
// Any and Custom.
constexpr std::array<std::string_view, 14> kKindNames = {
    "",      "Message-Id:", "To:",   "Cc:",       "Bcc:",          "From:",       "Subject:",
    "Date:", "Newsgroups:", "Xref:", "Reply-To:", "X-Newsreader:", "References:", ""};

bool IsRecipientKind(HeaderKind kind) {
    return kind == HeaderKind::To || kind == HeaderKind::Cc || kind == HeaderKind::Bcc;
}

}  // namespace

std::string_view HeaderKindName(HeaderKind kind) {
    const auto index = static_cast<size_t>(kind);
    // A negative kind turns into a huge index and also ends in the empty name.
    return index < kKindNames.size() ? kKindNames[index] : std::string_view();
}

MailMessage::MailMessage() {
    // The order matters: current_ starts at 1, which must be the MIME writer.
    encoders_.push_back(std::make_unique<UuCodec>());
    encoders_.push_back(std::make_unique<MimeWriter>());
}

MailMessage::~MailMessage() = default;

int MailMessage::AddHeaderField(std::optional<std::string_view> value, HeaderKind kind,
                                std::string_view customName) {
    // Only an absent value is refused here; an empty one is stored.
    if (!value || kind == HeaderKind::Any || static_cast<int>(kind) > 13) {
        return 0;
    }
    if (kind == HeaderKind::Custom && (customName.empty() || HasLineBreak(customName))) {
        return 0;
    }
    if (!IsRecipientKind(kind) && HasLineBreak(*value)) {
        return 0;
    }
    fields_.push_back(Field{
        kind == HeaderKind::Custom ? std::string(customName) : std::string(HeaderKindName(kind)),
        std::string(*value), kind});
    return 1;
}

int MailMessage::ClearHeaderFields(HeaderKind kind, std::optional<std::string_view> customName) {
    std::erase_if(fields_, [&](const Field& f) {
        if (kind == HeaderKind::Any) {
            return true;
        }
        if (f.kind != kind) {
            return false;
        }
        // A given custom name must match exactly, including case and colon: "X-Tag" does not
        // remove "X-Tag:". Without a name every custom field goes.
        return kind != HeaderKind::Custom || !customName || f.name == *customName;
    });
    return 1;
}

// The pointers lead into fields_, so they must be used before a field is added or removed.
std::vector<const MailMessage::Field*> MailMessage::FieldsOf(HeaderKind kind) const {
    std::vector<const Field*> out;
    for (const Field& f : fields_) {
        if (kind == HeaderKind::Any || f.kind == kind) {
            out.push_back(&f);
        }
    }
    return out;
}

int MailMessage::FieldCount(HeaderKind kind) const {
    return static_cast<int>(FieldsOf(kind).size());
}

std::optional<std::string_view> MailMessage::FieldValue(HeaderKind kind, int index) const {
    const auto fields = FieldsOf(kind);
    if (index < 0 || static_cast<size_t>(index) >= fields.size()) {
        return std::nullopt;
    }
    // The view refers to the stored field and not to the local list, so it outlives this call.
    return fields[static_cast<size_t>(index)]->value;
}

std::optional<std::string_view> MailMessage::CustomFieldName(int index) const {
    const auto fields = FieldsOf(HeaderKind::Custom);
    if (index < 0 || static_cast<size_t>(index) >= fields.size()) {
        return std::nullopt;
    }
    return fields[static_cast<size_t>(index)]->name;
}

std::optional<std::string> MailMessage::FieldText(HeaderKind kind, size_t size) const {
    std::string joined;
    for (const Field* f : FieldsOf(kind)) {
        joined += f->value;
        // Checked after each value so that joining stops as soon as the text is too long. With
        // size 10, nine characters pass and ten do not.
        if (joined.size() >= size) {
            return std::nullopt;
        }
    }
    // Needed when the kind has no fields: the loop never runs, and even an empty text is not
    // shorter than size 0.
    if (joined.size() >= size) {
        return std::nullopt;
    }
    return joined;
}

int MailMessage::SetBody(std::string_view text) {
    // 32767 characters are accepted, 32768 are not. A refused text leaves the earlier body in
    // place.
    if (text.size() >= kBodyCapacity) {
        return 0;
    }
    body_ = text;
    return 1;
}

int MailMessage::AddAttachment(ByteSource& source, std::optional<std::string_view> name,
                               const StringList* options) {
    return encoders_[current_]->AddAttachment(source, name, options);
}

int MailMessage::AttachmentCount() const {
    return encoders_[current_]->AttachmentCount();
}

int64_t MailMessage::AttachmentSize(int index) const {
    return encoders_[current_]->AttachmentSize(index);
}

int MailMessage::HeaderLineCount() const {
    return encoders_[current_]->HeaderLineCount();
}

std::optional<std::string_view> MailMessage::HeaderLine(int index) const {
    return encoders_[current_]->HeaderLine(index);
}

int MailMessage::Encode(ByteSource& body, ByteSource& destination) {
    // The data comes from the `body` source; the text kept by SetBody is not read here. Passing
    // false makes the encoder start the destination from empty, so an earlier result is replaced
    // and not extended.
    return encoders_[current_]->Encode(body, destination, false);
}

}  // namespace pv::mail
