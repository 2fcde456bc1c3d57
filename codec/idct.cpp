#include "codec/idct.h"

#include <algorithm>
#include <cstring>

#include "codec/simd.h"

namespace pv::codec {

namespace {

// cos(k * pi / 16) * sqrt(2) * 2^14, rounded (W4 one below to keep the DC
// path's sums inside 32 bits).
constexpr int32_t W1 = 22725;
constexpr int32_t W2 = 21407;
constexpr int32_t W3 = 19266;
constexpr int32_t W4 = 16383;
constexpr int32_t W5 = 12873;
constexpr int32_t W6 = 8867;
constexpr int32_t W7 = 4520;
constexpr int RowShift = 11;
constexpr int ColumnShift = 20;

inline int16_t Wrap16(int64_t v) {
    return static_cast<int16_t>(v);
}

void RowPass(int16_t* row) {
    if ((row[1] | row[2] | row[3] | row[4] | row[5] | row[6] | row[7]) == 0) {
        // DC only: every output is the DC scaled by 8.
        const int16_t v = Wrap16(row[0] * 8);
        std::fill(row, row + 8, v);
        return;
    }
    int64_t a0 = int64_t{W4} * row[0] + (1 << (RowShift - 1));
    int64_t a1 = a0;
    int64_t a2 = a0;
    int64_t a3 = a0;
    a0 += W2 * row[2];
    a1 += W6 * row[2];
    a2 -= W6 * row[2];
    a3 -= W2 * row[2];
    int64_t b0 = W1 * row[1] + W3 * row[3];
    int64_t b1 = W3 * row[1] - W7 * row[3];
    int64_t b2 = W5 * row[1] - W1 * row[3];
    int64_t b3 = W7 * row[1] - W5 * row[3];
    if ((row[4] | row[5] | row[6] | row[7]) != 0) {
        a0 += W4 * row[4] + W6 * row[6];
        a1 += -W4 * row[4] - W2 * row[6];
        a2 += -W4 * row[4] + W2 * row[6];
        a3 += W4 * row[4] - W6 * row[6];
        b0 += W5 * row[5] + W7 * row[7];
        b1 += -W1 * row[5] - W5 * row[7];
        b2 += W7 * row[5] + W3 * row[7];
        b3 += W3 * row[5] - W1 * row[7];
    }
    row[0] = Wrap16((a0 + b0) >> RowShift);
    row[7] = Wrap16((a0 - b0) >> RowShift);
    row[1] = Wrap16((a1 + b1) >> RowShift);
    row[6] = Wrap16((a1 - b1) >> RowShift);
    row[2] = Wrap16((a2 + b2) >> RowShift);
    row[5] = Wrap16((a2 - b2) >> RowShift);
    row[3] = Wrap16((a3 + b3) >> RowShift);
    row[4] = Wrap16((a3 - b3) >> RowShift);
}

// Column pass. Both passes sum in 64 bits so that any 16-bit input stays
// defined; legal coefficients (-2048..2047) never come near the limits.
void ColumnPass(const int16_t* col, int32_t out[8]) {
    int64_t a0 = int64_t{W4} * (col[0] + ((1 << (ColumnShift - 1)) / W4));
    int64_t a1 = a0;
    int64_t a2 = a0;
    int64_t a3 = a0;
    a0 += int64_t{W2} * col[16];
    a1 += int64_t{W6} * col[16];
    a2 -= int64_t{W6} * col[16];
    a3 -= int64_t{W2} * col[16];
    int64_t b0 = int64_t{W1} * col[8] + int64_t{W3} * col[24];
    int64_t b1 = int64_t{W3} * col[8] - int64_t{W7} * col[24];
    int64_t b2 = int64_t{W5} * col[8] - int64_t{W1} * col[24];
    int64_t b3 = int64_t{W7} * col[8] - int64_t{W5} * col[24];
    if (col[32] != 0) {
        a0 += int64_t{W4} * col[32];
        a1 -= int64_t{W4} * col[32];
        a2 -= int64_t{W4} * col[32];
        a3 += int64_t{W4} * col[32];
    }
    if (col[40] != 0) {
        b0 += int64_t{W5} * col[40];
        b1 -= int64_t{W1} * col[40];
        b2 += int64_t{W7} * col[40];
        b3 += int64_t{W3} * col[40];
    }
    if (col[48] != 0) {
        a0 += int64_t{W6} * col[48];
        a1 -= int64_t{W2} * col[48];
        a2 += int64_t{W2} * col[48];
        a3 -= int64_t{W6} * col[48];
    }
    if (col[56] != 0) {
        b0 += int64_t{W7} * col[56];
        b1 -= int64_t{W5} * col[56];
        b2 += int64_t{W3} * col[56];
        b3 -= int64_t{W1} * col[56];
    }
    out[0] = static_cast<int32_t>((a0 + b0) >> ColumnShift);
    out[1] = static_cast<int32_t>((a1 + b1) >> ColumnShift);
    out[2] = static_cast<int32_t>((a2 + b2) >> ColumnShift);
    out[3] = static_cast<int32_t>((a3 + b3) >> ColumnShift);
    out[4] = static_cast<int32_t>((a3 - b3) >> ColumnShift);
    out[5] = static_cast<int32_t>((a2 - b2) >> ColumnShift);
    out[6] = static_cast<int32_t>((a1 - b1) >> ColumnShift);
    out[7] = static_cast<int32_t>((a0 - b0) >> ColumnShift);
}

inline uint8_t Clamp255(int32_t v) {
    return static_cast<uint8_t>(std::clamp(v, 0, 255));
}

}  // namespace

void InverseDct(int16_t block[64]) {
    for (int r = 0; r < 8; ++r)
        RowPass(block + 8 * r);
    for (int c = 0; c < 8; ++c) {
        int32_t out[8];
        ColumnPass(block + c, out);
        for (int r = 0; r < 8; ++r)
            block[8 * r + c] = static_cast<int16_t>(std::clamp(out[r], -32768, 32767));
    }
}

void InverseDctPutScalar(int16_t block[64], uint8_t* dst, std::ptrdiff_t stride) {
    for (int r = 0; r < 8; ++r)
        RowPass(block + 8 * r);
    for (int c = 0; c < 8; ++c) {
        int32_t out[8];
        ColumnPass(block + c, out);
        for (int r = 0; r < 8; ++r)
            dst[r * stride + c] = Clamp255(out[r]);
    }
}

void InverseDctAddScalar(int16_t block[64], uint8_t* dst, std::ptrdiff_t stride) {
    for (int r = 0; r < 8; ++r)
        RowPass(block + 8 * r);
    for (int c = 0; c < 8; ++c) {
        int32_t out[8];
        ColumnPass(block + c, out);
        for (int r = 0; r < 8; ++r) {
            uint8_t& d = dst[r * stride + c];
            d = Clamp255(d + out[r]);
        }
    }
}

#if defined(__SSE2__)

namespace {

inline __m128i Pair(int16_t a, int16_t b) {
    return _mm_set_epi16(b, a, b, a, b, a, b, a);
}

// Keeps the low 16 bits of each 32-bit lane (the wrap of a 16-bit store).
inline __m128i Wrap16Pack(__m128i lo, __m128i hi) {
    lo = _mm_srai_epi32(_mm_slli_epi32(lo, 16), 16);
    hi = _mm_srai_epi32(_mm_slli_epi32(hi, 16), 16);
    return _mm_packs_epi32(lo, hi);
}

// Row pass of all eight rows at once: the block is transposed so that each
// register holds one coefficient of every row, the rows are transformed in
// 32-bit lanes (including the DC-only shortcut and the 16-bit wrap of the
// portable pass), and the result is transposed back. False, with the block
// untouched, when a coefficient is 2^14 or more in magnitude (never so after
// dequantisation); the caller then takes the 64-bit path. The rows of the
// result stay in `result` for the column pass.
bool RowsSse2(const int16_t* block, __m128i (&result)[8]) {
    __m128i t[8];
    __m128i big = _mm_setzero_si128();
    for (int k = 0; k < 8; ++k) {
        t[k] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 8 * k));
        big = _mm_or_si128(big, _mm_or_si128(_mm_cmpgt_epi16(t[k], _mm_set1_epi16(16383)),
                                             _mm_cmplt_epi16(t[k], _mm_set1_epi16(-16384))));
    }
    if (_mm_movemask_epi8(big) != 0) {
        return false;
    }
    simd::Transpose8x8(t, t);  // t[k]: coefficient k of rows 0..7
    __m128i ac = t[1];
    for (int k = 2; k < 8; ++k) {
        ac = _mm_or_si128(ac, t[k]);
    }
    const __m128i dcOnly = _mm_cmpeq_epi16(ac, _mm_setzero_si128());
    const __m128i dcValue = _mm_slli_epi16(t[0], 3);
    const __m128i rounding = _mm_set1_epi32(1 << (RowShift - 1));
    __m128i out[8][2];
    for (int half = 0; half < 2; ++half) {
        const auto mix = [half](__m128i x, __m128i y) {
            return half == 0 ? _mm_unpacklo_epi16(x, y) : _mm_unpackhi_epi16(x, y);
        };
        const __m128i p04 = mix(t[0], t[4]);
        const __m128i p26 = mix(t[2], t[6]);
        const __m128i p13 = mix(t[1], t[3]);
        const __m128i p57 = mix(t[5], t[7]);
        const __m128i e0 = _mm_add_epi32(_mm_madd_epi16(p04, Pair(W4, W4)), rounding);
        const __m128i e1 = _mm_add_epi32(_mm_madd_epi16(p04, Pair(W4, -W4)), rounding);
        const __m128i f0 = _mm_madd_epi16(p26, Pair(W2, W6));
        const __m128i f1 = _mm_madd_epi16(p26, Pair(W6, -W2));
        const __m128i a[4] = {_mm_add_epi32(e0, f0), _mm_add_epi32(e1, f1), _mm_sub_epi32(e1, f1),
                              _mm_sub_epi32(e0, f0)};
        const __m128i b[4] = {
            _mm_add_epi32(_mm_madd_epi16(p13, Pair(W1, W3)), _mm_madd_epi16(p57, Pair(W5, W7))),
            _mm_add_epi32(_mm_madd_epi16(p13, Pair(W3, -W7)), _mm_madd_epi16(p57, Pair(-W1, -W5))),
            _mm_add_epi32(_mm_madd_epi16(p13, Pair(W5, -W1)), _mm_madd_epi16(p57, Pair(W7, W3))),
            _mm_add_epi32(_mm_madd_epi16(p13, Pair(W7, -W5)), _mm_madd_epi16(p57, Pair(W3, -W1))),
        };
        for (int k = 0; k < 4; ++k) {
            out[k][half] = _mm_srai_epi32(_mm_add_epi32(a[k], b[k]), RowShift);
            out[7 - k][half] = _mm_srai_epi32(_mm_sub_epi32(a[k], b[k]), RowShift);
        }
    }
    __m128i rows[8];
    for (int k = 0; k < 8; ++k) {
        const __m128i v = Wrap16Pack(out[k][0], out[k][1]);
        rows[k] = _mm_or_si128(_mm_and_si128(dcOnly, dcValue), _mm_andnot_si128(dcOnly, v));
    }
    simd::Transpose8x8(rows, result);
    return true;
}

