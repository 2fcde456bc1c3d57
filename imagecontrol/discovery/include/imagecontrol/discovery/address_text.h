// Addresses in the byte order of the wire (first octet first) and their
// texts: dotted IPv4 ("192.168.0.20") and the MAC address as six decimal
// numbers ("0.17.34.51.68.85"), the form the hosts read and write.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pv::discovery {

using Ipv4 = std::array<uint8_t, 4>;
using MacAddress = std::array<uint8_t, 6>;

// "%u.%u.%u.%u".
std::string FormatIPv4(const Ipv4& address);

struct ParsedIPv4 {
    Ipv4 address{};
    bool ok = false;
};
// An empty text is 0.0.0.0 and succeeds. Otherwise exactly four parts
// separated by "." are needed, each a decimal number below 256; anything else
// (fewer or more parts, an empty part, a letter) fails, so a mistyped
// address is never sent to a camera as some other address.
ParsedIPv4 ParseIPv4(std::string_view text);

// "%u.%u.%u.%u.%u.%u".
std::string FormatMac(const MacAddress& mac);

// The pieces of a text between its dots, at most maxParts of them (what
// follows is not looked at). An empty text is one empty piece.
std::vector<std::string_view> DottedPieces(std::string_view text, std::size_t maxParts);

// The value of a piece's leading decimal digits (0 without any), reduced by
// `reduce` after each digit so that any number of digits stays in range.
template <typename Reduce>
unsigned LeadingDecimal(std::string_view piece, Reduce reduce) {
    unsigned value = 0;
    for (std::size_t i = 0; i < piece.size() && piece[i] >= '0' && piece[i] <= '9'; ++i) {
        value = reduce(value * 10 + static_cast<unsigned>(piece[i] - '0'));
    }
    return value;
}

}  // namespace pv::discovery
