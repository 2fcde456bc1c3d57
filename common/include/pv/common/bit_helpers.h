#pragma once

#include <cstdint>

namespace pv::common {

// Set, clear and test single bits of signed 16- and 32-bit configuration words. Bit numbers
// count from 0; a bit number beyond the width gives the mask 0, so setting and clearing leave
// the value unchanged and the tests give false.
void BitSetInteger(std::int16_t& value, std::uint8_t bit);
void BitClearInteger(std::int16_t& value, std::uint8_t bit);
bool BitTestInteger(std::int16_t value, std::uint8_t bit);
bool BitTestLong(std::int32_t value, std::uint8_t bit);
void BitSetLong(std::int32_t& value, std::uint8_t bit);
void BitClearLong(std::int32_t& value, std::uint8_t bit);

// value * 2^bit folded into the signed range (the bits above the width dropped); 0 for a shift
// of the full width or more.
std::int16_t Shli(std::int16_t value, std::uint8_t bit);
std::int32_t Shll(std::int32_t value, std::uint8_t bit);

// The low 16 bits read as a signed 16-bit number.
std::int16_t LongToInt(std::int32_t value);

// value modulo 2^32 as a signed 32-bit number, rounded half to even. A value that cannot be
// represented (not finite, or rounding just past the range) gives 0.
std::int32_t dblToLong(double value);

}  // namespace pv::common
