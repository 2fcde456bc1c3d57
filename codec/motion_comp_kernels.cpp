/*
 * Interpolates blocks at half-sample positions and averages two predictions. Interpolate and
 * Average are the entry points: with SSE2 they take vector paths for widths 8 and 16 and the
 * scalar loops for other widths, and without it they are scalar throughout. For a rounding of 0 or
 * 1 both paths give the same samples, so a change to one must be made in the other.
 */
#include "codec/motion_comp_kernels.h"

#include <cstring>

#include "codec/simd.h"

namespace pv::codec::kernels {

// `rounding` is 0 to round halves up and 1 to round them down; mode 0 copies and ignores it. Modes
// 1 and 3 read column w of the source, modes 2 and 3 read row h, so the caller must provide those
// samples.
void InterpolateScalar(int mode, uint8_t* dst, std::ptrdiff_t dstStride, const uint8_t* src,
                       std::ptrdiff_t srcStride, int w, int h, int rounding) {
    for (int r = 0; r < h; ++r) {
        const uint8_t* a = src + r * srcStride;
        // Only formed here; modes 0 and 1 do not read through it, so they need no row below the
        // block.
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
                // Samples 1, 2, 2, 1 sum to 6: with rounding 0 the result is 8 >> 2 = 2, with
                // rounding 1 it is 7 >> 2 = 1.
                for (int c = 0; c < w; ++c) {
                    d[c] = static_cast<uint8_t>(
                        (a[c] + a[c + 1] + b[c] + b[c + 1] + 2 - rounding) >> 2);
                }
                break;
        }
    }
}

// The destination is also the first input, so it must already hold a prediction. Halves round up:
// 7 and 10 give 9.
void AverageScalar(uint8_t* dst, std::ptrdiff_t dstStride, const uint8_t* src,
                   std::ptrdiff_t srcStride, int w, int h) {
    for (int r = 0; r < h; ++r) {
        uint8_t* d = dst + r * dstStride;
        const uint8_t* s = src + r * srcStride;
        for (int c = 0; c < w; ++c)
            d[c] = static_cast<uint8_t>((d[c] + s[c] + 1) >> 1);
    }
}

#if defined(__SSE2__)

namespace {

// Loads w (8 or 16) bytes.
inline __m128i Load(const uint8_t* p, int w) {
    return w == 16 ? simd::Load16(p) : simd::Load8(p);
}

inline void Store(uint8_t* p, __m128i v, int w) {
    if (w == 16) {
        simd::Store16(p, v);
    } else {
        simd::Store8(p, v);
    }
}

// (a + b + 1 - rounding) >> 1 per byte.
inline __m128i Average2(__m128i a, __m128i b, int rounding) {
    // The instruction always rounds up. When rounding down is wanted, the result is one too high
    // exactly where a + b is odd, which is where the lowest bits of a and b differ. For 5 and 8 it
    // gives 7, the xor's low bit is 1, and 6 remains.
    const __m128i avg = _mm_avg_epu8(a, b);
    if (rounding == 0) {
        return avg;
    }
    return _mm_sub_epi8(avg, _mm_and_si128(_mm_xor_si128(a, b), _mm_set1_epi8(1)));
}

}  // namespace

