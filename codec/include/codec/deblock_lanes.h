// The deblocking filter on 16-bit lanes, written once for two vector widths:
// 128 bits (SSE2, eight lanes: one edge of eight lines or columns) and 256
// bits (AVX2, sixteen lanes: two independent edges side by side, one in each
// 128-bit half). Every operation the filter uses works inside a 128-bit half,
// so the wide form is the narrow one done twice at once.
//
// Everything here has internal linkage: deblock_kernels.cpp compiles it for
// SSE2 and deblock_kernels_avx2.cpp for AVX2, and the two copies must never be
// merged by the linker.
#pragma once

#include <immintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "codec/postfilter.h"

namespace pv::codec::deblock {
namespace {

#if defined(__SSE2__)

// Eight lanes: one edge; `at[0]` is its first line.
struct Lanes128 {
    using V = __m128i;
    static constexpr int kEdges = 1;
    static V Zero() { return _mm_setzero_si128(); }
    static V Set1(int v) { return _mm_set1_epi16(static_cast<int16_t>(v)); }
    static V Set1x32(int v) { return _mm_set1_epi32(v); }
    static V Add(V a, V b) { return _mm_add_epi16(a, b); }
    static V Sub(V a, V b) { return _mm_sub_epi16(a, b); }
    static V SubsU(V a, V b) { return _mm_subs_epu16(a, b); }
    static V Min(V a, V b) { return _mm_min_epi16(a, b); }
    static V And(V a, V b) { return _mm_and_si128(a, b); }
    static V AndNot(V a, V b) { return _mm_andnot_si128(a, b); }
    static V Or(V a, V b) { return _mm_or_si128(a, b); }
    static V Xor(V a, V b) { return _mm_xor_si128(a, b); }
    static V Eq(V a, V b) { return _mm_cmpeq_epi16(a, b); }
    static V Gt(V a, V b) { return _mm_cmpgt_epi16(a, b); }
    static V Eq32(V a, V b) { return _mm_cmpeq_epi32(a, b); }
    static V Gt32(V a, V b) { return _mm_cmpgt_epi32(a, b); }
    static V Add32(V a, V b) { return _mm_add_epi32(a, b); }
    static V PairSums(V a) { return _mm_madd_epi16(a, _mm_set1_epi16(1)); }
    // Swaps neighbouring 32-bit lanes.
    static V Swap32(V a) { return _mm_shuffle_epi32(a, _MM_SHUFFLE(2, 3, 0, 1)); }
    template <int n>
    static V Shl(V a) {
        return _mm_slli_epi16(a, n);
    }
    template <int n>
    static V Sar(V a) {
        return _mm_srai_epi16(a, n);
    }
    template <int n>
    static V Shr(V a) {
        return _mm_srli_epi16(a, n);
    }
    static int Mask(V a) { return _mm_movemask_epi8(a); }
    static constexpr int kAllMask = 0xFFFF;
    static bool AllZero(V v) { return _mm_movemask_epi8(_mm_cmpeq_epi8(v, Zero())) == 0xFFFF; }
    // |v| (-32768 stays) and a-where-mask-else-b, which SSE2 lacks.
    static V Abs(V v) {
        const V sign = _mm_srai_epi16(v, 15);
        return _mm_sub_epi16(_mm_xor_si128(v, sign), sign);
    }
    static V Select(V mask, V a, V b) {
        return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b));
    }
    static V UnpackLo16(V a, V b) { return _mm_unpacklo_epi16(a, b); }
    static V UnpackHi16(V a, V b) { return _mm_unpackhi_epi16(a, b); }
    static V UnpackLo32(V a, V b) { return _mm_unpacklo_epi32(a, b); }
    static V UnpackHi32(V a, V b) { return _mm_unpackhi_epi32(a, b); }
    static V UnpackLo64(V a, V b) { return _mm_unpacklo_epi64(a, b); }
    static V UnpackHi64(V a, V b) { return _mm_unpackhi_epi64(a, b); }
    static V UnpackLo8(V a, V b) { return _mm_unpacklo_epi8(a, b); }
    static V UnpackHi8(V a, V b) { return _mm_unpackhi_epi8(a, b); }
    static V Pack(V a, V b) { return _mm_packus_epi16(a, b); }
    // All ones in the lanes where |v| <= 1.
    static V AtMostOne(V v) {
        return _mm_cmpeq_epi16(_mm_subs_epu16(_mm_add_epi16(v, Set1(1)), Set1(2)), Zero());
    }
    // The bytes moved down by n places in each 128-bit half (zeros enter).
    template <int n>
    static V ShiftBytesDown(V a) {
        return _mm_srli_si128(a, n);
    }

