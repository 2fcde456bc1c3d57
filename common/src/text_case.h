#pragma once

#include <string>
#include <string_view>

namespace pv::common::detail {

// Simple (one unit to one unit) Unicode case mapping of a UTF-16 unit; surrogates stay.
char16_t LowerChar(char16_t ch);
char16_t UpperChar(char16_t ch);

std::u16string LowerText(std::u16string_view text);
std::u16string UpperText(std::u16string_view text);

}  // namespace pv::common::detail
