/*
 * Pins down integer helpers that act on signed 16-bit and 32-bit values as bit patterns. The
 * tables lean on the edges: the sign bit, bit numbers beyond the width, and results that wrap
 * round. Set and clear change their argument in place, while the tests, shifts and conversions are
 * checked by their return values.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "pv/common/bit_helpers.h"

namespace pv::common {
namespace {

// Bit 15 is the sign bit, so setting it in 0 gives -32768 and clearing it in -1 gives 32767. A bit
// number of 16 or more leaves the value as it was.
TEST(BitHelpersTest, SetAndClearOn16Bits) {
    struct Case {
        std::int16_t value;
        std::uint8_t bit;
        std::int16_t set;
        std::int16_t cleared;
    };
    for (const Case& c : std::vector<Case>{{0, 15, -32768, 0},
                                           {-1, 15, -1, 32767},
                                           {0, 0, 1, 0},
                                           {0x0F00, 8, 0x0F00, 0x0E00},
                                           {0x0303, 9, 0x0303, 0x0103},
                                           {1234, 16, 1234, 1234},
                                           {-1, 255, -1, -1}}) {
        std::int16_t v = c.value;
        BitSetInteger(v, c.bit);
        // The bit number is widened to int because a uint8_t would be streamed as a character.
        EXPECT_EQ(v, c.set) << c.value << " bit " << int{c.bit};
        // The first call changed v, so it is reloaded before the clear.
        v = c.value;
        BitClearInteger(v, c.bit);
        EXPECT_EQ(v, c.cleared) << c.value << " bit " << int{c.bit};
    }
}

// The same rules at 32 bits: 31 is the sign bit, and numbers from 32 up change nothing. Bits 15
// and 16 check that nothing special happens at the 16-bit border.
TEST(BitHelpersTest, SetAndClearOn32Bits) {
    constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    struct Case {
        std::int32_t value;
        std::uint8_t bit;
        std::int32_t set;
        std::int32_t cleared;
    };
    for (const Case& c : std::vector<Case>{{0, 31, kMin, 0},
                                           {-1, 31, -1, kMax},
                                           {0, 0, 1, 0},
                                           {0x8000, 15, 0x8000, 0},
                                           {0, 16, 0x10000, 0},
                                           {0x0600, 9, 0x0600, 0x0400},
                                           {1234, 32, 1234, 1234},
                                           {-1, 255, -1, -1}}) {
        std::int32_t v = c.value;
        BitSetLong(v, c.bit);
        EXPECT_EQ(v, c.set) << c.value << " bit " << int{c.bit};
        v = c.value;
        BitClearLong(v, c.bit);
        EXPECT_EQ(v, c.cleared) << c.value << " bit " << int{c.bit};
    }
}

// 0x0A00 has bits 9 and 11 set, 0x50 has bits 4 and 6. A bit number beyond the width reads as
// clear even for -1, where every real bit is set.
TEST(BitHelpersTest, Tests) {
    EXPECT_TRUE(BitTestInteger(-32768, 15));
    EXPECT_FALSE(BitTestInteger(32767, 15));
    EXPECT_TRUE(BitTestInteger(0x0A00, 9));
    EXPECT_FALSE(BitTestInteger(-1, 16));
    EXPECT_TRUE(BitTestLong(std::numeric_limits<std::int32_t>::min(), 31));
    EXPECT_FALSE(BitTestLong(std::numeric_limits<std::int32_t>::max(), 31));
    EXPECT_TRUE(BitTestLong(0x50, 4));
    EXPECT_TRUE(BitTestLong(0x50, 6));
    EXPECT_FALSE(BitTestLong(0x50, 5));
    EXPECT_FALSE(BitTestLong(-1, 32));
    EXPECT_FALSE(BitTestLong(-1, 200));
}

// Only the low bits survive and are read as signed. Shli(3, 15) is 0x18000, whose low 16 bits
// 0x8000 mean -32768; Shll(1073741825, 2) is 2^32 + 4, which leaves 4. A shift by the full width
// gives 0.
TEST(BitHelpersTest, ShiftsFoldIntoTheSignedRange) {
    EXPECT_EQ(Shli(1, 15), -32768);
    EXPECT_EQ(Shli(3, 15), -32768);
    EXPECT_EQ(Shli(-1, 1), -2);
    EXPECT_EQ(Shli(1, 16), 0);
    EXPECT_EQ(Shll(1, 31), std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(Shll(1073741825, 2), 4);
    EXPECT_EQ(Shll(-1, 31), std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(Shll(5, 32), 0);
    EXPECT_EQ(LongToInt(65535), -1);
    EXPECT_EQ(LongToInt(-65536), 0);
    EXPECT_EQ(LongToInt(32767), 32767);
    EXPECT_EQ(LongToInt(98304), -32768);
    EXPECT_EQ(LongToInt(-32768), -32768);
}

// The value is rounded to a whole number, halves to the even neighbour (2.5 to 2, 3.5 to 4), and
// then reduced modulo 2^32 into the signed range: 2 * 2^32 + 5 gives 5, and 2^32 - 1 gives -1. NaN
// and infinity give 0.
TEST(BitHelpersTest, DoubleToLongModulo2To32) {
    const double two32 = 4294967296.0;
    struct Case {
        double value;
        std::int32_t result;
    };
    for (const Case& c : std::vector<Case>{{two32, 0},
                                           {-1, -1},
                                           {two32 - 1, -1},
                                           {2147483648.0, std::numeric_limits<std::int32_t>::min()},
                                           {2 * two32 + 5, 5},
                                           {2.5, 2},
                                           {3.5, 4},
                                           {-2.5, -2},
                                           {-two32 - 3, -3},
                                           {2147483647.0, 2147483647},
                                           {2147483647.5, std::numeric_limits<std::int32_t>::min()},
                                           // rounds past the range: the classic overflow gives 0
                                           {2147483647.25, 0},
                                           {std::nan(""), 0},
                                           {std::numeric_limits<double>::infinity(), 0}}) {
        EXPECT_EQ(dblToLong(c.value), c.result) << c.value;
    }
}

}  // namespace
}  // namespace pv::common
