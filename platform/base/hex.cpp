/*
 * Converts bytes to hex text and back; the parsers reject the whole input at the first character
 * that is not a hex digit.
 */
#include "pv/base/hex.h"

namespace pv::base {

std::string ToHex(std::string_view bytes, HexCase letters) {
    std::string out;
    out.reserve(bytes.size() * 2);
    for (const unsigned char c : bytes) {
        out += HexDigit(c >> 4, letters);
        out += HexDigit(c, letters);
    }
    return out;
}

std::optional<uint32_t> ParseHexWord(std::string_view text) {
    // Eight digits fill the 32 bits exactly, so the shift below never loses any. Prefixes such as
    // "0x" are refused.
    if (text.empty() || text.size() > 8) {
        return std::nullopt;
    }
    uint32_t value = 0;
    for (const char c : text) {
        const int digit = HexDigitValue(static_cast<unsigned char>(c));
        if (digit < 0) {
            return std::nullopt;
        }
        value = value << 4 | static_cast<uint32_t>(digit);
    }
    return value;
}

// Empty text gives an empty string, not nullopt. "4a" gives 4 * 16 + 10 = 74, the byte 'J'.
std::optional<std::string> FromHex(std::string_view hex) {
    if (hex.size() % 2 != 0) {
        return std::nullopt;
    }
    std::string out(hex.size() / 2, '\0');
    for (std::size_t i = 0; i < out.size(); ++i) {
        const int high = HexDigitValue(static_cast<unsigned char>(hex[2 * i]));
        const int low = HexDigitValue(static_cast<unsigned char>(hex[2 * i + 1]));
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        out[i] = static_cast<char>(high * 16 + low);
    }
    return out;
}

}  // namespace pv::base