// W is 8 or 16 and fixed at compile time, which lets the four-sample case leave out the upper half
// for 8-sample rows.
template <int W>
void InterpolateRows(int mode, uint8_t* dst, std::ptrdiff_t dstStride, const uint8_t* src,
                     std::ptrdiff_t srcStride, int h, int rounding) {
    switch (mode) {
        case 0:
            for (int r = 0; r < h; ++r) {
                Store(dst + r * dstStride, Load(src + r * srcStride, W), W);
            }
            break;
        case 1:
            for (int r = 0; r < h; ++r) {
                const uint8_t* a = src + r * srcStride;
                // The second load starts one sample to the right, so W + 1 source samples are read
                // per row.
                Store(dst + r * dstStride, Average2(Load(a, W), Load(a + 1, W), rounding), W);
            }
            break;
        case 2: {
            // The lower row of one output row is the upper row of the next, so it is carried over
            // and each source row is loaded once.
            __m128i above = Load(src, W);
            for (int r = 0; r < h; ++r) {
                const __m128i below = Load(src + (r + 1) * srcStride, W);
                Store(dst + r * dstStride, Average2(above, below, rounding), W);
                above = below;
            }
            break;
        }
        default: {
            // (a + b + c + d + 2 - rounding) >> 2 in 16-bit lanes. Each
            // source row's sums of horizontal neighbours serve two output
            // rows (as the lower pair of one and the upper of the next).
            const __m128i zero = _mm_setzero_si128();
            // Four samples and the bias reach at most 4 * 255 + 2 = 1022, which fits a 16-bit lane
            // but would overflow a byte.
            const __m128i bias = _mm_set1_epi16(static_cast<int16_t>(2 - rounding));
            const auto pairSums = [&](const uint8_t* row, __m128i* lo, __m128i* hi) {
                const __m128i left = Load(row, W);
                const __m128i right = Load(row + 1, W);
                *lo = _mm_add_epi16(_mm_unpacklo_epi8(left, zero), _mm_unpacklo_epi8(right, zero));
                if constexpr (W == 16) {
                    *hi = _mm_add_epi16(_mm_unpackhi_epi8(left, zero),
                                        _mm_unpackhi_epi8(right, zero));
                } else {
                    *hi = zero;
                }
            };
            __m128i upperLo;
            __m128i upperHi;
            // Primes the sums of row 0; each pass of the loop then computes only the row below.
            pairSums(src, &upperLo, &upperHi);
            for (int r = 0; r < h; ++r) {
                __m128i lowerLo;
                __m128i lowerHi;
                pairSums(src + (r + 1) * srcStride, &lowerLo, &lowerHi);
                const __m128i lo =
                    _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(upperLo, lowerLo), bias), 2);
                const __m128i hi =
                    _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(upperHi, lowerHi), bias), 2);
                // After the shift no lane exceeds 255, so the saturating pack changes no value.
                // For W 8 only the low half carries samples.
                Store(dst + r * dstStride, _mm_packus_epi16(lo, hi), W);
                upperLo = lowerLo;
                upperHi = lowerHi;
            }
            break;
        }
    }
}

void Interpolate(int mode, uint8_t* dst, std::ptrdiff_t dstStride, const uint8_t* src,
                 std::ptrdiff_t srcStride, int w, int h, int rounding) {
    // The vector paths handle just these two widths; any other goes through the scalar loop.
    if (w == 16) {
        InterpolateRows<16>(mode, dst, dstStride, src, srcStride, h, rounding);
    } else if (w == 8) {
        InterpolateRows<8>(mode, dst, dstStride, src, srcStride, h, rounding);
    } else {
        InterpolateScalar(mode, dst, dstStride, src, srcStride, w, h, rounding);
    }
}

void Average(uint8_t* dst, std::ptrdiff_t dstStride, const uint8_t* src, std::ptrdiff_t srcStride,
             int w, int h) {
    if (w != 8 && w != 16) {
        AverageScalar(dst, dstStride, src, srcStride, w, h);
        return;
    }
    for (int r = 0; r < h; ++r) {
        uint8_t* d = dst + r * dstStride;
        // This average rounds halves up like AverageScalar; there is no rounding control here.
        Store(d, _mm_avg_epu8(Load(d, w), Load(src + r * srcStride, w)), w);
    }
}

#else

// Without SSE2 every width takes the scalar loops, behind the same signatures, so callers need not
// know which build they are in.
void Interpolate(int mode, uint8_t* dst, std::ptrdiff_t dstStride, const uint8_t* src,
                 std::ptrdiff_t srcStride, int w, int h, int rounding) {
    InterpolateScalar(mode, dst, dstStride, src, srcStride, w, h, rounding);
}

void Average(uint8_t* dst, std::ptrdiff_t dstStride, const uint8_t* src, std::ptrdiff_t srcStride,
             int w, int h) {
    AverageScalar(dst, dstStride, src, srcStride, w, h);
}

#endif

}  // namespace pv::codec::kernels
