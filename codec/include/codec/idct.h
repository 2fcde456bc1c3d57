#pragma once

#include <cstddef>
#include <cstdint>

namespace pv::codec {

// Accurate 8x8 inverse DCT (integer, 12-bit fractional weights) meeting the
// IEEE-1180 accuracy that MPEG-4 decoders are held to. `block` holds 64
// coefficients in row-major order (row = vertical frequency) and receives the
// spatial samples.
void InverseDct(int16_t block[64]);

// Inverse transform, then each sample clamped to 0..255 and stored.
void InverseDctPut(int16_t block[64], uint8_t* dst, std::ptrdiff_t stride);

// Inverse transform, then each sample added to the prediction already in
// `dst` and the sum clamped to 0..255.
void InverseDctAdd(int16_t block[64], uint8_t* dst, std::ptrdiff_t stride);

// The portable versions of the two above (which use SSE2 where there is SSE2),
// kept callable so that tests can compare.
void InverseDctPutScalar(int16_t block[64], uint8_t* dst, std::ptrdiff_t stride);
void InverseDctAddScalar(int16_t block[64], uint8_t* dst, std::ptrdiff_t stride);

// The transforms of a block whose only non-zero coefficient is the DC value:
// the same samples as the full transform, without it.
void InverseDctDcPut(int16_t dc, uint8_t* dst, std::ptrdiff_t stride);
void InverseDctDcAdd(int16_t dc, uint8_t* dst, std::ptrdiff_t stride);

}  // namespace pv::codec
