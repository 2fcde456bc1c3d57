/*
 * Reads decimal numbers from the front of a text, skipping leading blanks and ignoring what
 * follows, and clamps them to the 32-bit range instead of overflowing.
 */
#include "viewercontrol/control/number_text.h"

#include <algorithm>
#include <limits>

namespace pv::viewercontrol {

namespace {

// Reads a number at `pos` as LeadingDecimal does and moves `pos` behind it.
std::optional<int64_t> ReadNumber(std::string_view text, std::size_t& pos) {
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) {
        ++pos;
    }
    bool negative = false;
    if (pos < text.size() && (text[pos] == '-' || text[pos] == '+')) {
        negative = text[pos] == '-';
        ++pos;
    }
    constexpr int64_t kLimit = int64_t{std::numeric_limits<int32_t>::max()} + 1;
    int64_t value = 0;
    const std::size_t firstDigit = pos;
    for (; pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; ++pos) {
        // Clamping at each digit keeps value at or below 2147483648, so the next multiplication
        // fits in 64 bits however long the text is.
        value = std::min(value * 10 + (text[pos] - '0'), kLimit);
    }
    if (pos == firstDigit) {
        return std::nullopt;
    }
    // The limit is one above the largest int32_t so that -2147483648 survives; a positive
    // 2147483648 becomes 2147483647.
    value = negative ? -value : std::min(value, kLimit - 1);
    return value;
}

}  // namespace

std::optional<int32_t> LeadingDecimal(std::string_view text) {
    std::size_t pos = 0;
    const std::optional<int64_t> value = ReadNumber(text, pos);
    if (!value) {
        return std::nullopt;
    }
    return static_cast<int32_t>(*value);
}

std::optional<int64_t> FirmwareValue(std::string_view version) {
    std::size_t pos = 0;
    const std::optional<int64_t> major = ReadNumber(version, pos);
    if (!major || pos >= version.size() || version[pos] != '.') {
        return std::nullopt;
    }
    ++pos;
    const std::optional<int64_t> minor = ReadNumber(version, pos);
    if (!minor) {
        return std::nullopt;
    }
    // The minor part counts as a whole number, not as a fraction: "1.57" gives 157 and "1.5" gives
    // 105.
    return 100 * *major + *minor;
}

}  // namespace pv::viewercontrol
