/*
 * Converts identities between braced text and sixteen bytes. Parse and str both go through the
 * bytes from left to right without swapping any group, so parsed text comes back the same except
 * for letter case.
 */
#include "platform/dispatch/guid.h"

#include "pv/base/hex.h"

namespace pv::dispatch {

namespace {

// Positions of the dashes inside the braces: 8-4-4-4-12 hex digits.
constexpr size_t kTextLength = 38;
// Indexes into the whole text, with the opening brace at 0: eight digits fill 1 to 8, so the first
// dash is at 9.
constexpr size_t kDashes[] = {9, 14, 19, 24};

bool IsDashPosition(size_t i) {
    for (size_t d : kDashes) {
        if (d == i) {
            return true;
        }
    }
    return false;
}

}  // namespace

std::optional<Guid> Guid::Parse(std::string_view text) {
    if (text.size() != kTextLength || text.front() != '{' || text.back() != '}') {
        return std::nullopt;
    }
    Guid g;
    size_t byte = 0;
    int high = -1;
    // Visits indexes 1 to 36; less four dashes that leaves 32 digits, exactly 16 bytes, so the
    // write index stays inside the array.
    for (size_t i = 1; i + 1 < text.size(); ++i) {
        if (IsDashPosition(i)) {
            if (text[i] != '-') {
                return std::nullopt;
            }
            continue;
        }
        int v = base::HexDigitValue(static_cast<unsigned char>(text[i]));
        if (v < 0) {
            return std::nullopt;
        }
        if (high < 0) {
            high = v;
        } else {
            g.bytes[byte++] = static_cast<uint8_t>(high << 4 | v);
            high = -1;
        }
    }
    return g;
}

std::string Guid::str() const {
    std::string s = "{";
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) {
            s += '-';
        }
        s += base::HexDigit(bytes[i] >> 4, base::HexCase::kUpper);
        s += base::HexDigit(bytes[i], base::HexCase::kUpper);
    }
    s += '}';
    return s;
}

}  // namespace pv::dispatch
