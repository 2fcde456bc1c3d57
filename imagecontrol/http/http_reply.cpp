/*
 * Judges reply text for the exchange code: whether a status is accepted, where the header ends,
 * how long the body is and what a text post returns. The functions keep no state and mostly search
 * for substrings instead of parsing the status line.
 */
#include "imagecontrol/http/http_reply.h"

#include <string>

#include "imagecontrol/http/header_reader.h"

namespace pv::http {

bool Contains(std::string_view text, std::string_view needle) {
    return text.find(needle) != std::string_view::npos;
}

// "20" also lets codes such as 204 pass. The empty check matters because an empty needle is found
// in any text and would accept every status.
bool StatusAccepted(std::string_view status, std::string_view extraAccepted) {
    return Contains(status, "200") || Contains(status, "20") ||
           (!extraAccepted.empty() && Contains(status, extraAccepted));
}

std::optional<size_t> HeaderEnd(std::string_view reply) {
    size_t at = reply.find(kHeaderEnd);
    if (at == std::string_view::npos) {
        return std::nullopt;
    }
    return at + kHeaderEnd.size();
}

size_t PartialHeaderEnd(std::string_view bytes) {
    // Longest prefix first: for a CRLF CRLF terminator, bytes ending in "\r\n\r" give 3, not 1.
    for (size_t n = kHeaderEnd.size() - 1; n > 0; --n) {
        if (bytes.ends_with(kHeaderEnd.substr(0, n))) {
            return n;
        }
    }
    return 0;
}

BodyLength FindBodyLength(std::string_view header, size_t maxLength) {
    LengthDialect dialect;
    dialect.number = LengthDialect::Number::kDigits;
    dialect.maxValue = static_cast<int64_t>(maxLength);
    dialect.wholeHeader = true;
    const ContentLength length = ReadContentLength(header, dialect);
    switch (length.status) {
        case ContentLength::kAbsent:
            return BodyLength{};
        case ContentLength::kValid:
            return BodyLength{BodyLength::Valid, static_cast<size_t>(length.value)};
        // Conflicting, malformed and out-of-range lengths all end up here.
        default:
            return BodyLength{BodyLength::Unusable, 0};
    }
}

int PostTextResult(std::string_view reply) {
    if (Contains(reply, "HTTP/1.0 204 No Content") || Contains(reply, "200")) {
        return -1;
    }
    // The lowest code found wins; a 500 reply gives 0.
    for (int code = 400; code <= 409; ++code) {
        if (Contains(reply, std::to_string(code))) {
            return code;
        }
    }
    return 0;
}

}  // namespace pv::http
