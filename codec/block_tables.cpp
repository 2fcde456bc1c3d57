/*
 * Constant tables and small functions for turning coded coefficients back into blocks. The scans
 * map a place in coded order to an index of row * 8 + column, and the matrices are indexed by that
 * result, not by the coded place. The scaler functions turn a quantiser into the factor for a
 * block's DC level.
 */
#include "codec/block_tables.h"

#include <algorithm>

namespace pv::codec {

// Entry 2 is 8, so the third coded coefficient lands in row 1, column 0.
const std::array<uint8_t, 64> kZigzagScan = {
    0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33, 40, 48,
    41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23,
    30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

const std::array<uint8_t, 64> kAlternateHorizontalScan = {
    0,  1,  2,  3,  8,  9,  16, 17, 10, 11, 4,  5,  6,  7,  15, 14, 13, 12, 19, 18, 24, 25,
    32, 33, 26, 27, 20, 21, 22, 23, 28, 29, 30, 31, 34, 35, 40, 41, 48, 49, 42, 43, 36, 37,
    38, 39, 44, 45, 46, 47, 50, 51, 56, 57, 58, 59, 52, 53, 54, 55, 60, 61, 62, 63};

const std::array<uint8_t, 64> kAlternateVerticalScan = {
    0,  8,  16, 24, 1,  9,  2,  10, 17, 25, 32, 40, 48, 56, 57, 49, 41, 33, 26, 18, 3,  11,
    4,  12, 19, 27, 34, 42, 50, 58, 35, 43, 51, 59, 20, 28, 5,  13, 6,  14, 21, 29, 36, 44,
    52, 60, 37, 45, 53, 61, 22, 30, 7,  15, 23, 31, 38, 46, 54, 62, 39, 47, 55, 63};

const std::array<uint8_t, 64> kDefaultIntraMatrix = {
    8,  17, 18, 19, 21, 23, 25, 27, 17, 18, 19, 21, 23, 25, 27, 28, 20, 21, 22, 23, 24, 26,
    28, 30, 21, 22, 23, 24, 26, 28, 30, 32, 22, 23, 24, 26, 28, 30, 32, 35, 23, 24, 26, 28,
    30, 32, 35, 38, 25, 26, 28, 30, 32, 35, 38, 41, 27, 28, 30, 32, 35, 38, 41, 45};

const std::array<uint8_t, 64> kDefaultNonIntraMatrix = {
    16, 17, 18, 19, 20, 21, 22, 23, 17, 18, 19, 20, 21, 22, 23, 24, 18, 19, 20, 21, 22, 23,
    24, 25, 19, 20, 21, 22, 23, 24, 26, 27, 20, 21, 22, 23, 25, 26, 27, 28, 21, 22, 23, 24,
    26, 27, 28, 30, 22, 23, 24, 26, 27, 28, 30, 31, 23, 24, 25, 27, 28, 30, 31, 33};

// Quantisers outside 1..31 are clamped first. Examples: 4 gives 8, 8 gives 16, 9 gives 17, 25
// gives 34.
int LumaDcScaler(int quantiser) {
    const int q = std::clamp(quantiser, 1, 31);
    if (q <= 4)
        return 8;
    if (q <= 8)
        return 2 * q;
    if (q <= 24)
        return q + 8;
    return 2 * q - 16;
}

// The middle range rounds down, so 5 and 6 both give 9.
int ChromaDcScaler(int quantiser) {
    const int q = std::clamp(quantiser, 1, 31);
    if (q <= 4)
        return 8;
    if (q <= 24)
        return (q + 13) / 2;
    return q - 6;
}

// 65536 / scaler rounded to nearest: 10 gives 6554. The max() avoids a division by zero.
int DcReciprocal(int scaler) {
    return (65536 + scaler / 2) / std::max(scaler, 1);
}

}  // namespace pv::codec
