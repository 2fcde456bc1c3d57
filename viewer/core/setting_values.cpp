/*
 * Turns the text of settings into typed values and rejects what does not fit instead of guessing.
 * ParseWhole does the work for all whole numbers: the 16-bit and 32-bit forms narrow its result,
 * ParseCount clamps it, and ParseBool falls back on it when the text is neither of its two words.
 * Single-precision numbers go their own way through std::from_chars.
 */
#include "pv/viewer/core/setting_values.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace pv::viewer {

namespace {

// Up to 2^53 a double can hold every whole number exactly.
constexpr std::int64_t kWholeLimit = std::int64_t{1} << 53;

std::string_view Trim(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && blank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Folds only the letters A to Z, so the result does not depend on the locale. Texts of different
// length never match.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        const auto lower = [](char c) {
            return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        };
        return lower(x) == lower(y);
    });
}

// Passes an empty value on and turns one outside the range of T into an empty one, so the cast
// never cuts off bits.
template <typename T>
std::optional<T> Narrow(std::optional<std::int64_t> value) {
    if (!value || *value < std::numeric_limits<T>::min() ||
        *value > std::numeric_limits<T>::max()) {
        return std::nullopt;
    }
    return static_cast<T>(*value);
}

}  // namespace

std::optional<std::int64_t> ParseWhole(std::string_view text) {
    text = Trim(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    const std::size_t dot = text.find('.');
    const std::string_view whole = text.substr(0, dot);
    const std::string_view fraction =
        dot == std::string_view::npos ? std::string_view{} : text.substr(dot + 1);
    // Rejects an empty text, a sign alone and a dot alone. One side of the dot is enough: "5."
    // gives 5 and ".7" gives 1.
    if (whole.empty() && fraction.empty()) {
        return std::nullopt;
    }
    if (!std::all_of(whole.begin(), whole.end(), IsDigit) ||
        !std::all_of(fraction.begin(), fraction.end(), IsDigit)) {
        return std::nullopt;
    }
    std::int64_t value = 0;
    for (char c : whole) {
        value = value * 10 + (c - '0');
        // Checked after every digit, so the value stays far below the 64-bit limit however many
        // digits follow.
        if (value > kWholeLimit) {
            return std::nullopt;
        }
    }
    // Round by the fraction: above one half up, exactly one half to even.
    if (!fraction.empty()) {
        const char first = fraction.front();
        const bool rest_nonzero =
            std::any_of(fraction.begin() + 1, fraction.end(), [](char c) { return c != '0'; });
        // The sign is applied only after rounding, so both signs round alike: "2.5" gives 2, "3.5"
        // gives 4, "2.51" gives 3 and "-3.5" gives -4.
        if (first > '5' || (first == '5' && (rest_nonzero || value % 2 == 1))) {
            ++value;
        }
    }
    return negative ? -value : value;
}

std::optional<std::int16_t> ParseInt16(std::string_view text) {
    // Rounding comes before the range check: "32767.4" gives 32767, but "32767.5" rounds to 32768
    // and reads as not given.
    return Narrow<std::int16_t>(ParseWhole(text));
}

std::optional<std::int32_t> ParseInt32(std::string_view text) {
    return Narrow<std::int32_t>(ParseWhole(text));
}

std::optional<bool> ParseBool(std::string_view text) {
    const std::string_view word = Trim(text);
    if (EqualsIgnoringCase(word, "true")) {
        return true;
    }
    if (EqualsIgnoringCase(word, "false")) {
        return false;
    }
    // Numbers are rounded first, so "0.4" is false and "-1" is true.
    if (const auto number = ParseWhole(word)) {
        return *number != 0;
    }
    return std::nullopt;
}

std::optional<float> ParseSingle(std::string_view text) {
    text = Trim(text);
    // std::from_chars accepts a minus sign but no plus sign.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
    }
    float value = 0;
    const auto [end, error] =
        std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
    // The whole text must be used up, so "1.5x" fails, and so does "1e5" in the fixed format. The
    // finite test turns away "inf" and "nan", which from_chars accepts.
    if (text.empty() || error != std::errc{} || end != text.data() + text.size() ||
        !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

std::optional<std::int32_t> ParseCount(std::string_view text, std::int32_t limit) {
    const auto value = ParseWhole(text);
    if (!value) {
        return std::nullopt;
    }
    // Clamped in 64 bits before the cast. With a limit of 4096, "-3" gives 0 and "5000" gives
    // 4096.
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(*value, 0, limit));
}

std::string BoolText(bool value) {
    return value ? "True" : "False";
}

}  // namespace pv::viewer
