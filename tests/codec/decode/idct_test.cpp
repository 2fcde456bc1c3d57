/*
 * Checks the integer inverse DCT against a double-precision model and its quicker forms against
 * the scalar ones. The model is one basis table used in both directions: forward to make
 * coefficients from random pixels, inverse to give the exact answer. The remaining tests pin down
 * flat DC blocks, clamping into 8-bit samples, and equal output from the fast, scalar and DC-only
 * routes. Random input comes from fixed seeds, so a failing block number can be reproduced.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>

#include "codec/idct.h"

namespace pv::codec {
namespace {

// The DCT basis: basis[x][u] is frequency u at sample x.
struct DctBasis {
    double at[8][8];
    DctBasis() {
        for (int x = 0; x < 8; ++x) {
            for (int u = 0; u < 8; ++u) {
                // These scales make the basis orthonormal, so the inverse can use the same table
                // with its indices swapped. A lone DC is multiplied by sqrt(1/8) in each of the
                // two passes, which gives the factor 1/8.
                const double cu = u == 0 ? std::sqrt(0.125) : 0.5;
                at[x][u] = cu * std::cos((2 * x + 1) * u * std::numbers::pi / 16.0);
            }
        }
    }
};
const DctBasis kBasis;

// Forward DCT in double precision (the accuracy test's coefficient source).
void ForwardDct(const int in[64], double out[64]) {
    // The 2-D transform is split into rows, then columns. After the first pass tmp[8 * y + u]
    // holds frequency u of pixel row y.
    double tmp[64];
    for (int y = 0; y < 8; ++y) {
        for (int u = 0; u < 8; ++u) {
            double s = 0;
            for (int x = 0; x < 8; ++x)
                s += kBasis.at[x][u] * in[8 * y + x];
            tmp[8 * y + u] = s;
        }
    }
    for (int v = 0; v < 8; ++v) {
        for (int u = 0; u < 8; ++u) {
            double s = 0;
            for (int y = 0; y < 8; ++y)
                s += kBasis.at[y][v] * tmp[8 * y + u];
            out[8 * v + u] = s;
        }
    }
}

// The exact inverse in double precision, the accuracy test's reference.
void InverseDctReference(const int16_t in[64], double out[64]) {
    // Here the sums run over frequencies instead of samples: first across each coefficient row,
    // then down each column. Nothing is rounded, so rounding is left to the caller.
    double tmp[64];
    for (int v = 0; v < 8; ++v) {
        for (int x = 0; x < 8; ++x) {
            double s = 0;
            for (int u = 0; u < 8; ++u)
                s += kBasis.at[x][u] * in[8 * v + u];
            tmp[8 * v + x] = s;
        }
    }
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            double s = 0;
            for (int v = 0; v < 8; ++v)
                s += kBasis.at[y][v] * tmp[8 * v + x];
            out[8 * y + x] = s;
        }
    }
}

// Both bounds are inclusive and apply before the sign, so -256..255 with sign -1 yields pixels in
// -255..256.
struct AccuracyCase {
    int low;
    int high;
    int sign;
};

// The IEEE-1180 procedure: random spatial blocks, forward DCT rounded to
// integers, then the transform under test against the exact inverse.
TEST(InverseDct, MeetsIeee1180Accuracy) {
    const AccuracyCase cases[] = {{-256, 255, 1},  {-5, 5, 1},  {-300, 300, 1},
                                  {-256, 255, -1}, {-5, 5, -1}, {-300, 300, -1}};
    for (const auto& tc : cases) {
        // Seeding again for each case makes a case with sign -1 use the exact negatives of the
        // blocks its positive twin used, which would expose rounding that favours one direction.
        std::mt19937 rng(1234);
        std::uniform_int_distribution<int> dist(tc.low, tc.high);
        constexpr int kBlocks = 10000;
        double sumError[64] = {};
        double sumSquare[64] = {};
        int peak = 0;
        for (int n = 0; n < kBlocks; ++n) {
            int pixels[64];
            for (int& p : pixels)
                p = dist(rng) * tc.sign;
            double coefficients[64];
            ForwardDct(pixels, coefficients);
            int16_t block[64];
            for (int i = 0; i < 64; ++i) {
                // The clamp matters for the widest range: a flat block of 300 has a DC of 8 * 300
                // = 2400, which is limited to 2047.
                block[i] =
                    static_cast<int16_t>(std::clamp(std::lround(coefficients[i]), -2048L, 2047L));
            }
            double exact[64];
            // This must come before InverseDct, which overwrites the block with samples. Both
            // start from the same rounded coefficients, so only the error of the inverse itself is
            // measured.
            InverseDctReference(block, exact);
            InverseDct(block);
            for (int i = 0; i < 64; ++i) {
                // Both results are limited to 9 bits before comparing, so differences beyond that
                // range do not count.
                const long ref = std::clamp(std::lround(exact[i]), -256L, 255L);
                const int got = std::clamp<int>(block[i], -256, 255);
                const int error = got - static_cast<int>(ref);
                peak = std::max(peak, std::abs(error));
                // Signed errors cancel unless there is a bias, while the squares count every miss.
                sumError[i] += error;
                sumSquare[i] += error * error;
            }
        }
        double totalError = 0;
        double totalSquare = 0;
        for (int i = 0; i < 64; ++i) {
            // Over 10000 blocks this lets the signed errors at one position add up to about 150,
            // and the squares below to about 600.
            EXPECT_LE(std::abs(sumError[i]) / kBlocks, 0.015) << "position " << i;
            EXPECT_LE(sumSquare[i] / kBlocks, 0.06) << "position " << i;
            totalError += sumError[i];
            totalSquare += sumSquare[i];
        }
        EXPECT_LE(peak, 1);
        // The bias over all positions together must be ten times smaller than at a single one: a
        // net error of about 960 in 640000 samples.
        EXPECT_LE(std::abs(totalError) / (64.0 * kBlocks), 0.0015);
        EXPECT_LE(totalSquare / (64.0 * kBlocks), 0.02);
    }
}

TEST(InverseDct, DcOnlyBlocksAreFlat) {
    struct Case {
        int16_t dc;
        int expected;
    };
    // A DC coefficient F gives F / 8 in every sample.
    const Case cases[] = {{1024, 128}, {8, 1}, {0, 0}, {-8, -1}, {2040, 255}, {-2048, -256}};
    // Every DC here is a multiple of 8, so no rounding is involved. InverseDct leaves signed
    // samples, hence -256 for -2048; limiting to 0..255 belongs to the Put and Add forms.
    for (const auto& tc : cases) {
        int16_t block[64] = {};
        block[0] = tc.dc;
        InverseDct(block);
        for (int i = 0; i < 64; ++i)
            ASSERT_EQ(block[i], tc.expected) << "dc " << tc.dc;
    }
}

TEST(InverseDct, PutClampsAndAddSaturates) {
    int16_t block[64] = {};
    block[0] = 2047;  // ~256 everywhere: clamped to 255
    // The stride of 10 leaves two spare columns beside the block, so a write past the eighth
    // sample shows up as a changed 7.
    uint8_t put[8 * 10];
    std::fill(std::begin(put), std::end(put), 7);
    InverseDctPut(block, put, 10);
    for (int r = 0; r < 8; ++r) {
        for (int c = 0; c < 8; ++c)
            EXPECT_EQ(put[r * 10 + c], 255);
        EXPECT_EQ(put[r * 10 + 8], 7);  // outside the block untouched
    }
    int16_t negative[64] = {};
    negative[0] = -80;  // -10 everywhere
    uint8_t add[64];
    std::fill(std::begin(add), std::end(add), 5);
    // 5 - 10 = -5 has to stop at 0 rather than wrap to 251.
    InverseDctAdd(negative, add, 8);
    for (uint8_t v : add)
        EXPECT_EQ(v, 0);
}

TEST(InverseDct, FastPathsEqualScalar) {
    std::mt19937 rng(5);
    for (int n = 0; n < 20000; ++n) {
        // Mostly legal coefficient ranges, sometimes sparse, sometimes the
        // whole 16-bit range (which takes the 64-bit path).
        const int range = n % 10 == 0 ? 32767 : n % 3 == 0 ? 2048 : 300;
        // The first matching rule sets the range: n = 30 draws from the full range although it is
        // also a multiple of 3.
        std::uniform_int_distribution<int> dist(-range, range);
        int16_t block[64];
        for (int i = 0; i < 64; ++i) {
            // Sparse blocks keep the first 11 coefficients in row order: all of row 0 and three of
            // row 1.
            block[i] = static_cast<int16_t>((n % 4 == 1 && i > 10) ? 0 : dist(rng));
        }
        // Only even rows are reduced, so shortcut rows and full rows meet in the same block.
        if (n % 5 == 2) {
            // Rows with only their first coefficient: the row pass's shortcut.
            for (int r = 0; r < 8; r += 2)
                std::fill(block + 8 * r + 1, block + 8 * r + 8, 0);
        }
        uint8_t base[64];
        for (auto& b : base)
            b = static_cast<uint8_t>(rng());
        // Each call gets its own copy, so a transform that works in place cannot alter the input
        // of the next.
        int16_t a1[64], a2[64], p1[64], p2[64];
        std::copy(block, block + 64, a1);
        std::copy(block, block + 64, a2);
        std::copy(block, block + 64, p1);
        std::copy(block, block + 64, p2);
        uint8_t fastAdd[64], slowAdd[64], fastPut[64], slowPut[64];
        // Only the Add targets need the prediction; Put replaces the samples.
        std::copy(base, base + 64, fastAdd);
        std::copy(base, base + 64, slowAdd);
        InverseDctAdd(a1, fastAdd, 8);
        InverseDctAddScalar(a2, slowAdd, 8);
        InverseDctPut(p1, fastPut, 8);
        InverseDctPutScalar(p2, slowPut, 8);
        ASSERT_TRUE(std::equal(fastAdd, fastAdd + 64, slowAdd)) << "block " << n;
        ASSERT_TRUE(std::equal(fastPut, fastPut + 64, slowPut)) << "block " << n;
    }
}

// The DC-only shortcuts give what the whole transform gives a block with
// only that DC, for every 16-bit DC over random predictions (the decoder
// takes them whenever a block holds nothing else).
TEST(InverseDct, DcShortcutsEqualTheWholeTransform) {
    std::mt19937 rng(7);
    // The counter is an int because an int16_t could never exceed 32767 and the loop would not
    // end.
    for (int dc = -32768; dc <= 32767; ++dc) {
        uint8_t base[64];
        for (auto& b : base)
            b = static_cast<uint8_t>(rng());
        int16_t block[64] = {};
        block[0] = static_cast<int16_t>(dc);
        int16_t copy[64];
        std::copy(block, block + 64, copy);
        uint8_t shortAdd[64], wholeAdd[64], shortPut[64], wholePut[64];
        std::copy(base, base + 64, shortAdd);
        std::copy(base, base + 64, wholeAdd);
        // The shortcut receives just the DC value, while the scalar form gets a full block with 63
        // zeros.
        InverseDctDcAdd(static_cast<int16_t>(dc), shortAdd, 8);
        InverseDctAddScalar(block, wholeAdd, 8);
        InverseDctDcPut(static_cast<int16_t>(dc), shortPut, 8);
        InverseDctPutScalar(copy, wholePut, 8);
        ASSERT_TRUE(std::equal(shortAdd, shortAdd + 64, wholeAdd)) << "dc " << dc;
        ASSERT_TRUE(std::equal(shortPut, shortPut + 64, wholePut)) << "dc " << dc;
    }
}

TEST(InverseDct, ExtremeCoefficientsStayDefined) {
    // Not a legal block, but hostile input must give a defined result.
    int16_t block[64];
    // Even columns get the minimum and odd columns the maximum, the same in every row, which
    // drives the sums to large magnitudes.
    for (int i = 0; i < 64; ++i)
        block[i] = (i % 2) != 0 ? 32767 : -32768;
    uint8_t out[64];
    InverseDctPut(block, out, 8);
    // No sample values are compared; the test passes once the call has returned.
    SUCCEED();
}

}  // namespace
}  // namespace pv::codec
