// Text forms of the values in the settings files. Every value is text in a
// file; a value is "given" when its text is not empty. Whole numbers are
// written in decimal, Booleans as "True" or "False"; a Boolean is read from
// those words (any letter case) or from a number (0 false, any other true).
// A text that cannot be converted to the field's type reads as not given.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pv::viewer {

// A whole number: optional blanks and sign, decimal digits, and an optional
// fraction that rounds to the nearest whole number (an exact half to the even
// neighbour). Empty for anything else or beyond +-2^53.
std::optional<std::int64_t> ParseWhole(std::string_view text);

std::optional<std::int16_t> ParseInt16(std::string_view text);
std::optional<std::int32_t> ParseInt32(std::string_view text);
std::optional<bool> ParseBool(std::string_view text);
std::optional<float> ParseSingle(std::string_view text);

// A count read from a file, held to 0..limit; empty when not a number.
std::optional<std::int32_t> ParseCount(std::string_view text, std::int32_t limit);

std::string BoolText(bool value);

}  // namespace pv::viewer
