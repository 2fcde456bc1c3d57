// Hexadecimal digits and texts, the one copy for every layer: GUIDs,
// protected settings values, escapes of regular expressions.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pv::base {

// The value of a hex digit (0-9, a-f, A-F) of any character type; -1 for
// anything else.
constexpr int HexDigitValue(char32_t c) {
    if (c >= U'0' && c <= U'9') {
        return static_cast<int>(c - U'0');
    }
    if (c >= U'a' && c <= U'f') {
        return static_cast<int>(c - U'a') + 10;
    }
    if (c >= U'A' && c <= U'F') {
        return static_cast<int>(c - U'A') + 10;
    }
    return -1;
}

enum class HexCase { kLower, kUpper };

// The digit of a value 0 to 15 (higher bits are ignored).
constexpr char HexDigit(unsigned value, HexCase letters = HexCase::kLower) {
    constexpr std::string_view kLower = "0123456789abcdef";
    constexpr std::string_view kUpper = "0123456789ABCDEF";
    return (letters == HexCase::kUpper ? kUpper : kLower)[value & 0xF];
}

// Two digits per byte.
std::string ToHex(std::string_view bytes, HexCase letters = HexCase::kLower);

// A number of 1 to 8 hex digits; nothing for an empty or longer text or a
// character that is no hex digit.
std::optional<uint32_t> ParseHexWord(std::string_view text);
// The bytes of a text of two digits per byte; nothing for an odd length or
// a character that is no hex digit.
std::optional<std::string> FromHex(std::string_view hex);

}  // namespace pv::base
