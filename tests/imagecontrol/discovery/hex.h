// Bytes written as the layout tables write them: hexadecimal pairs, blanks
// ignored, "..." standing for a run of zero bytes up to a given size.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pv::discovery::test {

inline std::vector<uint8_t> Hex(std::string_view text) {
    std::vector<uint8_t> out;
    int high = -1;
    for (const char c : text) {
        int v = -1;
        if (c >= '0' && c <= '9') {
            v = c - '0';
        } else if (c >= 'a' && c <= 'f') {
            v = c - 'a' + 10;
        } else if (c >= 'A' && c <= 'F') {
            v = c - 'A' + 10;
        }
        if (v < 0) {
            continue;
        }
        if (high < 0) {
            high = v;
        } else {
            out.push_back(static_cast<uint8_t>(high * 16 + v));
            high = -1;
        }
    }
    return out;
}

// `head` followed by zero bytes up to `size`.
inline std::vector<uint8_t> HexPadded(std::string_view head, std::size_t size) {
    std::vector<uint8_t> out = Hex(head);
    out.resize(size, 0);
    return out;
}

inline std::string ToHex(const std::vector<uint8_t>& bytes) {
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i > 0) {
            out += ' ';
        }
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 15];
    }
    return out;
}

}  // namespace pv::discovery::test
