#include "imagecontrol/discovery/address_text.h"

namespace pv::discovery {

namespace {

template <std::size_t N>
std::string JoinDecimal(const std::array<uint8_t, N>& bytes) {
    std::string text;
    for (std::size_t i = 0; i < N; ++i) {
        if (i > 0) {
            text += '.';
        }
        text += std::to_string(bytes[i]);
    }
    return text;
}

}  // namespace

std::string FormatIPv4(const Ipv4& address) {
    return JoinDecimal(address);
}

std::string FormatMac(const MacAddress& mac) {
    return JoinDecimal(mac);
}

ParsedIPv4 ParseIPv4(std::string_view text) {
    ParsedIPv4 parsed;
    if (text.empty()) {
        parsed.ok = true;
        return parsed;
    }
    std::size_t part = 0;
    std::size_t start = 0;
    while (true) {
        const std::size_t dot = text.find('.', start);
        const std::string_view piece = text.substr(
            start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
        if (part >= parsed.address.size() || piece.empty()) {
            return {};
        }
        unsigned value = 0;
        for (const char c : piece) {
            if (c < '0' || c > '9') {
                return {};
            }
            value = value > 255 ? 256 : value * 10 + static_cast<unsigned>(c - '0');
        }
        if (value > 255) {
            return {};
        }
        parsed.address[part++] = static_cast<uint8_t>(value);
        if (dot == std::string_view::npos) {
            break;
        }
        start = dot + 1;
    }
    parsed.ok = part == parsed.address.size();
    if (!parsed.ok) {
        parsed.address = {};
    }
    return parsed;
}

}  // namespace pv::discovery
