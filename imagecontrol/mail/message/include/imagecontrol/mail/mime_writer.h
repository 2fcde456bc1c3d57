// The MIME writer ("Mime"): writes body and attachments as a
// multipart/mixed message body and supplies the two header lines that
// announce it.
//
// Attachments are written in the reverse order of adding (the one added last
// comes first). Every attachment of the mail path is a BASE64 part; the
// other transfer encodings (7BIT, QUOTED-PRINTABLE, 8BIT, BINARY) are chosen
// by an attachment's options.
//
// The boundary is "Mark=_", the UTC date and time of its making as plain
// decimal numbers (year, month, day, hour, minute, second, millisecond), and
// random characters of the Base64 alphabet without '/' up to 29 characters.
// It is made at construction and again after every encode, so two encodes
// never share one. The header lines are "MIME-Version: 1.0" and the
// Content-Type line with the boundary: folded after construction, on one
// line after an encode.
#pragma once

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "imagecontrol/mail/mail_encoder.h"

namespace pv::mail {

enum PartEncoding : int {
    kEncoding7Bit = 0,
    kEncodingBase64 = 1,
    kEncodingQuotedPrintable = 2,
    kEncoding8Bit = 3,
    kEncodingBinary = 4,
    kEncodingBinHex = 5,
    kEncodingMultipart = 6,
};

class MimeWriter final : public MailEncoder {
public:
    static constexpr size_t kBoundaryLength = 29;

    MimeWriter();
    ~MimeWriter() override;

    std::string_view Name() const override { return "Mime"; }
    int AttachmentCount() const override { return static_cast<int>(attachments_.size()); }
    void ClearAttachments() override;
    // Options by position: 0 the encoding as a decimal number (0..6, else
    // BASE64), 1 the content type, 2 the charset, 3 the type; empty items
    // are ignored.
    int AddAttachment(ByteSource& source, std::optional<std::string_view> name,
                      const StringList* options) override;
    int AddHeaderLineToLast(std::string_view line) override;
    int HeaderLineCount() const override { return static_cast<int>(headerLines_.Count()); }
    std::optional<std::string_view> HeaderLine(int index) const override;
    int Encode(ByteSource& body, ByteSource& destination, bool append) override;
    int64_t AttachmentSize(int index) const override;

    const std::string& Boundary() const { return boundary_; }

    // An attachment record: a clone of the source handed in and what the
    // part's header lines need.
    struct Attachment {
        std::unique_ptr<ByteSource> source;
        std::optional<std::string> name;
        std::optional<std::string> contentType;
        std::optional<std::string> charset;
        std::optional<std::string> type;
        int encoding = kEncodingBase64;
        int64_t size = 0;
        StringList extraHeaderLines;
    };

private:
    void RenewBoundary(bool foldedContentType);
    int WriteParts(ByteSource& body, ByteSource& destination);

    std::vector<Attachment> attachments_;  // in the order of adding
    StringList headerLines_;
    std::string boundary_;
    std::mt19937 random_;
};

}  // namespace pv::mail
