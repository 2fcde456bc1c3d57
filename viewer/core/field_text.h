// Setting a typed field from the text of its key, and the text written for a
// field. Shared by the readers and writers of the settings files.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "pv/viewer/core/setting_values.h"

namespace pv::viewer::field_text {

// What reading does when a key gives no value.
enum class WhenMissing {
    kUnchanged,  // the field keeps its value
    kClear,      // 0, false or empty
    kFive,       // 5
};

template <typename T>
std::optional<T> Convert(std::string_view text) {
    if constexpr (std::is_same_v<T, bool>) {
        return ParseBool(text);
    } else if constexpr (std::is_same_v<T, std::int16_t>) {
        return ParseInt16(text);
    } else if constexpr (std::is_same_v<T, std::int32_t>) {
        return ParseInt32(text);
    } else if constexpr (std::is_same_v<T, float>) {
        return ParseSingle(text);
    } else {
        static_assert(std::is_same_v<T, std::string>);
        return std::string(text);
    }
}

// The value the text gives: a non-empty text that converts to T (a stored 0
// included). With a limit above 0 the field is a count, held to 0..limit.
template <typename T>
std::optional<T> GivenValue(std::string_view text, std::int32_t limit = 0) {
    if (text.empty()) {
        return std::nullopt;
    }
    if constexpr (std::is_integral_v<T> && !std::is_same_v<T, bool>) {
        if (limit > 0) {
            const auto count = ParseCount(text, limit);
            return count ? std::optional<T>(static_cast<T>(*count)) : std::nullopt;
        }
    }
    return Convert<T>(text);
}

template <typename T>
void SetFromText(T& field, std::string_view text, WhenMissing missing, std::int32_t limit = 0) {
    if (auto value = GivenValue<T>(text, limit)) {
        field = std::move(*value);
        return;
    }
    switch (missing) {
        case WhenMissing::kUnchanged:
            return;
        case WhenMissing::kFive:
            if constexpr (std::is_arithmetic_v<T> && !std::is_same_v<T, bool>) {
                field = T{5};
                return;
            }
            [[fallthrough]];
        case WhenMissing::kClear:
            field = T{};
            return;
    }
}

template <typename T>
std::string TextOf(const T& value) {
    if constexpr (std::is_same_v<T, bool>) {
        return BoolText(value);
    } else if constexpr (std::is_same_v<T, std::string>) {
        return value;
    } else {
        return std::to_string(value);
    }
}

}  // namespace pv::viewer::field_text