    // Eight bytes at `at[0] + offset`.
    static V Load8(uint8_t* const at[kEdges], std::ptrdiff_t offset) {
        return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(at[0] + offset));
    }
    static V Load16(uint8_t* const at[kEdges], std::ptrdiff_t offset) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at[0] + offset));
    }
    static V Load2(uint8_t* const at[kEdges], std::ptrdiff_t offset) {
        uint16_t two;
        std::memcpy(&two, at[0] + offset, sizeof two);
        return _mm_cvtsi32_si128(two);
    }
    // The low eight bytes of `v` to `at[0] + offset`.
    static void Store8(uint8_t* const at[kEdges], std::ptrdiff_t offset, V v) {
        _mm_storel_epi64(reinterpret_cast<__m128i*>(at[0] + offset), v);
    }
    static void Store16(uint8_t* const at[kEdges], std::ptrdiff_t offset, V v) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(at[0] + offset), v);
    }
};

#endif

#if defined(__AVX2__)

// Sixteen lanes: two edges, the first in the low half (`at[0]`), the second
// in the high half (`at[1]`).
struct Lanes256 {
    using V = __m256i;
    static constexpr int kEdges = 2;
    static V Zero() { return _mm256_setzero_si256(); }
    static V Set1(int v) { return _mm256_set1_epi16(static_cast<int16_t>(v)); }
    static V Set1x32(int v) { return _mm256_set1_epi32(v); }
    static V Add(V a, V b) { return _mm256_add_epi16(a, b); }
    static V Sub(V a, V b) { return _mm256_sub_epi16(a, b); }
    static V SubsU(V a, V b) { return _mm256_subs_epu16(a, b); }
    static V Min(V a, V b) { return _mm256_min_epi16(a, b); }
    static V And(V a, V b) { return _mm256_and_si256(a, b); }
    static V AndNot(V a, V b) { return _mm256_andnot_si256(a, b); }
    static V Or(V a, V b) { return _mm256_or_si256(a, b); }
    static V Xor(V a, V b) { return _mm256_xor_si256(a, b); }
    static V Eq(V a, V b) { return _mm256_cmpeq_epi16(a, b); }
    static V Gt(V a, V b) { return _mm256_cmpgt_epi16(a, b); }
    static V Eq32(V a, V b) { return _mm256_cmpeq_epi32(a, b); }
    static V Gt32(V a, V b) { return _mm256_cmpgt_epi32(a, b); }
    static V Add32(V a, V b) { return _mm256_add_epi32(a, b); }
    static V PairSums(V a) { return _mm256_madd_epi16(a, _mm256_set1_epi16(1)); }
    static V Swap32(V a) { return _mm256_shuffle_epi32(a, _MM_SHUFFLE(2, 3, 0, 1)); }
    template <int n>
    static V Shl(V a) {
        return _mm256_slli_epi16(a, n);
    }
    template <int n>
    static V Sar(V a) {
        return _mm256_srai_epi16(a, n);
    }
    template <int n>
    static V Shr(V a) {
        return _mm256_srli_epi16(a, n);
    }
    static int Mask(V a) { return _mm256_movemask_epi8(a); }
    static constexpr int kAllMask = -1;
    static bool AllZero(V v) { return _mm256_testz_si256(v, v) != 0; }
    static V Abs(V v) { return _mm256_abs_epi16(v); }
    static V Select(V mask, V a, V b) { return _mm256_blendv_epi8(b, a, mask); }
    static V UnpackLo16(V a, V b) { return _mm256_unpacklo_epi16(a, b); }
    static V UnpackHi16(V a, V b) { return _mm256_unpackhi_epi16(a, b); }
    static V UnpackLo32(V a, V b) { return _mm256_unpacklo_epi32(a, b); }
    static V UnpackHi32(V a, V b) { return _mm256_unpackhi_epi32(a, b); }
    static V UnpackLo64(V a, V b) { return _mm256_unpacklo_epi64(a, b); }
    static V UnpackHi64(V a, V b) { return _mm256_unpackhi_epi64(a, b); }
    static V UnpackLo8(V a, V b) { return _mm256_unpacklo_epi8(a, b); }
    static V UnpackHi8(V a, V b) { return _mm256_unpackhi_epi8(a, b); }
    static V Pack(V a, V b) { return _mm256_packus_epi16(a, b); }
    static V AtMostOne(V v) { return _mm256_cmpgt_epi16(Set1(2), _mm256_abs_epi16(v)); }
    template <int n>
    static V ShiftBytesDown(V a) {
        return _mm256_srli_si256(a, n);
    }

