#include "colour.h"

#include <algorithm>

namespace pv::codec {

namespace {
inline uint8_t Clamp255(int v) {
    return static_cast<uint8_t>(std::clamp(v, 0, 255));
}
}  // namespace

Bgr YuvToBgr(uint8_t y, uint8_t cb, uint8_t cr) {
    const int yy = std::max(y - 16, 0) * 75;
    const int u = cb - 128;
    const int v = cr - 128;
    return {Clamp255((yy + 129 * u) >> 6), Clamp255((yy - 25 * u - 52 * v) >> 6),
            Clamp255((yy + 102 * v) >> 6)};
}

void ConvertLineToBgr(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, int pixels,
                      uint8_t* dst, int bytesPerPixel) {
    for (int i = 0; i < pixels; ++i) {
        const Bgr p = YuvToBgr(y[i], cb[i >> 1], cr[i >> 1]);
        dst[0] = p.b;
        dst[1] = p.g;
        dst[2] = p.r;
        if (bytesPerPixel == 4)
            dst[3] = 0;
        dst += bytesPerPixel;
    }
}

}  // namespace pv::codec
