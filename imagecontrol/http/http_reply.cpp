#include "imagecontrol/http/http_reply.h"

#include <string>

#include "imagecontrol/http/byte_reader.h"

namespace pv::http {
namespace {

std::optional<BodyLength> LengthAfter(std::string_view header, std::string_view name,
                                      size_t maxLength) {
    ByteReader reader(header);
    std::optional<size_t> at = reader.find(name);
    if (!at) {
        return std::nullopt;
    }
    reader.skip(*at + name.size());
    std::optional<std::string_view> text = reader.takeUntil("\r\n");
    std::string_view digits = text ? *text : reader.rest();
    size_t first = digits.find_first_not_of(" \t");
    size_t last = digits.find_last_not_of(" \t");
    if (first == std::string_view::npos) {
        return BodyLength{BodyLength::Unusable, 0};
    }
    digits = digits.substr(first, last - first + 1);
    size_t value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') {
            return BodyLength{BodyLength::Unusable, 0};
        }
        size_t digit = static_cast<size_t>(c - '0');
        if (value > (maxLength - digit) / 10 || digit > maxLength) {
            return BodyLength{BodyLength::Unusable, 0};
        }
        value = value * 10 + digit;
    }
    return BodyLength{BodyLength::Valid, value};
}

}  // namespace

bool Contains(std::string_view text, std::string_view needle) {
    return text.find(needle) != std::string_view::npos;
}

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
    for (size_t n = kHeaderEnd.size() - 1; n > 0; --n) {
        if (bytes.ends_with(kHeaderEnd.substr(0, n))) {
            return n;
        }
    }
    return 0;
}

BodyLength FindBodyLength(std::string_view header, size_t maxLength) {
    BodyLength length;
    if (std::optional<BodyLength> lower = LengthAfter(header, "Content-length:", maxLength)) {
        length = *lower;
    }
    if (std::optional<BodyLength> upper = LengthAfter(header, "Content-Length:", maxLength)) {
        length = *upper;
    }
    return length;
}

int PostTextResult(std::string_view reply) {
    if (Contains(reply, "HTTP/1.0 204 No Content") || Contains(reply, "200")) {
        return -1;
    }
    for (int code = 400; code <= 409; ++code) {
        if (Contains(reply, std::to_string(code))) {
            return code;
        }
    }
    return 0;
}

}  // namespace pv::http
