// The dotted number texts that hosts give the control: IPv4 addresses
// ("192.168.0.20") and MAC addresses as six decimal parts ("0.1.2.3.4.5").
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace pv::imagecontrol {

// The decimal parts of a text split at its dots, each read from its leading
// digits (no digits reads 0; a huge value saturates). At most `maxParts`
// parts are read.
std::vector<uint32_t> DottedParts(std::string_view text, std::size_t maxParts);

// True for a text of digits and dots only, with at least one digit: the
// texts that are taken as a numeric address rather than a host name.
bool IsDottedNumber(std::string_view text);

// True when any part is 256 or more.
bool HasPartOver255(const std::vector<uint32_t>& parts);

}  // namespace pv::imagecontrol
