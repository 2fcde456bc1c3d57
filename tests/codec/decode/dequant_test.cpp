#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <iterator>
#include <random>
#include <set>
#include <span>

#include "codec/block_tables.h"
#include "codec/dequant.h"
#include "codec/intra_predictor.h"

namespace pv::codec {
namespace {

int16_t InterCoefficient(int32_t level, int quantiser, QuantMethod method = QuantMethod::H263) {
    int32_t levels[64] = {};
    levels[5] = level;
    int16_t out[64];
    Dequantise({levels, quantiser, false, 8, method, nullptr}, out);
    return out[5];
}

TEST(Dequantise, H263RuleForOddAndEvenQuantisers) {
    struct Case {
        int32_t level;
        int quantiser;
        int expected;
    };
    const Case cases[] = {
        {1, 5, 15},     // (2 * 1 + 1) * 5
        {1, 4, 11},     // (2 * 1 + 1) * 4 - 1
        {-2, 4, -19},   // -((2 * 2 + 1) * 4 - 1)
        {3, 1, 7},      // (2 * 3 + 1) * 1
        {-1, 2, -5},    // -((3 * 2) - 1)
        {10, 31, 651},  // 21 * 31
        {0, 12, 0},
    };
    for (const auto& tc : cases) {
        EXPECT_EQ(InterCoefficient(tc.level, tc.quantiser), tc.expected)
            << "level " << tc.level << " q " << tc.quantiser;
    }
}

TEST(Dequantise, SaturatesWithoutOverflow) {
    EXPECT_EQ(InterCoefficient(2000, 31), 2047);
    EXPECT_EQ(InterCoefficient(-2000, 31), -2048);
    EXPECT_EQ(InterCoefficient(INT32_MAX, 31), 2047);
    EXPECT_EQ(InterCoefficient(INT32_MIN, 31), -2048);
    EXPECT_EQ(InterCoefficient(INT32_MAX, 31, QuantMethod::Mpeg), 2047);
    EXPECT_EQ(InterCoefficient(INT32_MIN, 31, QuantMethod::Mpeg), -2048);
}

// The run/level list form (used for inter blocks) gives what placing the
// list in a block and dequantising the block gives, for both methods, every
// quantiser, levels up to the extremes and lists running past the block.
TEST(Dequantise, InterListEqualsTheBlockForm) {
    std::mt19937 rng(5);
    std::array<uint8_t, 64> matrix{};
    for (auto& w : matrix) {
        w = static_cast<uint8_t>(1 + rng() % 255);
    }
    const int32_t extremes[] = {0, 1, -1, 2047, -2048, 1 << 20, -(1 << 20), INT32_MAX, INT32_MIN};
    for (int n = 0; n < 20000; ++n) {
        const int count = static_cast<int>(rng() % 65);
        uint8_t runs[64];
        int32_t levels[64];
        for (int i = 0; i < count; ++i) {
            runs[i] = static_cast<uint8_t>(rng() % 4 == 0 ? rng() % 64 : rng() % 3);
            const int32_t small = static_cast<int32_t>(rng() % 41) - 20;
            levels[i] = rng() % 16 == 0 ? extremes[rng() % std::size(extremes)] : small;
        }
        const int q = static_cast<int>(rng() % 33);  // 0 and 32 are clamped
        const QuantMethod method = n % 2 == 0 ? QuantMethod::H263 : QuantMethod::Mpeg;
        const uint8_t* weights = n % 4 == 1 ? nullptr : matrix.data();
        int16_t fromList[64];
        bool dcOnly = false;
        const bool anyList =
            DequantiseInterList(runs, levels, count, q, method, weights, fromList, &dcOnly);
        // The list placed into a block by the zigzag scan.
        int32_t block[64] = {};
        for (int i = 0, position = 0; i < count; ++i) {
            position += runs[i];
            if (position > 63)
                break;
            block[kZigzagScan[position++]] = levels[i];
        }
        int16_t fromBlock[64];
        const bool anyBlock = Dequantise({block, q, false, 8, method, weights}, fromBlock);
        ASSERT_EQ(anyList, anyBlock) << n;
        ASSERT_TRUE(std::equal(fromList, fromList + 64, fromBlock)) << n;
        const bool onlyDc = anyBlock && std::all_of(fromBlock + 1, fromBlock + 64,
                                                    [](int16_t v) { return v == 0; });
        // The DC-only mark is never wrong; with the H.263 rule it is exact
        // (the weighted rule can round a level to 0 or flip the last one).
        ASSERT_TRUE(!dcOnly || onlyDc) << n;
        if (method == QuantMethod::H263) {
            ASSERT_EQ(dcOnly, onlyDc) << n;
        }
    }
}

// A block of levels: half of them 0, most small, some from `extremes`.
void RandomLevels(std::mt19937& rng, std::span<const int32_t> extremes, int32_t levels[64]) {
    for (int i = 0; i < 64; ++i) {
        const int pick = static_cast<int>(rng() % 8);
        levels[i] = pick < 4   ? 0
                    : pick < 7 ? static_cast<int32_t>(rng() % 61) - 30
                               : extremes[rng() % extremes.size()];
    }
}

// The block form (eight levels at a time where there is SSE2) against the
// H.263 rule computed plainly in 64 bits, intra and inter, with levels up to
// the extremes.
TEST(Dequantise, H263BlockMatchesThePlainRule) {
    std::mt19937 rng(9);
    const int32_t extremes[] = {1023,  -1023, 1024,  -1024,     1025,
                                -1025, 2047,  -2048, INT32_MAX, INT32_MIN};
    for (int n = 0; n < 20000; ++n) {
        int32_t levels[64];
        RandomLevels(rng, extremes, levels);
        const bool intra = n % 2 == 0;
        const int q = static_cast<int>(rng() % 33);
        const int scaler = 8 + static_cast<int>(rng() % 40);
        int16_t out[64];
        const bool any = Dequantise({levels, q, intra, scaler, QuantMethod::H263, nullptr}, out);
        const int64_t qc = std::clamp(q, 1, 31);
        const int64_t add = (qc & 1) != 0 ? qc : qc - 1;
        bool expectedAny = false;
        for (int i = 0; i < 64; ++i) {
            const int64_t l = levels[i];
            int64_t expected = 0;
            if (intra && i == 0) {
                expected = l * scaler;
            } else if (l != 0) {
                const int64_t magnitude = 2 * qc * (l < 0 ? -l : l) + add;
                expected = l < 0 ? -magnitude : magnitude;
            }
            expected = std::clamp<int64_t>(expected, -2048, 2047);
            expectedAny = expectedAny || expected != 0;
            ASSERT_EQ(out[i], expected) << n << " " << i << " level " << l << " q " << q;
        }
        ASSERT_EQ(any, expectedAny) << n;
    }
}

// The block form with the weighted rule (eight levels at a time where there
// is SSE2) against the rule computed plainly in 64 bits: intra and inter,
// random and absent matrices, levels around the saturation bounds of the
// smallest weights, mismatch control over the whole block with the DC.
TEST(Dequantise, MpegBlockMatchesThePlainRule) {
    std::mt19937 rng(13);
    const int32_t extremes[] = {1023,   -1023, 2047,   -2048,     16383,     -16383, 16384,
                                -16384, 16385, -16385, INT32_MAX, INT32_MIN, 1 << 20};
    std::array<uint8_t, 64> matrix{};
    for (int n = 0; n < 20000; ++n) {
        for (auto& w : matrix)
            w = static_cast<uint8_t>(n % 3 == 0 ? 1 + rng() % 3 : 1 + rng() % 255);
        int32_t levels[64];
        RandomLevels(rng, extremes, levels);
        if (n % 5 == 0)
            std::fill(levels + 1, levels + 64, 0);  // DC only, or nothing at all
        const bool intra = n % 2 == 0;
        const int q = static_cast<int>(rng() % 33);
        const int scaler = 8 + static_cast<int>(rng() % 40);
        const uint8_t* weights = n % 4 == 1 ? nullptr : matrix.data();
        int16_t out[64];
        const bool any = Dequantise({levels, q, intra, scaler, QuantMethod::Mpeg, weights}, out);
        const int64_t qc = std::clamp(q, 1, 31);
        int64_t expected[64];
        int64_t sum = 0;
        bool anyLevel = false;
        for (int i = 0; i < 64; ++i) {
            const int64_t l = levels[i];
            int64_t value = 0;
            if (intra && i == 0) {
                value = l * scaler;
                anyLevel = anyLevel || std::clamp<int64_t>(value, -2048, 2047) != 0;
            } else if (l != 0) {
                const int64_t w = weights != nullptr ? weights[i] : 16;
                const int64_t scaled = intra ? 2 * l : 2 * l + (l > 0 ? 1 : -1);
                value = scaled * w * qc / 16;
                anyLevel = true;
            }
            expected[i] = std::clamp<int64_t>(value, -2048, 2047);
            sum += expected[i];
        }
        if (sum % 2 == 0 && (anyLevel || intra))
            expected[63] ^= 1;
        for (int i = 0; i < 64; ++i)
            ASSERT_EQ(out[i], expected[i]) << n << " " << i << " level " << levels[i] << " q " << q;
        ASSERT_EQ(any, anyLevel || expected[63] != 0) << n;
    }
}

TEST(Dequantise, IntraDcUsesScaler) {
    int32_t levels[64] = {};
    levels[0] = 128;
    levels[1] = 1;
    int16_t out[64];
    EXPECT_TRUE(Dequantise({levels, 5, true, 8, QuantMethod::H263, nullptr}, out));
    EXPECT_EQ(out[0], 1024);
    EXPECT_EQ(out[1], 15);
}

TEST(Dequantise, MpegMatrixAndMismatchControl) {
    int32_t levels[64] = {};
    levels[1] = 2;  // weight 16 flat: (2 * 2 + 1) * 16 * 4 / 16 = 20
    int16_t out[64];
    EXPECT_TRUE(Dequantise({levels, 4, false, 8, QuantMethod::Mpeg, nullptr}, out));
    EXPECT_EQ(out[1], 20);
    EXPECT_EQ(out[63], 1);  // sum 20 is even: the last coefficient is toggled
    levels[1] = -1;         // (-2 - 1) * 16 * 3 / 16 = -9 (odd sum: untouched)
    EXPECT_TRUE(Dequantise({levels, 3, false, 8, QuantMethod::Mpeg, nullptr}, out));
    EXPECT_EQ(out[1], -9);
    EXPECT_EQ(out[63], 0);
    // Intra AC with the default matrix: 2 * 3 * 17 * 2 / 16 = 12 (position 1).
    int32_t intra[64] = {};
    intra[0] = 10;
    intra[1] = 3;
    EXPECT_TRUE(
        Dequantise({intra, 2, true, 8, QuantMethod::Mpeg, kDefaultIntraMatrix.data()}, out));
    EXPECT_EQ(out[0], 80);
    EXPECT_EQ(out[1], 12);
    EXPECT_EQ(out[63], 1);  // intra blocks too: the sum 92 is even
    // The DC counts: 11 x 9 + 12 = 111 is odd, although the AC sum alone
    // (12) is even, so the last coefficient stays.
    intra[0] = 11;
    EXPECT_TRUE(
        Dequantise({intra, 2, true, 9, QuantMethod::Mpeg, kDefaultIntraMatrix.data()}, out));
    EXPECT_EQ(out[0], 99);
    EXPECT_EQ(out[63], 0);
}

TEST(IntraPredictor, PredictsFirstRowFromAboveAndScales) {
    IntraPredictor p;
    p.Reset(2, 2);
    p.NewPicture();
    // Block above: DC 100 at scaler 8, first row 0, 4, -6, ... at quantiser 4.
    int32_t above[64] = {};
    above[0] = 100;
    above[1] = 4;
    above[2] = -6;
    above[8] = 50;  // first column: must not be used for an above prediction
    p.ApplyAndStore(0, 0, 0, 4, false, IntraPredictor::Direction::Left, above);
    int32_t levels[64] = {};
    levels[0] = 90;
    levels[1] = 1;
    p.ApplyAndStore(0, 0, 1, 2, true, IntraPredictor::Direction::Above, levels);
    EXPECT_EQ(levels[1], 1 + 8);  // 4 * 4 / 2
    EXPECT_EQ(levels[2], -12);    // -6 * 4 / 2
    EXPECT_EQ(levels[8], 0);      // column untouched
    // A new picture forgets the blocks: no prediction source any more.
    p.NewPicture();
    int32_t fresh[64] = {};
    fresh[1] = 3;
    p.ApplyAndStore(0, 0, 1, 2, true, IntraPredictor::Direction::Above, fresh);
    EXPECT_EQ(fresh[1], 3);
}

TEST(IntraPredictor, NeighboursInAnEarlierVideoPacketAreNoSource) {
    IntraPredictor p;
    p.Reset(2, 1);
    p.NewPicture();
    int32_t left[64] = {};
    left[8] = 4;
    p.ApplyAndStore(0, 1, 0, 2, false, IntraPredictor::Direction::Left, left);  // macroblock 0
    p.SetPacketStart(1);
    int32_t levels[64] = {};
    p.ApplyAndStore(0, 2, 0, 2, true, IntraPredictor::Direction::Left, levels);  // macroblock 1
    EXPECT_EQ(levels[8], 0);
    // Inside the macroblock the left block is still a source.
    int32_t next[64] = {};
    p.ApplyAndStore(0, 3, 0, 2, true, IntraPredictor::Direction::Left, next);
    EXPECT_EQ(next[8], 0);
    levels[8] = 6;
    p.ApplyAndStore(0, 2, 0, 2, false, IntraPredictor::Direction::Left, levels);
    p.ApplyAndStore(0, 3, 0, 2, true, IntraPredictor::Direction::Left, next);
    EXPECT_EQ(next[8], 6);
}

TEST(IntraPredictor, RoundsScaledPredictionHalfAwayFromZero) {
    IntraPredictor p;
    p.Reset(1, 1);
    p.NewPicture();
    int32_t left[64] = {};
    left[8] = 3;    // * 3 / 2 = 4.5 -> 5
    left[16] = -3;  // -> -5
    p.ApplyAndStore(0, 0, 0, 3, false, IntraPredictor::Direction::Left, left);
    int32_t levels[64] = {};
    p.ApplyAndStore(0, 1, 0, 2, true, IntraPredictor::Direction::Left, levels);
    EXPECT_EQ(levels[8], 5);
    EXPECT_EQ(levels[16], -5);
}

}  // namespace
}  // namespace pv::codec