    static V Halves(__m128i low, __m128i high) {
        return _mm256_inserti128_si256(_mm256_castsi128_si256(low), high, 1);
    }
    static V Load8(uint8_t* const at[kEdges], std::ptrdiff_t offset) {
        return Halves(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(at[0] + offset)),
                      _mm_loadl_epi64(reinterpret_cast<const __m128i*>(at[1] + offset)));
    }
    static V Load16(uint8_t* const at[kEdges], std::ptrdiff_t offset) {
        return Halves(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at[0] + offset)),
                      _mm_loadu_si128(reinterpret_cast<const __m128i*>(at[1] + offset)));
    }
    static V Load2(uint8_t* const at[kEdges], std::ptrdiff_t offset) {
        uint16_t first;
        uint16_t second;
        std::memcpy(&first, at[0] + offset, sizeof first);
        std::memcpy(&second, at[1] + offset, sizeof second);
        return Halves(_mm_cvtsi32_si128(first), _mm_cvtsi32_si128(second));
    }
    // Sixteen consecutive bytes widened to the sixteen lanes (an edge whose
    // second half lies eight samples after its first).
    static V LoadRun16(const uint8_t* p) {
        return _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
    }
    // The sixteen lanes narrowed back to sixteen consecutive bytes.
    static void StoreRun16(uint8_t* p, V v) {
        const V packed =
            _mm256_permute4x64_epi64(_mm256_packus_epi16(v, v), _MM_SHUFFLE(3, 1, 2, 0));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm256_castsi256_si128(packed));
    }
    static void Store8(uint8_t* const at[kEdges], std::ptrdiff_t offset, V v) {
        _mm_storel_epi64(reinterpret_cast<__m128i*>(at[0] + offset), _mm256_castsi256_si128(v));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(at[1] + offset),
                         _mm256_extracti128_si256(v, 1));
    }
    static void Store16(uint8_t* const at[kEdges], std::ptrdiff_t offset, V v) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(at[0] + offset), _mm256_castsi256_si128(v));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(at[1] + offset),
                         _mm256_extracti128_si256(v, 1));
    }
};

#endif

