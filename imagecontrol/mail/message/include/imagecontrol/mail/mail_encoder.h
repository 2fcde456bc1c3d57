// What a mail message needs of an encoder: it holds the attachments, offers
// the header lines that announce its format, and writes body and attachments
// as the message data.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "imagecontrol/mail/byte_source.h"
#include "imagecontrol/mail/string_list.h"

namespace pv::mail {

class MailEncoder {
public:
    virtual ~MailEncoder() = default;

    virtual std::string_view Name() const = 0;
    virtual int AttachmentCount() const = 0;
    virtual void ClearAttachments() = 0;
    // Measures the source (opens it for reading, takes its length, closes
    // it) and keeps a clone of it. 0, or 81 when it cannot be opened.
    // `options` (may be null) are read by position; each encoder says which.
    virtual int AddAttachment(ByteSource& source, std::optional<std::string_view> name,
                              const StringList* options) = 0;
    // A header line written in the part of the attachment added last.
    virtual int AddHeaderLineToLast(std::string_view line) = 0;
    virtual int HeaderLineCount() const = 0;
    virtual std::optional<std::string_view> HeaderLine(int index) const = 0;
    // Writes the message data into `destination` (opened for appending when
    // `append` is set, else from empty). 0 or a code of mail_codes.h.
    virtual int Encode(ByteSource& body, ByteSource& destination, bool append) = 0;
    // Bytes of one attachment, or of all of them for index -1.
    virtual int64_t AttachmentSize(int index) const = 0;

protected:
    MailEncoder() = default;
};

// The file name part of an attachment's name: what follows its last '/' or
// '\' (a local path never goes into the message).
std::string_view AttachmentFileName(std::string_view name);

}  // namespace pv::mail
