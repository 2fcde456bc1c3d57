#pragma once

#include <cstddef>
#include <cstdint>

// Pixel kernels of motion compensation: a portable path and, where the
// processor has them, SSE2 paths that give identical results.
namespace pv::codec::kernels {

// mode: bit 0 horizontal half sample, bit 1 vertical half sample.
void Interpolate(int mode, uint8_t* dst, std::ptrdiff_t dstStride, const uint8_t* src,
                 std::ptrdiff_t srcStride, int w, int h, int rounding);
void Average(uint8_t* dst, std::ptrdiff_t dstStride, const uint8_t* src, std::ptrdiff_t srcStride,
             int w, int h);

// The portable versions, kept callable so that tests can compare.
void InterpolateScalar(int mode, uint8_t* dst, std::ptrdiff_t dstStride, const uint8_t* src,
                       std::ptrdiff_t srcStride, int w, int h, int rounding);
void AverageScalar(uint8_t* dst, std::ptrdiff_t dstStride, const uint8_t* src,
                   std::ptrdiff_t srcStride, int w, int h);

}  // namespace pv::codec::kernels