// out[c] lane r = in[r] lane c, in each 128-bit half; `in` and `out` may be
// the same array.
template <class L>
[[gnu::always_inline]] inline void Transpose8x8(const typename L::V (&in)[8],
                                                typename L::V (&out)[8]) {
    using V = typename L::V;
    const V a0 = L::UnpackLo16(in[0], in[1]);
    const V a1 = L::UnpackHi16(in[0], in[1]);
    const V a2 = L::UnpackLo16(in[2], in[3]);
    const V a3 = L::UnpackHi16(in[2], in[3]);
    const V a4 = L::UnpackLo16(in[4], in[5]);
    const V a5 = L::UnpackHi16(in[4], in[5]);
    const V a6 = L::UnpackLo16(in[6], in[7]);
    const V a7 = L::UnpackHi16(in[6], in[7]);
    const V b0 = L::UnpackLo32(a0, a2);
    const V b1 = L::UnpackHi32(a0, a2);
    const V b2 = L::UnpackLo32(a1, a3);
    const V b3 = L::UnpackHi32(a1, a3);
    const V b4 = L::UnpackLo32(a4, a6);
    const V b5 = L::UnpackHi32(a4, a6);
    const V b6 = L::UnpackLo32(a5, a7);
    const V b7 = L::UnpackHi32(a5, a7);
    out[0] = L::UnpackLo64(b0, b4);
    out[1] = L::UnpackHi64(b0, b4);
    out[2] = L::UnpackLo64(b1, b5);
    out[3] = L::UnpackHi64(b1, b5);
    out[4] = L::UnpackLo64(b2, b6);
    out[5] = L::UnpackHi64(b2, b6);
    out[6] = L::UnpackLo64(b3, b7);
    out[7] = L::UnpackHi64(b3, b7);
}

// The edge filter on the samples r-1..r8 (`v[0]`..`v[9]`) of one line per
// lane; `emit(k, value)` receives r0..r7 in turn (k = 0..7), each once, so
// that a caller can store a row as soon as it is final. Lanes go in groups of
// four (the filter's flat decision is taken per group). Returns false, with
// nothing emitted, when every lane's ten samples are equal: both modes leave
// such a line as it is, and large even areas make this the most common
// window.
template <class L, class Emit>
[[gnu::always_inline]] inline bool FilterLanes(const typename L::V (&v)[10], int qp, Emit emit) {
    using V = typename L::V;
    const V zero = L::Zero();
    const V one = L::Set1(1);
    const V qpv = L::Set1(qp);
    // Flatness: pairs r_k, r_k+1 (k = 0..6) whose difference is at most 1,
    // counted per lane; every step r_k-1 - r_k for the even test.
    V anyStep = zero;
    V count = zero;
    for (int k = 0; k < 9; ++k) {
        const V step = L::Sub(v[k], v[k + 1]);
        anyStep = L::Or(anyStep, step);
        if (k >= 1 && k <= 7)
            count = L::Sub(count, L::AtMostOne(step));  // +1 where flat
    }
    if (L::AllZero(anyStep))
        return false;
    const V pairs = L::PairSums(count);  // lanes 0+1, 2+3, ...
    // Each 32-bit lane gets its group's total; a group is flat from 16 on.
    const V groups = L::Add32(pairs, L::Swap32(pairs));
    const V flatGroup = L::Gt32(groups, L::Set1x32(15));
    const int flatBits = L::Mask(flatGroup);

    // Default mode in the groups that are not flat: r3 - d and r4 + d, d 0
    // in the flat groups (which the flat mode alone may change).
    V d = zero;
    if (flatBits != L::kAllMask) {
        const V r0 = v[1], r1 = v[2], r2 = v[3], r3 = v[4];
        const V r4 = v[5], r5 = v[6], r6 = v[7], r7 = v[8];
        const V diff = L::Sub(r3, r4);
        // Nothing moves where |r3 - r4| < 2 (h is 0) in every lane.
        if (L::Mask(L::AtMostOne(diff)) != L::kAllMask) {
            // (r3 - r4) / 2 truncated toward zero.
            const V h = L::template Sar<1>(L::Add(diff, L::template Shr<15>(diff)));
            const auto weighted = [](V x, V y) {  // 2x + 5y
                return L::Add(L::template Shl<1>(x), L::Add(L::template Shl<2>(y), y));
            };
            const V a0 = weighted(L::Sub(r5, r2), diff);
            const V a1 = weighted(L::Sub(r3, r0), L::Sub(r1, r2));
            const V a2 = weighted(L::Sub(r7, r4), L::Sub(r5, r6));
            const V hNegative = L::template Sar<15>(h);
            const V sameSign = L::Eq(L::template Sar<15>(a0), hNegative);
            const V absA0 = L::Abs(a0);
            const V inRange = L::Gt(L::template Shl<3>(qpv), absA0);
            const V a = L::And(L::And(sameSign, inRange), absA0);
            const V m = L::Min(a, L::Min(L::Abs(a1), L::Abs(a2)));
            const V am = L::Sub(a, m);
            d = L::template Sar<6>(L::Add(L::template Shl<2>(am), am));
            d = L::Min(d, L::Abs(h));
            d = L::Sub(L::Xor(d, hNegative), hNegative);  // sign of h
            d = L::AndNot(flatGroup, d);
        }
    }
    // What the default mode leaves at r_k.
    const auto unfiltered = [&](int k) {
        return k == 3 ? L::Sub(v[4], d) : k == 4 ? L::Add(v[5], d) : v[k + 1];
    };
    // Flat mode where the group is flat and |r0 - r7| <= 2 QP in all of it.
    V apply = zero;
    if (flatBits != 0) {
        const V small = L::Gt(L::Add(L::Add(qpv, qpv), one), L::Abs(L::Sub(v[1], v[8])));
        // Every lane of the group small: each 32-bit pair all ones, then both
        // pairs of the group.
        const V smallPairs = L::Eq32(small, L::Set1x32(-1));
        apply = L::And(flatGroup, L::And(smallPairs, L::Swap32(smallPairs)));
    }
    if (L::Mask(apply) == 0) {
        for (int k = 0; k < 8; ++k)
            emit(k, unfiltered(k));
        return true;
    }
    const V limit = L::Add(qpv, one);
    const V p0 = L::Select(L::Gt(limit, L::Abs(L::Sub(v[0], v[1]))), v[0], v[1]);
    const V p9 = L::Select(L::Gt(limit, L::Abs(L::Sub(v[9], v[8]))), v[9], v[8]);
    // The sequence p0 p0 p0 p0 r0..r7 p9 p9 p9 p9 and the sums of its
    // neighbouring pairs, shared by the windows:
    // x0 + x1 + 2 (x2 + x3) + 4 x4 + 2 (x5 + x6) + x7 + x8.
    const auto seq = [&](int j) { return j < 4 ? p0 : j < 12 ? v[j - 3] : p9; };
    V pair[15];
    for (int j = 0; j < 15; ++j)
        pair[j] = L::Add(seq(j), seq(j + 1));
    for (int k = 0; k < 8; ++k) {
        const V outer = L::Add(pair[k], pair[k + 7]);
        const V centre = seq(k + 4);
        const V inner = L::Add(L::Add(pair[k + 2], pair[k + 5]), L::Add(centre, centre));
        const V sum = L::Add(outer, L::template Shl<1>(inner));
        emit(k, L::Select(apply, L::template Sar<4>(sum), unfiltered(k)));
    }
    return true;
}

