/*
 * Builds shifts and single-bit operations on wrapping into a signed range. The 16-bit shift
 * multiplies in 32 bits and wraps through LongToInt; the 32-bit one multiplies in double and wraps
 * through dblToLong. The bit helpers use a shifted 1 as their mask.
 */
#include "pv/common/bit_helpers.h"

#include <cmath>

#include "val_number.h"

namespace pv::common {

namespace {
constexpr double kTwoTo32 = 4294967296.0;
}  // namespace

std::int16_t LongToInt(std::int32_t value) {
    std::int32_t low = value & 0xFFFF;
    // Bit 15 is the sign: 0x8000 gives -32768 and 0xFFFF gives -1.
    if (low > 0x7FFF) {
        low -= 65536;
    }
    return static_cast<std::int16_t>(low);
}

std::int16_t Shli(std::int16_t value, std::uint8_t bit) {
    if (bit >= 16) {
        return 0;
    }
    // With bit at most 15 the product stays within 2^30 in size, so it cannot overflow.
    return LongToInt(static_cast<std::int32_t>(value) * (std::int32_t{1} << bit));
}

std::int32_t dblToLong(double value) {
    if (!std::isfinite(value)) {
        return 0;
    }
    double d = value;
    // -16 becomes 4294967280 here, and the next step brings it back to -16.
    if (d < 0 || d > kTwoTo32) {
        d -= std::floor(d / kTwoTo32) * kTwoTo32;
    }
    const double result = d > 2147483647.0 ? d - kTwoTo32 : d;
    const double rounded = detail::RoundHalfEven(result);
    if (rounded < -2147483648.0 || rounded > 2147483647.0) {
        return 0;  // the classic conversion overflows here; callers never pass such a value
    }
    return static_cast<std::int32_t>(rounded);
}

std::int32_t Shll(std::int32_t value, std::uint8_t bit) {
    if (bit >= 32) {
        return 0;
    }
    // The product is exact in double: 3 shifted by 31 is 6442450944, which wraps to -2147483648.
    return dblToLong(static_cast<double>(value) * std::ldexp(1.0, bit));
}

void BitSetInteger(std::int16_t& value, std::uint8_t bit) {
    value = static_cast<std::int16_t>(value | Shli(1, bit));
}

void BitClearInteger(std::int16_t& value, std::uint8_t bit) {
    value = static_cast<std::int16_t>(value & ~Shli(1, bit));
}

void BitSetLong(std::int32_t& value, std::uint8_t bit) {
    value |= Shll(1, bit);
}

void BitClearLong(std::int32_t& value, std::uint8_t bit) {
    value &= ~Shll(1, bit);
}

bool BitTestInteger(std::int16_t value, std::uint8_t bit) {
    return (Shli(1, bit) & value) != 0;
}

bool BitTestLong(std::int32_t value, std::uint8_t bit) {
    return (Shll(1, bit) & value) != 0;
}

}  // namespace pv::common
