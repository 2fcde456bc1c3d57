#pragma once

#include <cstdint>

namespace pv::codec {

struct Bgr {
    uint8_t b;
    uint8_t g;
    uint8_t r;
};

// BT.601 studio-range YCbCr to RGB with integer weights over 64:
// y = max(Y - 16, 0) * 75, u = Cb - 128, v = Cr - 128;
// B = (y + 129u) >> 6, G = (y - 25u - 52v) >> 6, R = (y + 102v) >> 6,
// arithmetic shifts, each clamped to 0..255.
Bgr YuvToBgr(uint8_t y, uint8_t cb, uint8_t cr);

// Converts `pixels` samples of one line (chroma at half horizontal
// resolution, one chroma sample per two pixels) into B, G, R[, 0] pixels.
void ConvertLineToBgr(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, int pixels,
                      uint8_t* dst, int bytesPerPixel);
// The portable version (the one above uses SSE2 where there is SSE2); kept
// callable so that tests can compare.
void ConvertLineToBgrScalar(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, int pixels,
                            uint8_t* dst, int bytesPerPixel);

}  // namespace pv::codec
