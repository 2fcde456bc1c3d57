/*
 * Builds motion-compensated predictions from a reference plane with vectors in half samples.
 * PredictBlock finds the source area, extends the plane's edges where the area leaves it, and
 * passes it to the interpolation kernels; AverageBlock blends a second prediction into the first.
 */
#include "codec/motion_comp.h"

#include <algorithm>
#include <cstdlib>

#include "codec/motion_comp_kernels.h"

namespace pv::codec {

void PredictBlock(uint8_t* dst, std::ptrdiff_t dstStride, const PlaneRef& reference, int x, int y,
                  int mvx, int mvy, int w, int h, int rounding) {
    // Without a reference the block becomes mid-grey, and the clamps below never see an empty
    // range.
    if (reference.width <= 0 || reference.height <= 0) {
        for (int r = 0; r < h; ++r) {
            for (int c = 0; c < w; ++c)
                dst[r * dstStride + c] = 128;
        }
        return;
    }
    // The low bit is the half-sample part and the arithmetic shift rounds down, so both agree for
    // negative vectors: -3 gives -2 plus a half, which is -1.5.
    const int fx = mvx & 1;
    const int fy = mvy & 1;
    // Keep the source position within one block of the plane: further out
    // every sample is an edge sample anyway, and the arithmetic stays small.
    const int sx = std::clamp(x + (mvx >> 1), -w - 1, reference.width);
    const int sy = std::clamp(y + (mvy >> 1), -h - 1, reference.height);
    // Interpolation reads one more column or row than it writes.
    const int needW = w + fx;
    const int needH = h + fy;
    const uint8_t* src = nullptr;
    std::ptrdiff_t srcStride = reference.stride;
    // Room for a 16 x 16 block plus the extra column and row; w and h must not exceed 16.
    uint8_t edge[17 * 17];
    if (sx >= 0 && sy >= 0 && sx + needW <= reference.width && sy + needH <= reference.height) {
        src = reference.data + sy * reference.stride + sx;
    } else {
        // Build the needed area from clamped coordinates (edge extension).
        for (int r = 0; r < needH; ++r) {
            const int yy = std::clamp(sy + r, 0, reference.height - 1);
            const uint8_t* line = reference.data + yy * reference.stride;
            for (int c = 0; c < needW; ++c) {
                edge[r * 17 + c] = line[std::clamp(sx + c, 0, reference.width - 1)];
            }
        }
        src = edge;
        srcStride = 17;
    }
    // Bit 0 asks for horizontal and bit 1 for vertical interpolation, so 3 averages four samples.
    const int mode = fx | (fy << 1);
    kernels::Interpolate(mode, dst, dstStride, src, srcStride, w, h, rounding);
}

void AverageBlock(uint8_t* dst, std::ptrdiff_t dstStride, const uint8_t* src,
                  std::ptrdiff_t srcStride, int w, int h) {
    kernels::Average(dst, dstStride, src, srcStride, w, h);
}

}  // namespace pv::codec
