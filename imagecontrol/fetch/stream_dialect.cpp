#include "imagecontrol/fetch/stream_dialect.h"

#include "imagecontrol/control/acquisition_thread.h"
#include "imagecontrol/http/byte_reader.h"

namespace pv::imagecontrol::fetch {

namespace {

constexpr std::string_view kCrLf = "\r\n";
constexpr std::string_view kLengthName = "Content-length:";

bool Has(std::string_view text, std::string_view needle) {
    return text.find(needle) != std::string_view::npos;
}

}  // namespace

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

std::optional<int> ShortReplyRefusal(std::string_view reply) {
    http::ByteReader reader(reply);
    const std::optional<std::string_view> statusLine = reader.takeUntil(kCrLf);
    if (!statusLine || !statusLine->starts_with("HTTP/") || reply.starts_with(kOkStatus)) {
        return std::nullopt;
    }
    return RefusalResult(reply);
}

int32_t LeadingNumber(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    int32_t value = 0;
    for (int digits = 0; i < text.size() && digits < 9 && text[i] >= '0' && text[i] <= '9';
         ++i, ++digits) {
        value = value * 10 + (text[i] - '0');
    }
    return negative ? -value : value;
}

LengthLine FindLengthLine(std::string_view bytes) {
    LengthLine line;
    http::ByteReader reader(bytes);
    const std::optional<std::size_t> at = reader.find(kLengthName);
    if (!at) {
        return line;
    }
    reader.skip(*at + kLengthName.size());
    const std::size_t valueAt = reader.position();
    const std::optional<std::string_view> text = reader.takeUntil(kCrLf);
    if (!text) {
        line.status = LengthLine::kNoLineEnd;
        return line;
    }
    line.lineEnd = valueAt + text->size();
    if (text->empty() || text->size() > 6) {
        line.status = LengthLine::kBadText;
        return line;
    }
    line.length = LeadingNumber(*text);
    line.status = line.length >= 1 && line.length <= kMaxPictureLength ? LengthLine::kOk
                                                                       : LengthLine::kOutOfRange;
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
    http::ByteReader reader(header);
    reader.skip(marker + 4);
    const std::optional<std::string_view> xText = reader.takeUntil("_");
    if (!xText) {
        return result;
    }
    if (xText->empty() || xText->size() > 3) {
        result.status = PanTiltText::kBadLength;
        return result;
    }
    http::ByteReader yReader(header);
    yReader.skip(marker + 8);
    const std::string_view yText = yReader.take(3);
    if (yReader.overflow()) {
        return result;
    }
    result.x = LeadingNumber(*xText);
    result.y = LeadingNumber(yText);
    result.status = PanTiltText::kOk;
    return result;
}

}  // namespace pv::imagecontrol::fetch