// The last two samples of eight lines (lanes 0 and 1 of `tails`, one line
// each, or lanes 6 and 7 with `lanesSixAndSeven`) as two rows of eight
// lanes: the first and the second sample of every line.
template <class L, bool lanesSixAndSeven = false>
[[gnu::always_inline]] inline void GatherTails(const typename L::V (&tails)[8],
                                               typename L::V* first, typename L::V* second) {
    using V = typename L::V;
    const auto unpack16 = [](V a, V b) {
        return lanesSixAndSeven ? L::UnpackHi16(a, b) : L::UnpackLo16(a, b);
    };
    const auto unpack32 = [](V a, V b) {
        return lanesSixAndSeven ? L::UnpackHi32(a, b) : L::UnpackLo32(a, b);
    };
    const V a0 = unpack16(tails[0], tails[1]);
    const V a1 = unpack16(tails[2], tails[3]);
    const V a2 = unpack16(tails[4], tails[5]);
    const V a3 = unpack16(tails[6], tails[7]);
    const V b0 = unpack32(a0, a1);
    const V b1 = unpack32(a2, a3);
    *first = L::UnpackLo64(b0, b1);
    *second = L::UnpackHi64(b0, b1);
}

// Horizontal edges: ten rows of eight samples (r-1..r8) `stride` bytes apart
// from each `rm1`, all eight columns at once; rows r0..r7 are written back.
template <class L>
void Rows(uint8_t* const rm1[L::kEdges], std::ptrdiff_t stride, int qp) {
    using V = typename L::V;
    const V zero = L::Zero();
    V v[10];
    for (int k = 0; k < 10; ++k)
        v[k] = L::UnpackLo8(L::Load8(rm1, k * stride), zero);
    FilterLanes<L>(v, qp,
                   [&](int k, V out) { L::Store8(rm1, (k + 1) * stride, L::Pack(out, out)); });
}

