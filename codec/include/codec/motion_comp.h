#pragma once

#include <cstddef>
#include <cstdint>

#include "codec/yuv_picture.h"

namespace pv::codec {

// Half-sample motion compensation of one w x h block (w, h <= 16).
//
// The block's top-left sample is (x, y) in `reference`; the vector (mvx, mvy)
// is in half samples of that plane. Samples outside the plane repeat the
// nearest edge sample (unrestricted vectors), so any vector reads only inside
// the plane. `rounding` is the picture's rounding type (0 or 1): the
// interpolated samples are (a + b + 1 - rounding) >> 1 and
// (a + b + c + d + 2 - rounding) >> 2.
void PredictBlock(uint8_t* dst, std::ptrdiff_t dstStride, const PlaneRef& reference, int x, int y,
                  int mvx, int mvy, int w, int h, int rounding);

// dst = (dst + src + 1) >> 1 over a w x h block: the average of a forward and
// a backward prediction.
void AverageBlock(uint8_t* dst, std::ptrdiff_t dstStride, const uint8_t* src,
                  std::ptrdiff_t srcStride, int w, int h);

}  // namespace pv::codec