// Column pass of all eight columns at once in 32-bit lanes. The sums fit in
// 32 bits when every row-pass output is below 2^14 in magnitude (always so for
// real pictures); otherwise false, and the caller takes the 64-bit path.
bool ColumnsSse2(const __m128i (&c)[8], __m128i (&rows)[8]) {
    __m128i hi = _mm_setzero_si128();
    for (int k = 0; k < 8; ++k) {
        // |v| >= 2^14  <=>  v > 16383 or v < -16384
        hi = _mm_or_si128(hi, _mm_or_si128(_mm_cmpgt_epi16(c[k], _mm_set1_epi16(16383)),
                                           _mm_cmplt_epi16(c[k], _mm_set1_epi16(-16384))));
    }
    if (_mm_movemask_epi8(hi) != 0) {
        return false;
    }
    const __m128i c0 = _mm_add_epi16(c[0], _mm_set1_epi16((1 << (ColumnShift - 1)) / W4));
    __m128i a[4][2];
    __m128i b[4][2];
    for (int half = 0; half < 2; ++half) {
        const auto mix = [half](__m128i x, __m128i y) {
            return half == 0 ? _mm_unpacklo_epi16(x, y) : _mm_unpackhi_epi16(x, y);
        };
        const __m128i p04 = mix(c0, c[4]);
        const __m128i p26 = mix(c[2], c[6]);
        const __m128i p13 = mix(c[1], c[3]);
        const __m128i p57 = mix(c[5], c[7]);
        const __m128i e0 = _mm_madd_epi16(p04, Pair(W4, W4));
        const __m128i e1 = _mm_madd_epi16(p04, Pair(W4, -W4));
        const __m128i f0 = _mm_madd_epi16(p26, Pair(W2, W6));
        const __m128i f1 = _mm_madd_epi16(p26, Pair(W6, -W2));
        a[0][half] = _mm_add_epi32(e0, f0);
        a[3][half] = _mm_sub_epi32(e0, f0);
        a[1][half] = _mm_add_epi32(e1, f1);
        a[2][half] = _mm_sub_epi32(e1, f1);
        b[0][half] =
            _mm_add_epi32(_mm_madd_epi16(p13, Pair(W1, W3)), _mm_madd_epi16(p57, Pair(W5, W7)));
        b[1][half] =
            _mm_add_epi32(_mm_madd_epi16(p13, Pair(W3, -W7)), _mm_madd_epi16(p57, Pair(-W1, -W5)));
        b[2][half] =
            _mm_add_epi32(_mm_madd_epi16(p13, Pair(W5, -W1)), _mm_madd_epi16(p57, Pair(W7, W3)));
        b[3][half] =
            _mm_add_epi32(_mm_madd_epi16(p13, Pair(W7, -W5)), _mm_madd_epi16(p57, Pair(W3, -W1)));
    }
    for (int k = 0; k < 4; ++k) {
        const __m128i sumLo = _mm_srai_epi32(_mm_add_epi32(a[k][0], b[k][0]), ColumnShift);
        const __m128i sumHi = _mm_srai_epi32(_mm_add_epi32(a[k][1], b[k][1]), ColumnShift);
        const __m128i difLo = _mm_srai_epi32(_mm_sub_epi32(a[k][0], b[k][0]), ColumnShift);
        const __m128i difHi = _mm_srai_epi32(_mm_sub_epi32(a[k][1], b[k][1]), ColumnShift);
        rows[k] = _mm_packs_epi32(sumLo, sumHi);
        rows[7 - k] = _mm_packs_epi32(difLo, difHi);
    }
    return true;
}

