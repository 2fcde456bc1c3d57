/*
 * Pure conversions for the motion pages: region coordinates to a control's picture size, and typed
 * text to an on-time in seconds.
 */
#include "viewer/recording/motion_page_values.h"

#include <cctype>
#include <charconv>
#include <cmath>

namespace pv::viewer {

namespace {

constexpr std::int32_t kLongestOnTime = 9999;

std::int32_t Scaled(std::int32_t value, double factor) {
    // Under the default rounding mode, 5 at factor 0.5 is 2.5 and gives 2, while 7 gives 3.5 and
    // then 4.
    return static_cast<std::int32_t>(std::nearbyint(static_cast<double>(value) * factor));
}

}  // namespace

double RegionFactor(std::int32_t pictureHeight, bool viewerControl) {
    if (pictureHeight == 0) {
        return viewerControl ? 2.0 : 1.0;
    }
    // Both limits are strict: a height of 240 gives 1 and 120 gives 0.5.
    if (pictureHeight > 240) {
        return 2.0;
    }
    if (pictureHeight > 120) {
        return 1.0;
    }
    return 0.5;
}

MotionRegion ScaleRegion(const MotionRegion& region, double factor) {
    return MotionRegion{Scaled(region.Left, factor), Scaled(region.Top, factor),
                        Scaled(region.Right, factor), Scaled(region.Bottom, factor)};
}

std::optional<std::int32_t> ParseOnTime(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())) != 0) {
        text.remove_prefix(1);
    }
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())) != 0) {
        text.remove_suffix(1);
    }
    // Digits with at most one decimal point; no sign, no exponent.
    if (text.empty() || text == ".") {
        return std::nullopt;
    }
    // Checked first because from_chars would itself accept a minus sign, "inf" and "nan".
    for (const char c : text) {
        if (std::isdigit(static_cast<unsigned char>(c)) == 0 && c != '.') {
            return std::nullopt;
        }
    }
    double value = 0;
    const auto [end, error] =
        std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
    // Parsing "1.2.3" stops at the second point, so the end check refuses it. The limit is tested
    // before rounding: 9999.4 is refused, not rounded down to 9999.
    if (error != std::errc() || end != text.data() + text.size() || value > kLongestOnTime) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(std::nearbyint(value));
}

}  // namespace pv::viewer