// Two horizontal edges side by side, as Rows with the second edge's columns
// right after the first's: sixteen consecutive samples of each row at once
// (lane widths with LoadRun16 and StoreRun16 only).
template <class L>
void RowsSideBySide(uint8_t* rm1, std::ptrdiff_t stride, int qp) {
    using V = typename L::V;
    V v[10];
    for (int k = 0; k < 10; ++k)
        v[k] = L::LoadRun16(rm1 + k * stride);
    FilterLanes<L>(v, qp, [&](int k, V out) { L::StoreRun16(rm1 + (k + 1) * stride, out); });
}

// Vertical edges: eight lines `along` bytes apart from each `rm1`, each line
// holding r-1..r8 in consecutive bytes. The lines are transposed into lanes,
// filtered, and r0..r7 transposed back.
//
// With `roomBefore` the three bytes before each line's r-1 may be read too:
// each line then comes in one load of sixteen bytes.
template <class L, bool roomBefore = false>
void Columns(uint8_t* const rm1[L::kEdges], std::ptrdiff_t along, int qp) {
    using V = typename L::V;
    const V zero = L::Zero();
    V lines[8];
    V tails[8];  // r7, r8 of each line in lanes 0 and 1 (r8 only read)
    for (int c = 0; c < 8; ++c) {
        if constexpr (roomBefore) {
            // r-4..r11, moved down to r-1..r11.
            const V bytes = L::template ShiftBytesDown<3>(L::Load16(rm1, c * along - 3));
            lines[c] = L::UnpackLo8(bytes, zero);
            tails[c] = L::UnpackHi8(bytes, zero);
        } else {
            lines[c] = L::UnpackLo8(L::Load8(rm1, c * along), zero);
            tails[c] = L::UnpackLo8(L::Load2(rm1, c * along + 8), zero);
        }
    }
    V v[10];
    V head[8];
    Transpose8x8<L>(lines, head);
    for (int k = 0; k < 8; ++k)
        v[k] = head[k];
    GatherTails<L>(tails, &v[8], &v[9]);
    V out[8];
    if (!FilterLanes<L>(v, qp, [&](int k, V value) { out[k] = value; }))
        return;
    V back[8];
    Transpose8x8<L>(out, back);
    for (int c = 0; c < 8; ++c)
        L::Store8(rm1, c * along + 1, L::Pack(back[c], back[c]));
}