// Both passes, the rows of the result in `out`; false when a column pass
// sum could leave 32 bits, with the row pass's result in `block` for the
// 64-bit column pass.
bool TransformSse2(int16_t block[64], __m128i (&out)[8]) {
    __m128i rows[8];
    if (!RowsSse2(block, rows)) {
        for (int r = 0; r < 8; ++r)
            RowPass(block + 8 * r);
        for (int k = 0; k < 8; ++k)
            rows[k] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 8 * k));
    }
    if (ColumnsSse2(rows, out))
        return true;
    for (int k = 0; k < 8; ++k)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(block + 8 * k), rows[k]);
    return false;
}

}  // namespace

void InverseDctPut(int16_t block[64], uint8_t* dst, std::ptrdiff_t stride) {
    __m128i rows[8];
    if (!TransformSse2(block, rows)) {
        for (int c = 0; c < 8; ++c) {
            int32_t out[8];
            ColumnPass(block + c, out);
            for (int r = 0; r < 8; ++r)
                dst[r * stride + c] = Clamp255(out[r]);
        }
        return;
    }
    for (int r = 0; r < 8; ++r) {
        _mm_storel_epi64(reinterpret_cast<__m128i*>(dst + r * stride),
                         _mm_packus_epi16(rows[r], rows[r]));
    }
}

