#include "motion_comp_kernels.h"

namespace pv::codec::kernels {

void InterpolateScalar(int mode, uint8_t* dst, std::ptrdiff_t dstStride, const uint8_t* src,
                       std::ptrdiff_t srcStride, int w, int h, int rounding) {
    for (int r = 0; r < h; ++r) {
        const uint8_t* a = src + r * srcStride;
        const uint8_t* b = a + srcStride;
        uint8_t* d = dst + r * dstStride;
        switch (mode) {
            case 0:
                for (int c = 0; c < w; ++c)
                    d[c] = a[c];
                break;
            case 1:
                for (int c = 0; c < w; ++c)
                    d[c] = static_cast<uint8_t>((a[c] + a[c + 1] + 1 - rounding) >> 1);
                break;
            case 2:
                for (int c = 0; c < w; ++c)
                    d[c] = static_cast<uint8_t>((a[c] + b[c] + 1 - rounding) >> 1);
                break;
            default:
                for (int c = 0; c < w; ++c) {
                    d[c] = static_cast<uint8_t>(
                        (a[c] + a[c + 1] + b[c] + b[c + 1] + 2 - rounding) >> 2);
                }
                break;
        }
    }
}

void AverageScalar(uint8_t* dst, std::ptrdiff_t dstStride, const uint8_t* src,
                   std::ptrdiff_t srcStride, int w, int h) {
    for (int r = 0; r < h; ++r) {
        uint8_t* d = dst + r * dstStride;
        const uint8_t* s = src + r * srcStride;
        for (int c = 0; c < w; ++c)
            d[c] = static_cast<uint8_t>((d[c] + s[c] + 1) >> 1);
    }
}

void Interpolate(int mode, uint8_t* dst, std::ptrdiff_t dstStride, const uint8_t* src,
                 std::ptrdiff_t srcStride, int w, int h, int rounding) {
    InterpolateScalar(mode, dst, dstStride, src, srcStride, w, h, rounding);
}

void Average(uint8_t* dst, std::ptrdiff_t dstStride, const uint8_t* src, std::ptrdiff_t srcStride,
             int w, int h) {
    AverageScalar(dst, dstStride, src, srcStride, w, h);
}

}  // namespace pv::codec::kernels
