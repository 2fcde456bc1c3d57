/*
 * Judges the text of stream replies and finds where picture bytes begin. CheckFirstReply decides
 * over an opening reply: without the OK status RefusalResult picks the failure, otherwise
 * FindLengthLine reads the length line through the shared header reader. The functions that look
 * for a picture's start return offsets counted from the beginning of the text passed in, not from
 * the search position. No state is kept between calls.
 */
#include "imagecontrol/fetch/stream_dialect.h"

#include "imagecontrol/fetch/fetch_context.h"
#include "imagecontrol/http/header_reader.h"
#include "pv/base/byte_reader.h"

namespace pv::imagecontrol::fetch {

namespace {

constexpr std::string_view kCrLf = "\r\n";

// The length line of a picture: 1 to 6 characters read as atoi reads them,
// a value of 1 to 100,000, ended by CR LF. The window searched may already
// hold the next picture's header: the first line counts.
constexpr http::LengthDialect kPictureLength = {
    .number = http::LengthDialect::Number::kLeadingNumber,
    .maxTextLength = 6,
    .minValue = 1,
    .maxValue = kMaxPictureLength,
    .lineEndRequired = true,
};

bool Has(std::string_view text, std::string_view needle) {
    return text.find(needle) != std::string_view::npos;
}

}  // namespace

// The codes are searched in the whole text in the order 400, 401, 403, and the first one found
// decides. "HTTP/1.0 401 Unauthorized" gives 5; a text with none of the three gives 0.
int RefusalResult(std::string_view reply) {
    if (Has(reply, "400")) {
        return 3;
    }
    if (Has(reply, "401")) {
        return 5;
    }
    if (Has(reply, "403")) {
        return 4;
    }
    return 0;
}

// Reads the code by its place: in "HTTP/1.0 200 OK" the blank is at 8, the digits are at 9 to 11
// and the result is 200. A text of another shape, or one cut inside the code, gives 0.
int ReplyStatusCode(std::string_view reply) {
    if (!reply.starts_with("HTTP/")) {
        return 0;
    }
    const std::size_t blank = reply.find(' ');
    if (blank == std::string_view::npos || reply.size() < blank + 4) {
        return 0;
    }
    int code = 0;
    for (std::size_t i = blank + 1; i < blank + 4; ++i) {
        const char digit = reply[i];
        if (digit < '0' || digit > '9') {
            return 0;
        }
        code = code * 10 + (digit - '0');
    }
    // The code is followed by a blank (the reason text) or the line's end.
    if (reply.size() > blank + 4 && reply[blank + 4] != ' ' && reply[blank + 4] != '\r') {
        return 0;
    }
    return code;
}

// No value means there is nothing to refuse yet: the first line is incomplete, is not HTTP, or
// reports OK. A held 0 is different: the status is not OK, but RefusalResult knows no code in it.
std::optional<int> ShortReplyRefusal(std::string_view reply) {
    base::ByteReader reader(reply);
    const std::optional<std::string_view> statusLine = reader.takeUntil(kCrLf);
    if (!statusLine || !statusLine->starts_with("HTTP/") || reply.starts_with(kOkStatus)) {
        return std::nullopt;
    }
    return RefusalResult(reply);
}

LengthLine FindLengthLine(std::string_view bytes) {
    const http::ContentLength found = http::ReadContentLength(bytes, kPictureLength);
    LengthLine line;
    line.lineEnd = found.lineEnd;
    switch (found.status) {
        case http::ContentLength::kAbsent:
            line.status = LengthLine::kMissing;
            break;
        case http::ContentLength::kNoLineEnd:
            line.status = LengthLine::kNoLineEnd;
            // Without a line end there is no position to go on from, so the reader's value is not
            // passed on.
            line.lineEnd = 0;
            break;
        case http::ContentLength::kValid:
        case http::ContentLength::kOutOfRange:
            line.status = found.status == http::ContentLength::kValid ? LengthLine::kOk
                                                                      : LengthLine::kOutOfRange;
            // The length is filled in for an out-of-range value too; callers must look at the
            // status before using it.
            line.length = static_cast<int32_t>(found.value);
            break;
        default:
            line.status = LengthLine::kBadText;
            break;
    }
    return line;
}

FirstReply CheckFirstReply(std::string_view reply) {
    FirstReply first;
    if (reply.find(kOkStatus) == std::string_view::npos) {
        first.failure = RefusalResult(reply);
        return first;
    }
    first.line = FindLengthLine(reply);
    if (first.line.status == LengthLine::kOutOfRange) {
        first.failure = kFetchSessionEnded;
    } else if (first.line.status != LengthLine::kOk) {
        first.failure = kFetchNoSession;
    }
    return first;
}

std::optional<std::size_t> CgiPictureStart(std::string_view bytes, std::size_t from) {
    constexpr std::string_view kMark = "image/jpeg\r\n\r\n";
    if (from > bytes.size()) {
        return std::nullopt;
    }
    // The mark matches only when image/jpeg ends the last header line, directly before the blank
    // line. Found at 40, its 14 characters put the picture at 54.
    const std::size_t at = bytes.find(kMark, from);
    if (at == std::string_view::npos) {
        return std::nullopt;
    }
    return at + kMark.size();
}

std::optional<std::size_t> HeaderEndFrom(std::string_view bytes, std::size_t from) {
    if (from > bytes.size()) {
        return std::nullopt;
    }
    const std::size_t at = bytes.find("\r\n\r\n", from);
    if (at == std::string_view::npos) {
        return std::nullopt;
    }
    return at + 4;
}

// Steps over the CR LF of the length line, looks for the next CR LF and skips it with the two
// bytes behind it. With the length line ending at 50 and a blank line following, the search starts
// at 52, hits there and gives 56.
std::optional<std::size_t> PeerPictureStart(std::string_view bytes, std::size_t lengthLineEnd) {
    const std::size_t nextLine = lengthLineEnd + kCrLf.size();
    if (nextLine > bytes.size()) {
        return std::nullopt;
    }
    const std::size_t at = bytes.find(kCrLf, nextLine);
    if (at == std::string_view::npos || at + 4 > bytes.size()) {
        return std::nullopt;
    }
    return at + 4;
}

PanTiltText ParsePanTilt(std::string_view header) {
    PanTiltText result;
    const std::size_t marker = header.find("_PT_");
    if (!Has(header, "Date:") || marker == std::string_view::npos) {
        return result;
    }
    base::ByteReader reader(header);
    reader.skip(marker + 4);
    const std::optional<std::string_view> xText = reader.takeUntil("_");
    if (!xText) {
        return result;
    }
    // An x text that is empty or longer than three characters gets a status of its own, apart from
    // a header without the marker.
    if (xText->empty() || xText->size() > 3) {
        result.status = PanTiltText::kBadLength;
        return result;
    }
    base::ByteReader yReader(header);
    // The y text is read at a fixed offset from the marker: in "_PT_045_010" x is "045" at 4 and y
    // is "010" at 8. Fewer than three characters left there means no result.
    yReader.skip(marker + 8);
    const std::string_view yText = yReader.takeText(3);
    if (yReader.overflow()) {
        return result;
    }
    result.x = http::LeadingNumber(*xText);
    result.y = http::LeadingNumber(yText);
    result.status = PanTiltText::kOk;
    return result;
}

}  // namespace pv::imagecontrol::fetch
