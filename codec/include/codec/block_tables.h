// Tables of the 8 x 8 coefficient blocks shared by the stream reader and the
// pixel reconstruction: the scan orders, the default weighting matrices of the
// MPEG quantiser and the DC scalers (ISO/IEC 14496-2).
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

// dc_scaler of a quantiser for luminance and chrominance blocks (1..31;
// out-of-range values are clamped first, so 0 behaves as 1).
int LumaDcScaler(int quantiser);
int ChromaDcScaler(int quantiser);

// What an inter macroblock carries in place of an intra DC: 65536 / dc_scaler,
// rounded.
int DcReciprocal(int scaler);

}  // namespace pv::codec
