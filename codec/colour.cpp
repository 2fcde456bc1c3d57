/*
 * Turns lines of luma and half-width chroma into BGR pixels of three or four bytes, in integer
 * arithmetic with six fraction bits. With SSE2 the line is done in groups of eight and the scalar
 * routine finishes the rest, so both must give identical pixels or a seam would show near the
 * right edge.
 */
#include "codec/colour.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace pv::codec {

namespace {
inline uint8_t Clamp255(int v) {
    return static_cast<uint8_t>(std::clamp(v, 0, 255));
}
}  // namespace

Bgr YuvToBgr(uint8_t y, uint8_t cb, uint8_t cr) {
    // Luma below 16 counts as black. At 235 with neutral chroma the sum is 219 * 75 = 16425, which
    // shifts to 256 and is clamped to 255.
    const int yy = std::max(y - 16, 0) * 75;
    const int u = cb - 128;
    const int v = cr - 128;
    return {Clamp255((yy + 129 * u) >> 6), Clamp255((yy - 25 * u - 52 * v) >> 6),
            Clamp255((yy + 102 * v) >> 6)};
}

void ConvertLineToBgrScalar(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, int pixels,
                            uint8_t* dst, int bytesPerPixel) {
    for (int i = 0; i < pixels; ++i) {
        // Two neighbouring pixels share a chroma sample, so an odd line needs (pixels + 1) / 2 of
        // them.
        const Bgr p = YuvToBgr(y[i], cb[i >> 1], cr[i >> 1]);
        dst[0] = p.b;
        dst[1] = p.g;
        dst[2] = p.r;
        if (bytesPerPixel == 4)
            dst[3] = 0;
        dst += bytesPerPixel;
    }
}

#if defined(__SSE2__)

namespace {

// Eight pixels: B, G, R, 0 each (32 bytes) from 8 luma and 4 chroma samples.
// Saturating 16-bit arithmetic gives the exact results followed by the clamp.
inline void EightPixels(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, __m128i out[2]) {
    const __m128i zero = _mm_setzero_si128();
    __m128i yy = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(y));
    // The unsigned subtraction stops at 0, matching the scalar max().
    yy = _mm_subs_epu8(yy, _mm_set1_epi8(16));
    yy = _mm_mullo_epi16(_mm_unpacklo_epi8(yy, zero), _mm_set1_epi16(75));
    int32_t u4;
    int32_t v4;
    // Copies just the four chroma bytes needed; a wider load could run past the end of the line.
    std::memcpy(&u4, cb, 4);
    std::memcpy(&v4, cr, 4);
    __m128i u = _mm_unpacklo_epi8(_mm_cvtsi32_si128(u4), zero);
    __m128i v = _mm_unpacklo_epi8(_mm_cvtsi32_si128(v4), zero);
    u = _mm_unpacklo_epi16(u, u);  // each chroma sample serves two pixels
    v = _mm_unpacklo_epi16(v, v);
    u = _mm_sub_epi16(u, _mm_set1_epi16(128));
    v = _mm_sub_epi16(v, _mm_set1_epi16(128));
    // Only blue can pass the 16-bit range: 17925 + 16383 saturates to 32767, which still shifts to
    // 511 and ends as 255.
    const __m128i b =
        _mm_srai_epi16(_mm_adds_epi16(yy, _mm_mullo_epi16(u, _mm_set1_epi16(129))), 6);
    const __m128i g =
        _mm_srai_epi16(_mm_subs_epi16(_mm_subs_epi16(yy, _mm_mullo_epi16(u, _mm_set1_epi16(25))),
                                      _mm_mullo_epi16(v, _mm_set1_epi16(52))),
                       6);
    const __m128i r =
        _mm_srai_epi16(_mm_adds_epi16(yy, _mm_mullo_epi16(v, _mm_set1_epi16(102))), 6);
    // The unsigned pack is the clamp to 0..255.
    const __m128i b8 = _mm_packus_epi16(b, zero);
    const __m128i g8 = _mm_packus_epi16(g, zero);
    const __m128i r8 = _mm_packus_epi16(r, zero);
    const __m128i bg = _mm_unpacklo_epi8(b8, g8);
    const __m128i r0 = _mm_unpacklo_epi8(r8, zero);
    out[0] = _mm_unpacklo_epi16(bg, r0);
    out[1] = _mm_unpackhi_epi16(bg, r0);
}

}  // namespace

void ConvertLineToBgr(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, int pixels,
                      uint8_t* dst, int bytesPerPixel) {
    int i = 0;
    for (; i + 8 <= pixels; i += 8) {
        __m128i px[2];
        EightPixels(y + i, cb + i / 2, cr + i / 2, px);
        if (bytesPerPixel == 4) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 4 * i), px[0]);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 4 * i + 16), px[1]);
        } else {
            // Storing the vectors directly would write 32 bytes for 24 bytes of pixels and could
            // run past the row, so they go through a buffer.
            alignas(16) uint8_t tmp[32];
            _mm_store_si128(reinterpret_cast<__m128i*>(tmp), px[0]);
            _mm_store_si128(reinterpret_cast<__m128i*>(tmp + 16), px[1]);
            uint8_t* d = dst + 3 * i;
            for (int k = 0; k < 8; ++k) {
                d[3 * k] = tmp[4 * k];
                d[3 * k + 1] = tmp[4 * k + 1];
                d[3 * k + 2] = tmp[4 * k + 2];
            }
        }
    }
    // For 20 pixels the vectors do 16 and this does 4, from chroma sample 8 on. `i` is a multiple
    // of 8, so the chroma pairs stay aligned.
    if (i < pixels) {
        ConvertLineToBgrScalar(y + i, cb + i / 2, cr + i / 2, pixels - i, dst + bytesPerPixel * i,
                               bytesPerPixel);
    }
}

#else

void ConvertLineToBgr(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, int pixels,
                      uint8_t* dst, int bytesPerPixel) {
    ConvertLineToBgrScalar(y, cb, cr, pixels, dst, bytesPerPixel);
}

#endif

}  // namespace pv::codec