// Two vertical edges eight samples apart on eight lines `along` bytes apart
// from each `rm1` (r-1 of the first edge); each line holds 18 consecutive
// samples (r-1 of the first edge to r8 of the second). The lines are
// transposed once, the first edge is filtered, then the second on the
// first's result, and the 16 samples r0 of the first edge to r7 of the
// second go back.
template <class L>
void ColumnPairs(uint8_t* const rm1[L::kEdges], std::ptrdiff_t along, int qp) {
    using V = typename L::V;
    const V zero = L::Zero();
    V low[8];
    V high[8];
    V tails[8];
    for (int c = 0; c < 8; ++c) {
        const V bytes = L::Load16(rm1, c * along);
        low[c] = L::UnpackLo8(bytes, zero);
        high[c] = L::UnpackHi8(bytes, zero);
        // r7, r8 of the second edge in lanes 6 and 7.
        tails[c] = L::UnpackLo8(L::Load8(rm1, c * along + 10), zero);
    }
    // The first edge: r-1..r6 from the first eight samples of each line,
    // r7 and r8 from the next two.
    V first[10];
    V second[10];
    Transpose8x8<L>(low, low);
    Transpose8x8<L>(high, high);
    for (int k = 0; k < 8; ++k)
        first[k] = low[k];
    first[8] = high[0];
    first[9] = high[1];
    // r0..r7 of the first edge go to low[0..7]; its r7 is the second edge's
    // r-1.
    const bool firstChanged = FilterLanes<L>(first, qp, [&](int k, V value) { low[k] = value; });
    if (!firstChanged) {
        for (int k = 0; k < 8; ++k)
            low[k] = first[k + 1];
    }
    second[0] = low[7];
    for (int k = 1; k < 8; ++k)
        second[k] = high[k];
    GatherTails<L, true>(tails, &second[8], &second[9]);
    // r0..r7 of the second edge go to high[0..7].
    const bool secondChanged = FilterLanes<L>(second, qp, [&](int k, V value) { high[k] = value; });
    if (!firstChanged && !secondChanged)
        return;
    if (!secondChanged) {
        for (int k = 0; k < 8; ++k)
            high[k] = second[k + 1];
    }
    Transpose8x8<L>(low, low);
    Transpose8x8<L>(high, high);
    for (int c = 0; c < 8; ++c)
        L::Store16(rm1, c * along + 1, L::Pack(low[c], high[c]));
}

// Runs `filter` on the edges at `first` and `second`: both in one call when
// the lanes hold two edges, else one after the other.
template <class L, class Filter>
[[gnu::always_inline]] inline void OnEdges(uint8_t* first, uint8_t* second, Filter filter) {
    if constexpr (L::kEdges == 2) {
        uint8_t* const both[] = {first, second};
        filter(both);
    } else {
        for (uint8_t* edge : {first, second}) {
            uint8_t* const one[] = {edge};
            filter(one);
        }
    }
}

// DeblockKernels::macroblock in lanes of L, each edge's filter inline.
template <class L>
[[gnu::always_inline]] inline void Macroblock(const MacroblockEdges& mb) {
    const std::ptrdiff_t ys = mb.lumaStride;
    const std::ptrdiff_t cs = mb.chromaStride;
    const int qp = mb.qp;
    uint8_t* const y = mb.y;
    if (mb.lumaLevel >= 1) {
        // Vertical edges: the upper and lower eight lines are independent.
        if (mb.hasLeft) {
            OnEdges<L>(y - 5, y + 8 * ys - 5,
                       [&](uint8_t* const* rm1) { ColumnPairs<L>(rm1, ys, qp); });
        } else {
            OnEdges<L>(y + 3, y + 8 * ys + 3,
                       [&](uint8_t* const* rm1) { Columns<L, true>(rm1, ys, qp); });
        }
        if (mb.chromaLevel >= 1 && mb.hasLeft) {
            OnEdges<L>(mb.cb - 5, mb.cr - 5,
                       [&](uint8_t* const* rm1) { Columns<L, true>(rm1, cs, qp); });
        }
    }
    if (mb.lumaLevel >= 2) {
        // Horizontal edges: the lower one reads what the upper one wrote.
        for (int top = mb.hasAbove ? -5 : 3; top <= 3; top += 8) {
            uint8_t* const rm1 = y + top * ys;
            if constexpr (L::kEdges == 2) {
                RowsSideBySide<L>(rm1, ys, qp);
            } else {
                OnEdges<L>(rm1, rm1 + 8, [&](uint8_t* const* at) { Rows<L>(at, ys, qp); });
            }
        }
        if (mb.chromaLevel >= 2 && mb.hasAbove) {
            OnEdges<L>(mb.cb - 5 * cs, mb.cr - 5 * cs,
                       [&](uint8_t* const* rm1) { Rows<L>(rm1, cs, qp); });
        }
    }
}

}  // namespace
}  // namespace pv::codec::deblock
