#pragma once

#include <array>
#include <cstdint>

namespace pv::codec {

// Coefficient scan orders (scan index -> row-major block position).
extern const std::array<uint8_t, 64> kZigzagScan;
extern const std::array<uint8_t, 64> kAlternateHorizontalScan;
extern const std::array<uint8_t, 64> kAlternateVerticalScan;

// Default MPEG quantiser weighting matrices, row-major.
extern const std::array<uint8_t, 64> kDefaultIntraMatrix;
extern const std::array<uint8_t, 64> kDefaultNonIntraMatrix;

// DC scaler of a quantiser (1..31; out-of-range values are clamped first).
int LumaDcScaler(int quantiser);
int ChromaDcScaler(int quantiser);

}  // namespace pv::codec
