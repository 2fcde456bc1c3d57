/*
 * Unpacks the packed WEP, WPA and address mode words into key lengths, key numbers and switches,
 * without changing the words themselves.
 */
#include "wizard/access/wireless_bit_layouts.h"

#include <algorithm>

#include "pv/common/bit_helpers.h"

namespace pv::wizard {

using common::BitTestInteger;
using common::BitTestLong;

int WepFlagWord::Key1Length() const {
    return word & 0xFF;
}

bool WepFlagWord::HexKeys() const {
    return BitTestInteger(word, 8);
}

int WepFlagWord::DefaultKey() const {
    // Bits 9 and 10 form a number from 0 to 3: bit 10 alone gives 2, both give 3.
    return (BitTestInteger(word, 9) ? 1 : 0) + (BitTestInteger(word, 10) ? 2 : 0);
}

bool WepFlagWord::WepOn() const {
    return BitTestInteger(word, 15);
}

std::array<int, 3> OtherKeyLengths(std::int32_t keyLengths) {
    // One byte per key, lowest first: 0x000D0505 gives 5, 5 and 13. The top byte is ignored.
    const auto bits = static_cast<std::uint32_t>(keyLengths);
    return {static_cast<int>(bits & 0xFF), static_cast<int>((bits >> 8) & 0xFF),
            static_cast<int>((bits >> 16) & 0xFF)};
}

std::array<int, 4> FourKeyLengths(WepFlagWord flags, std::int32_t keyLengths) {
    const std::array<int, 3> others = OtherKeyLengths(keyLengths);
    return {flags.Key1Length(), others[0], others[1], others[2]};
}

int NewerPagesKeySize(const std::array<int, 4>& lengths) {
    const bool anyShort = std::ranges::any_of(lengths, [](int length) { return length == 5; });
    const bool none = std::ranges::all_of(lengths, [](int length) { return length == 0; });
    // A single length of 5 decides for 0, as do four zeros: {13, 5, 0, 0} gives 0, {13, 0, 0, 0}
    // gives 1.
    return anyShort || none ? 0 : 1;
}

bool WpaFlagWord::WepInUse() const {
    return BitTestLong(word, 0);
}

bool WpaFlagWord::PreSharedKeyInUse() const {
    return BitTestLong(word, 1);
}

bool AddressModeWord::FixedAddress() const {
    return BitTestLong(word, 0);
}

bool AddressModeWord::Dhcp() const {
    // Both bits must be set, as in 0x402; either one alone does not count as DHCP.
    return BitTestLong(word, 1) && BitTestLong(word, 10);
}

}  // namespace pv::wizard
