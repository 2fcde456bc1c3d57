/*
 * Reads dotted decimal text into numbers without ever failing, and leaves it to the caller to
 * judge the result with the two checks.
 */
#include "imagecontrol/control/dotted_text.h"

#include <algorithm>

namespace pv::imagecontrol {

std::vector<uint32_t> DottedParts(std::string_view text, std::size_t maxParts) {
    std::vector<uint32_t> parts;
    std::size_t start = 0;
    // The "<=" lets an empty last part count: "1." gives 1 and 0, and an empty text gives a single
    // 0.
    while (parts.size() < maxParts && start <= text.size()) {
        const std::size_t dot = std::min(text.find('.', start), text.size());
        uint32_t value = 0;
        for (std::size_t i = start; i < dot && text[i] >= '0' && text[i] <= '9'; ++i) {
            // Large values are pinned instead of wrapping round: "4294967297" ends as 1000000000,
            // not 1, so HasPartOver255 still catches it.
            value = value > 100000000u ? 1000000000u : value * 10 + uint32_t(text[i] - '0');
        }
        parts.push_back(value);
        start = dot + 1;
    }
    return parts;
}

// Dots alone do not pass, but "1..2" does.
bool IsDottedNumber(std::string_view text) {
    const bool onlyDigitsAndDots = std::all_of(
        text.begin(), text.end(), [](char c) { return c == '.' || (c >= '0' && c <= '9'); });
    const bool anyDigit =
        std::any_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    return onlyDigitsAndDots && anyDigit;
}

bool HasPartOver255(const std::vector<uint32_t>& parts) {
    return std::any_of(parts.begin(), parts.end(), [](uint32_t p) { return p > 255; });
}

}  // namespace pv::imagecontrol
