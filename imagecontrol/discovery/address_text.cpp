/*
 * Writes IPv4 and MAC addresses as dotted decimal and reads IPv4 text back by splitting it at the
 * dots and checking each piece.
 */
#include "imagecontrol/discovery/address_text.h"

namespace pv::discovery {

namespace {

// No padding, and decimal for a MAC too: bytes 0, 26, 255 give "0.26.255".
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

// Stops after maxParts pieces and drops the rest: "1.2.3" with 2 gives "1" and "2". Empty pieces
// are kept, so "1." gives "1" and "".
std::vector<std::string_view> DottedPieces(std::string_view text, std::size_t maxParts) {
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    while (pieces.size() < maxParts) {
        const std::size_t dot = text.find('.', start);
        if (dot == std::string_view::npos) {
            pieces.push_back(text.substr(start));
            break;
        }
        pieces.push_back(text.substr(start, dot - start));
        start = dot + 1;
    }
    return pieces;
}

ParsedIPv4 ParseIPv4(std::string_view text) {
    ParsedIPv4 parsed;
    if (text.empty()) {
        parsed.ok = true;
        return parsed;
    }
    // Asks for one piece more than fits, so "1.2.3.4.5" yields five and is rejected instead of
    // being cut to four.
    const std::vector<std::string_view> pieces = DottedPieces(text, parsed.address.size() + 1);
    if (pieces.size() != parsed.address.size()) {
        return {};
    }
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const std::string_view piece = pieces[i];
        if (piece.empty() || piece.find_first_not_of("0123456789") != std::string_view::npos) {
            return {};
        }
        // Values above 255 become 256, enough to fail the check below.
        const unsigned value = LeadingDecimal(piece, [](unsigned v) { return v > 255 ? 256 : v; });
        if (value > 255) {
            return {};
        }
        parsed.address[i] = static_cast<uint8_t>(value);
    }
    parsed.ok = true;
    return parsed;
}

}  // namespace pv::discovery
