#pragma once

#include <string_view>

namespace pv::common::detail {

// Reads the number at the front of a text the way the classic Val does: blanks (space, tab,
// CR, LF) are skipped anywhere, an optional sign, digits, and with withFraction a fraction after
// a full stop; reading stops at the first other character, and nothing readable gives 0.
double ValNumber(std::u16string_view text, bool withFraction);

// Rounds to the nearest whole number, an exact half to the even neighbour.
double RoundHalfEven(double value);

}  // namespace pv::common::detail
