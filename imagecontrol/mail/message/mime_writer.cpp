/*
 * Encodes a mail body and its attachments into one destination. Encode copies the body alone when
 * there are no attachments; otherwise WriteParts puts a boundary line before the body and each
 * attachment, and Encode adds the closing line. The boundary and the header lines that announce it
 * are made ahead, by the constructor and again at the end of Encode, so HeaderLine has to be read
 * before Encode to match the message being written. Attachments stay listed after Encode until
 * ClearAttachments.
 */
#include "imagecontrol/mail/mime_writer.h"

#include <chrono>
#include <ctime>
#include <string>

#include "encode_support.h"
#include "imagecontrol/mail/mail_codes.h"
#include "mime_parts.h"

namespace pv::mail {
namespace {

constexpr std::string_view kBase64Alphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr size_t kBoundaryAlphabet = 63;  // the Base64 alphabet without '/'
constexpr size_t kBodyBlock = 511;
constexpr std::string_view kPreamble = "This is a multi-part message in MIME format.\r\n";

// "Mark=_" and the UTC date and time as plain decimal numbers.
std::string BoundaryPrefix() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() %
        1000;
    std::tm utc{};
    ::gmtime_r(&seconds, &utc);
    // The numbers are not padded with zeros: month 3 adds one digit, month 12 two. With a
    // four-digit year the prefix therefore has 16 to 23 characters, which is why RenewBoundary
    // evens out the length.
    return "Mark=_" + std::to_string(utc.tm_year + 1900) + std::to_string(utc.tm_mon + 1) +
           std::to_string(utc.tm_mday) + std::to_string(utc.tm_hour) + std::to_string(utc.tm_min) +
           std::to_string(utc.tm_sec) + std::to_string(millis);
}

// An empty text gives nullopt, so the record keeps its default encoding; a text that is not an
// accepted number gives Base64.
std::optional<int> EncodingOption(std::string_view text) {
    if (text.empty()) {
        return std::nullopt;
    }
    int value = 0;
    for (char c : text) {
        // Testing the value before it grows keeps it at 69 at most (6 * 10 + 9), so a long run of
        // digits cannot overflow.
        if (c < '0' || c > '9' || value > 6) {
            return kEncodingBase64;
        }
        value = value * 10 + (c - '0');
    }
    return value <= kEncodingMultipart ? value : kEncodingBase64;
}

}  // namespace

MimeWriter::MimeWriter() : random_(std::random_device{}()) {
    RenewBoundary(true);
}

MimeWriter::~MimeWriter() = default;

void MimeWriter::RenewBoundary(bool foldedContentType) {
    boundary_ = BoundaryPrefix();
    std::uniform_int_distribution<size_t> pick(0, kBoundaryAlphabet - 1);
    while (boundary_.size() < kBoundaryLength) {
        boundary_ += kBase64Alphabet[pick(random_)];
    }
    boundary_.resize(kBoundaryLength);
    // Replaced together with the boundary, so the header always quotes the one the next Encode
    // will write.
    headerLines_.Clear();
    headerLines_.Add("MIME-Version: 1.0\r\n");
    headerLines_.Add(std::string(foldedContentType
                                     ? "Content-Type: Multipart/Mixed;\r\n\tboundary=\""
                                     : "Content-Type: Multipart/Mixed; boundary=\"") +
                     boundary_ + "\"\r\n");
}

void MimeWriter::ClearAttachments() {
    attachments_.clear();
}

int MimeWriter::AddAttachment(ByteSource& source, std::optional<std::string_view> name,
                              const StringList* options) {
    // Measured first, so a source that cannot be measured adds no record.
    const int64_t size = detail::MeasureSource(source);
    if (size < 0) {
        return kSourceOpenFailed;
    }
    Attachment record;
    record.source = source.Clone();
    if (name) {
        record.name = std::string(*name);
    }
    record.size = size;
    if (options != nullptr) {
        // An empty option counts as not given. The positions are fixed: 0 encoding, 1 content
        // type, 2 charset, 3 type.
        const auto item = [&](size_t index) -> std::optional<std::string> {
            const auto text = options->Get(index);
            return text && !text->empty() ? std::optional<std::string>(*text) : std::nullopt;
        };
        if (const auto encoding = EncodingOption(item(0).value_or(""))) {
            record.encoding = *encoding;
        }
        record.contentType = item(1);
        record.charset = item(2);
        record.type = item(3);
    }
    attachments_.push_back(std::move(record));
    return kMailOk;
}

int MimeWriter::AddHeaderLineToLast(std::string_view line) {
    if (attachments_.empty()) {
        return kNoRecord;
    }
    attachments_.back().extraHeaderLines.Add(line);
    return kMailOk;
}

std::optional<std::string_view> MimeWriter::HeaderLine(int index) const {
    return index < 0 ? std::nullopt : headerLines_.Get(static_cast<size_t>(index));
}

int64_t MimeWriter::AttachmentSize(int index) const {
    // A negative index asks for the sum over all attachments.
    if (index < 0) {
        int64_t total = 0;
        for (const Attachment& a : attachments_) {
            total += a.size;
        }
        return total;
    }
    // Index 0 is the head of the list: the attachment added last.
    const size_t count = attachments_.size();
    // With three attachments, index 0 reads slot 2 and index 2 reads slot 0; index 3 gives 0.
    return static_cast<size_t>(index) < count
               ? attachments_[count - 1 - static_cast<size_t>(index)].size
               : 0;
}

int MimeWriter::WriteParts(ByteSource& body, ByteSource& destination) {
    // The leading CR LF ends the content before it, because the part writers add no line break of
    // their own.
    const std::string boundaryLine = "\r\n--" + boundary_ + "\r\n";
    if (!detail::WriteWhole(destination, kPreamble) ||
        !detail::WriteWhole(destination, boundaryLine)) {
        return kShortWrite;
    }
    Attachment bodyPart;
    bodyPart.contentType = "text/plain";
    bodyPart.name = "";
    if (const int result = detail::WritePart(bodyPart, body, destination); result != kMailOk) {
        return result;
    }
    // Walks backwards, so the newest attachment is written first, in the order AttachmentSize
    // numbers them.
    for (auto it = attachments_.rbegin(); it != attachments_.rend(); ++it) {
        if (!detail::WriteWhole(destination, boundaryLine)) {
            return kShortWrite;
        }
        if (!it->source) {
            return kNoRecord;
        }
        if (const int result = detail::WritePart(*it, *it->source, destination);
            result != kMailOk) {
            return result;
        }
    }
    return kMailOk;
}

int MimeWriter::Encode(ByteSource& body, ByteSource& destination, bool append) {
    if (const int opened = detail::OpenForEncoding(body, destination, append); opened != kMailOk) {
        return opened;
    }
    int result = kMailOk;
    if (attachments_.empty()) {
        result = detail::CopyInBlocks(body, destination, kBodyBlock);
    } else {
        result = WriteParts(body, destination);
        // Written even after a part has failed. The earlier failure stays the result, and
        // kClosingLineFailed is given only when the parts themselves succeeded.
        const bool closed = detail::WriteWhole(destination, "\r\n--" + boundary_ + "--\r\n");
        if (result == kMailOk && !closed) {
            result = kClosingLineFailed;
        }
    }
    // Both closes run before their results are combined; written directly into the && below, a
    // failed body close would skip closing the destination.
    const bool bodyClosed = body.Close() == 0;
    const bool destinationClosed = destination.Close() == 0;
    RenewBoundary(false);
    return bodyClosed && destinationClosed ? result : kSourceCloseFailed;
}

}  // namespace pv::mail