void InverseDctAdd(int16_t block[64], uint8_t* dst, std::ptrdiff_t stride) {
    __m128i rows[8];
    if (!TransformSse2(block, rows)) {
        for (int c = 0; c < 8; ++c) {
            int32_t out[8];
            ColumnPass(block + c, out);
            for (int r = 0; r < 8; ++r) {
                uint8_t& d = dst[r * stride + c];
                d = Clamp255(d + out[r]);
            }
        }
        return;
    }
    const __m128i zero = _mm_setzero_si128();
    for (int r = 0; r < 8; ++r) {
        uint8_t* d = dst + r * stride;
        const __m128i pred =
            _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(d)), zero);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(d),
                         _mm_packus_epi16(_mm_adds_epi16(pred, rows[r]), zero));
    }
}

#else

void InverseDctPut(int16_t block[64], uint8_t* dst, std::ptrdiff_t stride) {
    InverseDctPutScalar(block, dst, stride);
}

void InverseDctAdd(int16_t block[64], uint8_t* dst, std::ptrdiff_t stride) {
    InverseDctAddScalar(block, dst, stride);
}

#endif

namespace {

// Output of the two passes for a DC-only block: the row pass scales the DC
// by 8, the column pass applies W4 with its rounding term.
int32_t DcSample(int16_t dc) {
    const int64_t row = static_cast<int16_t>(dc * 8);
    return static_cast<int32_t>((int64_t{W4} * (row + ((1 << (ColumnShift - 1)) / W4))) >>
                                ColumnShift);
}

}  // namespace

void InverseDctDcPut(int16_t dc, uint8_t* dst, std::ptrdiff_t stride) {
    // The sample in all eight bytes of a word, one store a row.
    const uint64_t row = uint64_t{Clamp255(DcSample(dc))} * 0x0101010101010101u;
    for (int r = 0; r < 8; ++r)
        std::memcpy(dst + r * stride, &row, sizeof row);
}

void InverseDctDcAdd(int16_t dc, uint8_t* dst, std::ptrdiff_t stride) {
    const int32_t v = DcSample(dc);
#if defined(__SSE2__)
    // Clamp255(d + v) is a saturating add of v or subtraction of -v, with
    // the amount capped at 255.
    const __m128i amount = _mm_set1_epi8(static_cast<char>(std::min(v < 0 ? -v : v, 255)));
    for (int r = 0; r < 8; ++r) {
        uint8_t* d = dst + r * stride;
        const __m128i samples = simd::Load8(d);
        simd::Store8(d, v < 0 ? _mm_subs_epu8(samples, amount) : _mm_adds_epu8(samples, amount));
    }
#else
    for (int r = 0; r < 8; ++r) {
        uint8_t* d = dst + r * stride;
        for (int c = 0; c < 8; ++c) {
            d[c] = Clamp255(d[c] + v);
        }
    }
#endif
}

}  // namespace pv::codec
