// Addresses in the byte order of the wire (first octet first) and their
// texts: dotted IPv4 ("192.168.0.20") and the MAC address as six decimal
// numbers ("0.17.34.51.68.85"), the form the hosts read and write.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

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

}  // namespace pv::discovery
