/*
 * Encodes a mail body followed by its attachments as uuencoded blocks in plain text. Encode copies
 * the body unchanged, then WriteAttachment wraps each file in a begin and an end line and turns
 * every block it reads into one line with EncodeLine. The first failure stops the output, but the
 * body and the destination are still closed.
 */
#include "imagecontrol/mail/uu_codec.h"

#include <array>

#include "encode_support.h"
#include "imagecontrol/mail/mail_codes.h"

namespace pv::mail {
namespace {

// Gives 60 characters a line (45 / 3 * 4) after the length character 'M' (45 + 32 = 77).
constexpr size_t kLineBytes = 45;
constexpr size_t kBodyBlock = 511;
constexpr size_t kMaxName = 260;

// A length or a 6-bit value as its character; 0 is the grave accent.
char UuCharacter(unsigned value) {
    return value == 0 ? '`' : static_cast<char>(value + 32);
}

}  // namespace

// Missing bytes of the last group count as zero, and the length character tells the decoder how
// many are real. "Cat" gives "#0V%T": '#' for 3, then the values 16, 54, 5 and 52. A single "A"
// gives "!00``".
std::string UuCodec::EncodeLine(std::string_view bytes) {
    std::string line(1, UuCharacter(static_cast<unsigned>(bytes.size())));
    for (size_t i = 0; i < bytes.size(); i += 3) {
        unsigned group = 0;
        for (size_t k = 0; k < 3; ++k) {
            group =
                group << 8 | (i + k < bytes.size() ? static_cast<unsigned char>(bytes[i + k]) : 0u);
        }
        for (int shift = 18; shift >= 0; shift -= 6) {
            line += UuCharacter(group >> shift & 63);
        }
    }
    line += "\r\n";
    return line;
}

int UuCodec::AddAttachment(ByteSource& source, std::optional<std::string_view> name,
                           const StringList*) {
    const int64_t size = detail::MeasureSource(source);
    if (size < 0) {
        return kSourceOpenFailed;
    }
    // A missing name is stored as an empty text, and a longer one is cut to 260 characters.
    attachments_.push_back(
        Attachment{source.Clone(), std::string(name.value_or("").substr(0, kMaxName)), size});
    return kMailOk;
}

int64_t UuCodec::AttachmentSize(int index) const {
    if (index < 0) {
        int64_t total = 0;
        for (const Attachment& a : attachments_) {
            total += a.size;
        }
        return total;
    }
    // Index 0 is the attachment added first, which is also the order Encode writes them in.
    return static_cast<size_t>(index) < attachments_.size()
               ? attachments_[static_cast<size_t>(index)].size
               : 0;
}

int UuCodec::WriteAttachment(Attachment& attachment, ByteSource& destination) {
    if (attachment.source->Open(kSourceRead) != 0) {
        return kSourceOpenFailed;
    }
    const std::string begin =
        "begin 660 " + detail::QuotedParameterSafe(AttachmentFileName(attachment.name)) + "\r\n";
    int result = detail::WriteWhole(destination, begin) ? kMailOk : kShortWrite;
    std::array<char, kLineBytes> block{};
    int n = 0;
    // Failures are kept in result instead of returned, so every path after a successful Open
    // reaches the Close below.
    while (result == kMailOk && (n = attachment.source->Read(block)) > 0) {
        if (!detail::WriteWhole(
                destination, EncodeLine(std::string_view(block.data(), static_cast<size_t>(n))))) {
            result = kShortWrite;
        }
    }
    // The lone grave accent is a line of length 0, which marks the end of the data; an empty file
    // consists of just the begin line and this ending.
    if (result == kMailOk && !detail::WriteWhole(destination, "`\r\nend\r\n")) {
        result = kShortWrite;
    }
    attachment.source->Close();
    return result;
}

int UuCodec::Encode(ByteSource& body, ByteSource& destination, bool append) {
    if (const int opened = detail::OpenForEncoding(body, destination, append); opened != kMailOk) {
        return opened;
    }
    int result = detail::CopyInBlocks(body, destination, kBodyBlock);
    // The first CR LF ends the body's last line and the second leaves an empty line before the
    // first begin line.
    if (result == kMailOk && !attachments_.empty() &&
        !detail::WriteWhole(destination, "\r\n\r\n")) {
        result = kShortWrite;
    }
    for (Attachment& attachment : attachments_) {
        if (result != kMailOk) {
            break;
        }
        result = WriteAttachment(attachment, destination);
    }
    const bool bodyClosed = body.Close() == 0;
    const bool destinationClosed = destination.Close() == 0;
    return bodyClosed && destinationClosed ? result : kSourceCloseFailed;
}

}  // namespace pv::mail
