/*
 * Writes one MIME part, headers first and content after, in the encoding its record asks for.
 * WritePart picks the writer, and each writer runs inside WithOpenSource, which opens the source
 * first and closes it whatever the writer returns. A writer builds its own header lines, passes
 * them to WriteHeader for the extra lines and the empty line, then moves the content block by
 * block. The functions share no state, and nothing here takes back bytes already written when a
 * later step fails.
 */
#include "mime_parts.h"

#include <string>
#include <vector>

#include "encode_support.h"
#include "imagecontrol/mail/mail_codes.h"
#include "pv/base/base64.h"
#include "pv/base/hex.h"

namespace pv::mail::detail {
namespace {

// A multiple of 3, so a full block encodes without padding: 57 / 3 * 4 = 76.
constexpr size_t kBase64Block = 57;  // 76 characters a line
constexpr size_t k7BitBlock = 997;
constexpr size_t k8BitBlock = 998;
constexpr size_t kQuotedBlock = 99;
constexpr size_t kBinaryBlock = 999;
// Both limits count the LF that ended the line before and the CR that ends this one. After a line
// break, 994 characters pass as 7BIT (1 + 994 + 1 = 996) and 995 fail.
constexpr size_t k7BitLineLimit = 996;
constexpr size_t k8BitLineLimit = 997;
// Tested before a byte is added, so a line of 72 can still grow to 75 with one escape of three
// characters; the '=' of the soft break then makes 76, the longest line possible.
constexpr size_t kQuotedLineLimit = 72;
constexpr std::string_view kCrLf = "\r\n";

// An attachment without a name gives an empty text, so the header still carries a name parameter
// with nothing between its quotes.
std::string PartName(const MimeWriter::Attachment& record) {
    return record.name ? QuotedParameterSafe(AttachmentFileName(*record.name)) : std::string();
}

// The standard header lines, the extra ones and the empty line.
bool WriteHeader(const MimeWriter::Attachment& record, std::string header,
                 ByteSource& destination) {
    // Each extra line gets its CR LF here, so it has to be added to the record without one.
    for (const std::string& line : record.extraHeaderLines) {
        header += line;
        header += kCrLf;
    }
    header += kCrLf;
    return WriteWhole(destination, header);
}

// Runs the content writer between opening and closing the source.
template <typename Content>
int WithOpenSource(ByteSource& source, Content content) {
    if (source.Open(kSourceRead) != 0) {
        return kSourceOpenFailed;
    }
    // An early return in a writer leaves only the lambda, so Close runs after a failed write too.
    // The result of Close is not passed on.
    const int result = content();
    source.Close();
    return result;
}

int Base64Part(const MimeWriter::Attachment& record, ByteSource& source, ByteSource& destination) {
    return WithOpenSource(source, [&] {
        std::string header = record.contentType
                                 ? "Content-Type: " + *record.contentType + "; name=\"" +
                                       PartName(record) + "\"; type=Unknown\r\n"
                                 : "Content-Type: Application/Octet-stream; name=\"" +
                                       PartName(record) + "\"; type=Unknown\r\n";
        header += "Content-Transfer-Encoding: BASE64\r\n";
        if (!WriteHeader(record, std::move(header), destination)) {
            // The returns of a lambda must all have one type for it to be deduced, hence the casts
            // to int.
            return static_cast<int>(kShortWrite);
        }
        std::vector<char> block(kBase64Block);
        int n = 0;
        while ((n = source.Read(block)) > 0) {
            // Each block read is encoded by itself as one line. A last block of 10 bytes gives 16
            // characters, the final two being padding.
            std::string line =
                pv::base::Base64Encode(std::string_view(block.data(), static_cast<size_t>(n)));
            line += kCrLf;
            if (!WriteWhole(destination, line)) {
                return static_cast<int>(kShortWrite);
            }
        }
        return static_cast<int>(kMailOk);
    });
}

// 7BIT and 8BIT: copied unchanged while every line stays within the limit
// (bytes since the last CR LF pair, its LF counted).
int TextPart(const MimeWriter::Attachment& record, ByteSource& source, ByteSource& destination,
             bool sevenBit) {
    return WithOpenSource(source, [&] {
        const std::string type = record.contentType ? *record.contentType : "text/plain";
        std::string header = "Content-Type: " + type + "; charset=US-ASCII\r\n";
        header += sevenBit ? "Content-Transfer-Encoding: 7BIT\r\n"
                           : "Content-Transfer-Encoding: 8BIT\r\n";
        if (!WriteHeader(record, std::move(header), destination)) {
            return static_cast<int>(kShortWrite);
        }
        const size_t lineLimit = sevenBit ? k7BitLineLimit : k8BitLineLimit;
        std::vector<char> block(sevenBit ? k7BitBlock : k8BitBlock);
        // The count and the previous byte live outside the read loop, so a line or a CR LF pair
        // split between two blocks is still measured as one.
        size_t sinceLineEnd = 0;
        char previous = 0;
        int n = 0;
        while ((n = source.Read(block)) > 0) {
            for (int i = 0; i < n; ++i) {
                const auto byte = static_cast<unsigned char>(block[static_cast<size_t>(i)]);
                // The whole block is checked before it is written, so a block with a refused byte
                // does not reach the destination, although the header and the earlier blocks
                // already have.
                if (sevenBit && (byte == 0 || byte > 127)) {
                    return static_cast<int>(kNot7Bit);
                }
                // Only the LF of a CR LF pair restarts the count; a lone CR or a lone LF counts as
                // an ordinary byte of the line.
                sinceLineEnd = byte == '\n' && previous == '\r' ? 1 : sinceLineEnd + 1;
                if (sinceLineEnd > lineLimit) {
                    return static_cast<int>(kLineTooLong);
                }
                previous = static_cast<char>(byte);
            }
            if (destination.Write(std::span<const char>(block.data(), static_cast<size_t>(n))) !=
                n) {
                return static_cast<int>(kShortWrite);
            }
        }
        return static_cast<int>(kMailOk);
    });
}

// '=' (61) falls between the ranges because it introduces an escape. CR and LF are not literals
// either, so line breaks of the content are escaped and the only real ones in the output are soft
// breaks.
bool IsQuotedLiteral(unsigned char byte) {
    return (byte >= 33 && byte <= 60) || (byte >= 62 && byte <= 126) || byte == ' ' || byte == '\t';
}

int QuotedPrintablePart(const MimeWriter::Attachment& record, ByteSource& source,
                        ByteSource& destination) {
    return WithOpenSource(source, [&] {
        const std::string type = record.contentType ? *record.contentType : "Text/Plain";
        std::string header = "Content-Type: " + type + "; charset=US-ASCII\r\n";
        header += "Content-Transfer-Encoding: Quoted-Printable\r\n";
        if (!WriteHeader(record, std::move(header), destination)) {
            return static_cast<int>(kShortWrite);
        }
        std::vector<char> block(kQuotedBlock);
        // Carried from block to block, since the end of a 99-byte block is not the end of an
        // output line.
        size_t lineLength = 0;
        int n = 0;
        while ((n = source.Read(block)) > 0) {
            std::string out;
            for (int i = 0; i < n; ++i) {
                const auto byte = static_cast<unsigned char>(block[static_cast<size_t>(i)]);
                // A decoder drops the '=' together with the line break after it, so the split does
                // not change the content.
                if (lineLength > kQuotedLineLimit) {
                    out += "=\r\n";
                    lineLength = 0;
                }
                if (IsQuotedLiteral(byte)) {
                    out += static_cast<char>(byte);
                    lineLength += 1;
                } else {
                    out += '=';
                    out += base::HexDigit(byte >> 4, base::HexCase::kUpper);
                    out += base::HexDigit(byte, base::HexCase::kUpper);
                    lineLength += 3;
                }
            }
            if (!WriteWhole(destination, out)) {
                return static_cast<int>(kShortWrite);
            }
        }
        return static_cast<int>(kMailOk);
    });
}

int BinaryPart(const MimeWriter::Attachment& record, ByteSource& source, ByteSource& destination) {
    return WithOpenSource(source, [&] {
        const std::string type =
            record.contentType ? *record.contentType : "Application/Octet-stream";
        // The record's own type is used here, while the Base64 writer puts Unknown in the type
        // parameter for every record.
        std::string header = "Content-Type: " + type + "; name=\"" + PartName(record) +
                             "\"; type=" + (record.type ? *record.type : "Unknown") + "\r\n";
        header += "Content-Transfer-Encoding: BINARY\r\n";
        if (!WriteHeader(record, std::move(header), destination)) {
            return static_cast<int>(kShortWrite);
        }
        return CopyInBlocks(source, destination, kBinaryBlock);
    });
}

}  // namespace

// The caller writes the boundary line before this call. No line break is added after the content,
// so the next boundary line has to bring its own.
int WritePart(const MimeWriter::Attachment& record, ByteSource& source, ByteSource& destination) {
    switch (record.encoding) {
        case kEncoding7Bit:
            return TextPart(record, source, destination, true);
        case kEncodingBase64:
            return Base64Part(record, source, destination);
        case kEncodingQuotedPrintable:
            return QuotedPrintablePart(record, source, destination);
        case kEncoding8Bit:
            return TextPart(record, source, destination, false);
        case kEncodingBinary:
            return BinaryPart(record, source, destination);
        case kEncodingMultipart:
            return kMailOk;  // nothing after the boundary line
        default:
            return kUnsupportedEncoding;  // BINHEX40
    }
}

}  // namespace pv::mail::detail
