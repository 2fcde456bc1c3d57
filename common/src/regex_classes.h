#pragma once

// Members of the shorthand classes of patterns, as bracket-expression text.

#include <string_view>

namespace pv::common::regex_detail {

// \w: letters, digits, the underscore and the two characters U+0080 and U+F8F8.
inline constexpr std::u16string_view kWordMembers = u"a-zA-Z0-9_\u0080\uF8F8";
// \d: the digits.
inline constexpr std::u16string_view kDigitMembers = u"0-9";
// \s: the blank, the pair CR LF (written \n), tab, carriage return and line feed.
inline constexpr std::u16string_view kSpaceMembers = u" \\n\t\r\n";
// The line break the engine knows: carriage return and line feed.
inline constexpr std::u16string_view kCrLf = u"\r\n";

}  // namespace pv::common::regex_detail
