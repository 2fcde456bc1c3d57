// The UU encoder ("UUEncode"): the body text followed by each attachment as
// a uuencoded block ("begin 660 <file name>", lines of 45 bytes, a line of
// length zero and "end"). Attachments keep the order of adding; there are no
// header lines. A mail message registers it beside the MIME writer but never
// selects it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "imagecontrol/mail/mail_encoder.h"

namespace pv::mail {

class UuCodec final : public MailEncoder {
public:
    std::string_view Name() const override { return "UUEncode"; }
    int AttachmentCount() const override { return static_cast<int>(attachments_.size()); }
    void ClearAttachments() override { attachments_.clear(); }
    // Options are not used.
    int AddAttachment(ByteSource& source, std::optional<std::string_view> name,
                      const StringList* options) override;
    // Does nothing.
    int AddHeaderLineToLast(std::string_view) override { return 0; }
    int HeaderLineCount() const override { return 0; }
    std::optional<std::string_view> HeaderLine(int) const override { return std::nullopt; }
    int Encode(ByteSource& body, ByteSource& destination, bool append) override;
    int64_t AttachmentSize(int index) const override;

    // One encoded line (length character, four characters for every group
    // of three bytes, CR LF) for at most 45 bytes.
    static std::string EncodeLine(std::string_view bytes);

private:
    struct Attachment {
        std::unique_ptr<ByteSource> source;
        std::string name;
        int64_t size = 0;
    };
    int WriteAttachment(Attachment& attachment, ByteSource& destination);

    std::vector<Attachment> attachments_;
};

}  // namespace pv::mail
