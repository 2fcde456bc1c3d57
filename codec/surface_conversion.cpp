/*
 * Writes 16x16 macroblocks of planar samples to packed YUV or BGR surfaces, and splits packed YUYV
 * lines back into planes. WriteMacroblock rejects unknown formats first, then sets the line
 * direction and chooses a path. With SSE2 the two YUV orders are interleaved in vectors and return
 * early, while BGR goes line by line through ConvertLineToBgr.
 */
#include "codec/surface_conversion.h"

#include "codec/colour.h"

#include "codec/simd.h"

namespace pv::codec {

// Unknown formats also give 2, so this cannot serve as a validity test; IsWrittenFormat does that.
int BytesPerPixel(uint8_t pixelFormat) {
    switch (pixelFormat) {
        case kPixelBgr24:
        case kPixelBgr24BottomUp:
            return 3;
        case kPixelBgr32:
        case kPixelBgr32BottomUp:
            return 4;
        default:
            return 2;
    }
}

bool IsBottomUp(uint8_t pixelFormat) {
    return pixelFormat == kPixelBgr24BottomUp || pixelFormat == kPixelBgr32BottomUp;
}

// WriteMacroblock depends on this check because its switch treats whatever is left over as BGR.
bool IsWrittenFormat(uint8_t pixelFormat) {
    switch (pixelFormat) {
        case kPixelYuyv:
        case kPixelUyvy:
        case kPixelBgr24:
        case kPixelBgr32:
        case kPixelBgr24BottomUp:
        case kPixelBgr32BottomUp:
            return true;
        default:
            return false;
    }
}

void WriteMacroblock(const MacroblockSamples& mb, uint8_t pixelFormat, uint8_t* target,
                     std::ptrdiff_t pitch) {
    if (!IsWrittenFormat(pixelFormat) || target == nullptr)
        return;
    const std::ptrdiff_t step = IsBottomUp(pixelFormat) ? -pitch : pitch;
#if defined(__SSE2__)
    if (pixelFormat == kPixelYuyv || pixelFormat == kPixelUyvy) {
        // Two lines share each chroma line.
        const bool lumaFirst = pixelFormat == kPixelYuyv;
        for (int n = 0; n < 16; n += 2) {
            const uint8_t* cb = mb.cb + (n >> 1) * mb.cStride;
            const uint8_t* cr = mb.cr + (n >> 1) * mb.cStride;
            // Interleaves eight Cb and eight Cr samples as Cb0 Cr0 Cb1 Cr1, ready to be woven with
            // 16 luma samples.
            const __m128i chroma =
                _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(cb)),
                                  _mm_loadl_epi64(reinterpret_cast<const __m128i*>(cr)));
            for (int line = n; line < n + 2; ++line) {
                const __m128i luma =
                    _mm_loadu_si128(reinterpret_cast<const __m128i*>(mb.y + line * mb.yStride));
                // The low half makes pixels 0 to 7 and the high half 8 to 15, 16 bytes each. Luma
                // first gives Y0 Cb0 Y1 Cr0; chroma first gives Cb0 Y0 Cr0 Y1.
                const __m128i lo =
                    lumaFirst ? _mm_unpacklo_epi8(luma, chroma) : _mm_unpacklo_epi8(chroma, luma);
                const __m128i hi =
                    lumaFirst ? _mm_unpackhi_epi8(luma, chroma) : _mm_unpackhi_epi8(chroma, luma);
                uint8_t* d = target + line * step;
                _mm_storeu_si128(reinterpret_cast<__m128i*>(d), lo);
                _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 16), hi);
            }
        }
        return;
    }
#endif
    for (int n = 0; n < 16; ++n) {
        const uint8_t* y = mb.y + n * mb.yStride;
        const uint8_t* cb = mb.cb + (n >> 1) * mb.cStride;
        const uint8_t* cr = mb.cr + (n >> 1) * mb.cStride;
        uint8_t* d = target + n * step;
        switch (pixelFormat) {
#if !defined(__SSE2__)
            case kPixelYuyv:
                for (int j = 0; j < 8; ++j) {
                    d[4 * j] = y[2 * j];
                    d[4 * j + 1] = cb[j];
                    d[4 * j + 2] = y[2 * j + 1];
                    d[4 * j + 3] = cr[j];
                }
                break;
            case kPixelUyvy:
                for (int j = 0; j < 8; ++j) {
                    d[4 * j] = cb[j];
                    d[4 * j + 1] = y[2 * j];
                    d[4 * j + 2] = cr[j];
                    d[4 * j + 3] = y[2 * j + 1];
                }
                break;
#endif
            default:
                ConvertLineToBgr(y, cb, cr, 16, d, BytesPerPixel(pixelFormat));
                break;
        }
    }
}

// A null cb asks for luma alone and cr is then not touched; otherwise both must be valid. With
// chroma, pixels must be even, since each pair reads its V from the second pixel's bytes.
void SplitYuyvLine(const uint8_t* line, int pixels, uint8_t* y, uint8_t* cb, uint8_t* cr) {
    int i = 0;
#if defined(__SSE2__)
    const __m128i low = _mm_set1_epi16(0x00FF);
    // The scalar loop below carries on from the same i: for 40 pixels, two rounds here cover 32
    // and it does the last 8.
    for (; i + 16 <= pixels; i += 16) {
        const __m128i a = simd::Load16(line + 2 * i);
        const __m128i b = simd::Load16(line + 2 * i + 16);
        // Luma is the low byte of each 16-bit word. Masking keeps the words within 255, so the
        // saturating pack leaves the values unchanged.
        simd::Store16(y + i, _mm_packus_epi16(_mm_and_si128(a, low), _mm_and_si128(b, low)));
        if (cb != nullptr) {
            // U V pairs, then U and V apart.
            const __m128i uv = _mm_packus_epi16(_mm_srli_epi16(a, 8), _mm_srli_epi16(b, 8));
            const __m128i u = _mm_and_si128(uv, low);
            const __m128i v = _mm_srli_epi16(uv, 8);
            simd::Store8(cb + i / 2, _mm_packus_epi16(u, u));
            simd::Store8(cr + i / 2, _mm_packus_epi16(v, v));
        }
    }
#endif
    for (; i < pixels; ++i) {
        y[i] = line[2 * i];
        if (cb != nullptr && i % 2 == 0) {
            cb[i / 2] = line[2 * i + 1];
            cr[i / 2] = line[2 * i + 3];
        }
    }
}

}  // namespace pv::codec
