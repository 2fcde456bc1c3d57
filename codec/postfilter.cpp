#include "codec/postfilter.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "codec/simd.h"

namespace pv::codec {

namespace {

// The samples of one edge: v[k + 1][c] is r_k of column c (k = -1..8).
struct EdgeWindow {
    int v[10][8];
};

void FlatGroup(EdgeWindow& w, int first, int qp, bool changed[8]) {
    for (int c = first; c < first + 4; ++c) {
        if (std::abs(w.v[1][c] - w.v[8][c]) > 2 * qp) {
            return;
        }
    }
    for (int c = first; c < first + 4; ++c) {
        int s[16];
        const int rm1 = w.v[0][c];
        const int r8 = w.v[9][c];
        const int p0 = std::abs(rm1 - w.v[1][c]) <= qp ? rm1 : w.v[1][c];
        const int p9 = std::abs(r8 - w.v[8][c]) <= qp ? r8 : w.v[8][c];
        for (int k = 0; k < 4; ++k) {
            s[k] = p0;
            s[12 + k] = p9;
        }
        for (int k = 0; k < 8; ++k) {
            s[4 + k] = w.v[1 + k][c];
        }
        for (int k = 0; k < 8; ++k) {
            const int* x = s + k;  // x[4] is r_k
            const int sum =
                x[0] + x[1] + 2 * x[2] + 2 * x[3] + 4 * x[4] + 2 * x[5] + 2 * x[6] + x[7] + x[8];
            w.v[1 + k][c] = sum >> 4;
        }
        changed[c] = true;
    }
}

void DefaultColumn(EdgeWindow& w, int c, int qp, bool changed[8]) {
    const int r0 = w.v[1][c], r1 = w.v[2][c], r2 = w.v[3][c], r3 = w.v[4][c];
    const int r4 = w.v[5][c], r5 = w.v[6][c], r6 = w.v[7][c], r7 = w.v[8][c];
    const int h = (r3 - r4) / 2;
    if (h == 0) {
        return;
    }
    const int a0 = 2 * (r5 - r2) + 5 * (r3 - r4);
    const int a1 = 2 * (r3 - r0) + 5 * (r1 - r2);
    const int a2 = 2 * (r7 - r4) + 5 * (r5 - r6);
    const bool sameSign = (a0 < 0) == (h < 0);
    const int a = std::abs(a0) < 8 * qp && sameSign ? std::abs(a0) : 0;
    const int m = std::min({a, std::abs(a1), std::abs(a2)});
    int d = std::min((5 * (a - m)) >> 6, std::abs(h));
    if (d == 0) {
        return;
    }
    if (h < 0) {
        d = -d;
    }
    w.v[4][c] = r3 - d;
    w.v[5][c] = r4 + d;
    changed[c] = true;
}

}  // namespace

void DeblockEdgeScalar(uint8_t* r0, std::ptrdiff_t across, std::ptrdiff_t along, int qp) {
    EdgeWindow w;
    for (int k = 0; k < 10; ++k) {
        const uint8_t* line = r0 + (k - 1) * across;
        for (int c = 0; c < 8; ++c) {
            w.v[k][c] = line[c * along];
        }
    }
    bool changed[8] = {};
    for (int first = 0; first < 8; first += 4) {
        int flat = 0;
        for (int k = 1; k < 8; ++k) {
            for (int c = first; c < first + 4; ++c) {
                flat += std::abs(w.v[k][c] - w.v[k + 1][c]) <= 1 ? 1 : 0;
            }
        }
        if (flat >= 16) {
            FlatGroup(w, first, qp, changed);
        } else {
            for (int c = first; c < first + 4; ++c) {
                DefaultColumn(w, c, qp, changed);
            }
        }
    }
    for (int c = 0; c < 8; ++c) {
        if (!changed[c]) {
            continue;
        }
        for (int k = 1; k < 9; ++k) {
            r0[(k - 1) * across + c * along] = static_cast<uint8_t>(w.v[k][c]);
        }
    }
}

#if defined(__SSE2__)

namespace {

// Lane mask of the 4-lane groups (lanes 0-3 and 4-7) in which every lane of
// `mask` is set.
inline __m128i AllInGroup(__m128i mask) {
    // Each 32-bit pair is all ones when both of its lanes are, then ANDed
    // with the other pair of its 64-bit half.
    const __m128i pairs = _mm_cmpeq_epi32(mask, _mm_set1_epi32(-1));
    return _mm_and_si128(pairs, _mm_shuffle_epi32(pairs, _MM_SHUFFLE(2, 3, 0, 1)));
}

// The edge filter on the samples r-1..r8 (`v[0]`..`v[9]`) of eight lines at
// once, one line per 16-bit lane; `out` receives r0..r7.
[[gnu::always_inline]] inline void FilterLanes(const __m128i (&v)[10], __m128i (&out)[8], int qp) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i one = _mm_set1_epi16(1);
    const __m128i qpv = _mm_set1_epi16(static_cast<int16_t>(qp));
    // Flatness: pairs whose difference is at most 1, counted per group.
    __m128i count = zero;
    for (int k = 1; k < 8; ++k) {
        // |a - b| <= 1 exactly when a - b + 1, taken as unsigned, is at most 2.
        const __m128i shifted = _mm_add_epi16(_mm_sub_epi16(v[k], v[k + 1]), one);
        const __m128i flatPair = _mm_cmpeq_epi16(_mm_subs_epu16(shifted, _mm_set1_epi16(2)), zero);
        count = _mm_sub_epi16(count, flatPair);  // +1 where flat
    }
    const __m128i pairs = _mm_madd_epi16(count, one);  // lanes 0+1, 2+3, 4+5, 6+7
    // Each 32-bit lane gets its group's total; a group is flat from 16 on.
    const __m128i groups = _mm_add_epi32(pairs, _mm_shuffle_epi32(pairs, _MM_SHUFFLE(2, 3, 0, 1)));
    const __m128i flatGroup = _mm_cmpgt_epi32(groups, _mm_set1_epi32(15));
    const int flatBits = _mm_movemask_epi8(flatGroup);
    const bool flatLow = (flatBits & 0x00FF) != 0;
    const bool flatHigh = (flatBits & 0xFF00) != 0;

    for (int k = 0; k < 8; ++k) {
        out[k] = v[k + 1];
    }
    // Flat mode where the group is flat and |r0 - r7| <= 2 QP in all of it.
    if (flatLow || flatHigh) {
        const __m128i small = _mm_cmplt_epi16(simd::Abs16(_mm_sub_epi16(v[1], v[8])),
                                              _mm_add_epi16(_mm_add_epi16(qpv, qpv), one));
        const __m128i apply = _mm_and_si128(flatGroup, AllInGroup(small));
        if (_mm_movemask_epi8(apply) != 0) {
            const __m128i limit = _mm_add_epi16(qpv, one);
            const __m128i p0 = simd::Select(
                _mm_cmplt_epi16(simd::Abs16(_mm_sub_epi16(v[0], v[1])), limit), v[0], v[1]);
            const __m128i p9 = simd::Select(
                _mm_cmplt_epi16(simd::Abs16(_mm_sub_epi16(v[9], v[8])), limit), v[9], v[8]);
            __m128i seq[16];
            for (int k = 0; k < 4; ++k) {
                seq[k] = p0;
                seq[12 + k] = p9;
            }
            for (int k = 0; k < 8; ++k) {
                seq[4 + k] = v[1 + k];
            }
            // Sums of neighbouring pairs, shared by the windows:
            // x0 + x1 + 2 (x2 + x3) + 4 x4 + 2 (x5 + x6) + x7 + x8.
            __m128i pair[15];
            for (int k = 0; k < 15; ++k) {
                pair[k] = _mm_add_epi16(seq[k], seq[k + 1]);
            }
            for (int k = 0; k < 8; ++k) {
                const __m128i outer = _mm_add_epi16(pair[k], pair[k + 7]);
                const __m128i inner = _mm_add_epi16(_mm_add_epi16(pair[k + 2], pair[k + 5]),
                                                    _mm_add_epi16(seq[k + 4], seq[k + 4]));
                const __m128i sum = _mm_add_epi16(outer, _mm_slli_epi16(inner, 1));
                out[k] = simd::Select(apply, _mm_srai_epi16(sum, 4), out[k]);
            }
        }
    }
    // Default mode in the groups that are not flat.
    if (!flatLow || !flatHigh) {
        const __m128i r0 = v[1], r1 = v[2], r2 = v[3], r3 = v[4];
        const __m128i r4 = v[5], r5 = v[6], r6 = v[7], r7 = v[8];
        const __m128i diff = _mm_sub_epi16(r3, r4);
        // Nothing moves where |r3 - r4| < 2 (h is 0) in every column.
        const __m128i still =
            _mm_cmpeq_epi16(_mm_subs_epu16(_mm_add_epi16(diff, one), _mm_set1_epi16(2)), zero);
        if (_mm_movemask_epi8(still) == 0xFFFF)
            return;
        // (r3 - r4) / 2 truncated toward zero.
        const __m128i h = _mm_srai_epi16(_mm_add_epi16(diff, _mm_srli_epi16(diff, 15)), 1);
        const auto weighted = [](__m128i x, __m128i y) {  // 2x + 5y
            return _mm_add_epi16(_mm_slli_epi16(x, 1), _mm_add_epi16(_mm_slli_epi16(y, 2), y));
        };
        const __m128i a0 = weighted(_mm_sub_epi16(r5, r2), diff);
        const __m128i a1 = weighted(_mm_sub_epi16(r3, r0), _mm_sub_epi16(r1, r2));
        const __m128i a2 = weighted(_mm_sub_epi16(r7, r4), _mm_sub_epi16(r5, r6));
        const __m128i hNegative = _mm_srai_epi16(h, 15);
        const __m128i sameSign = _mm_cmpeq_epi16(_mm_srai_epi16(a0, 15), hNegative);
        const __m128i absA0 = simd::Abs16(a0);
        const __m128i inRange = _mm_cmplt_epi16(absA0, _mm_slli_epi16(qpv, 3));
        const __m128i a = _mm_and_si128(_mm_and_si128(sameSign, inRange), absA0);
        const __m128i m = _mm_min_epi16(a, _mm_min_epi16(simd::Abs16(a1), simd::Abs16(a2)));
        const __m128i am = _mm_sub_epi16(a, m);
        __m128i d = _mm_srai_epi16(_mm_add_epi16(_mm_slli_epi16(am, 2), am), 6);
        d = _mm_min_epi16(d, simd::Abs16(h));
        d = _mm_sub_epi16(_mm_xor_si128(d, hNegative), hNegative);  // sign of h
        const __m128i apply = _mm_andnot_si128(flatGroup, _mm_set1_epi16(-1));
        out[3] = simd::Select(apply, _mm_sub_epi16(r3, d), out[3]);
        out[4] = simd::Select(apply, _mm_add_epi16(r4, d), out[4]);
    }
}

// The edge filter on ten rows of eight samples (r-1..r8) `stride` bytes
// apart, all eight columns at once; rows r0..r7 are written back.
void DeblockRowsSse2(uint8_t* rm1, std::ptrdiff_t stride, int qp) {
    const __m128i zero = _mm_setzero_si128();
    __m128i v[10];
    for (int k = 0; k < 10; ++k) {
        v[k] = _mm_unpacklo_epi8(
            _mm_loadl_epi64(reinterpret_cast<const __m128i*>(rm1 + k * stride)), zero);
    }
    __m128i out[8];
    FilterLanes(v, out, qp);
    for (int k = 0; k < 8; ++k) {
        _mm_storel_epi64(reinterpret_cast<__m128i*>(rm1 + (k + 1) * stride),
                         _mm_packus_epi16(out[k], out[k]));
    }
}

// Two horizontal edges side by side: ten rows of sixteen samples (r-1..r8)
// `stride` bytes apart, the left and right eight columns filtered as two
// edges; rows r0..r7 are written back.
void DeblockRows16Sse2(uint8_t* rm1, std::ptrdiff_t stride, int qp) {
    const __m128i zero = _mm_setzero_si128();
    __m128i left[10];
    __m128i right[10];
    for (int k = 0; k < 10; ++k) {
        const __m128i bytes = simd::Load16(rm1 + k * stride);
        left[k] = _mm_unpacklo_epi8(bytes, zero);
        right[k] = _mm_unpackhi_epi8(bytes, zero);
    }
    __m128i outLeft[8];
    __m128i outRight[8];
    FilterLanes(left, outLeft, qp);
    FilterLanes(right, outRight, qp);
    for (int k = 0; k < 8; ++k)
        simd::Store16(rm1 + (k + 1) * stride, _mm_packus_epi16(outLeft[k], outRight[k]));
}

// The last two samples of eight lines (lanes 0 and 1 of `tails`, one line
// each) as two rows of eight lanes: the first and the second sample of
// every line.
inline void GatherTails(const __m128i (&tails)[8], __m128i* first, __m128i* second) {
    const __m128i a0 = _mm_unpacklo_epi16(tails[0], tails[1]);
    const __m128i a1 = _mm_unpacklo_epi16(tails[2], tails[3]);
    const __m128i a2 = _mm_unpacklo_epi16(tails[4], tails[5]);
    const __m128i a3 = _mm_unpacklo_epi16(tails[6], tails[7]);
    const __m128i b0 = _mm_unpacklo_epi32(a0, a1);
    const __m128i b1 = _mm_unpacklo_epi32(a2, a3);
    *first = _mm_unpacklo_epi64(b0, b1);
    *second = _mm_unpackhi_epi64(b0, b1);
}

// The edge filter across a vertical edge: eight lines `along` bytes apart,
// each holding r-1..r8 in consecutive bytes from `rm1`. The lines are
// transposed into lanes, filtered, and r0..r7 transposed back.
void DeblockColumnsSse2(uint8_t* rm1, std::ptrdiff_t along, int qp) {
    const __m128i zero = _mm_setzero_si128();
    __m128i lines[8];
    __m128i tails[8];  // r7, r8 of each line in lanes 0 and 1 (r8 only read)
    for (int c = 0; c < 8; ++c) {
        const uint8_t* line = rm1 + c * along;
        lines[c] = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(line)), zero);
        uint16_t tail;
        std::memcpy(&tail, line + 8, sizeof tail);
        tails[c] = _mm_unpacklo_epi8(_mm_cvtsi32_si128(tail), zero);
    }
    __m128i v[10];
    __m128i head[8];
    simd::Transpose8x8(lines, head);
    for (int k = 0; k < 8; ++k) {
        v[k] = head[k];
    }
    GatherTails(tails, &v[8], &v[9]);
    __m128i out[8];
    FilterLanes(v, out, qp);
    __m128i back[8];
    simd::Transpose8x8(out, back);
    for (int c = 0; c < 8; ++c) {
        _mm_storel_epi64(reinterpret_cast<__m128i*>(rm1 + 1 + c * along),
                         _mm_packus_epi16(back[c], back[c]));
    }
}

// Two vertical edges eight samples apart on eight lines `along` bytes apart:
// `rm1` is r-1 of the first edge; each line holds 18 consecutive samples
// (r-1 of the first edge to r8 of the second). The lines are transposed
// once, the first edge is filtered, then the second on the first's result,
// and the 16 samples r0 of the first edge to r7 of the second go back.
void DeblockColumnPairSse2(uint8_t* rm1, std::ptrdiff_t along, int qp) {
    const __m128i zero = _mm_setzero_si128();
    __m128i low[8];
    __m128i high[8];
    __m128i tails[8];
    for (int c = 0; c < 8; ++c) {
        const uint8_t* line = rm1 + c * along;
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line));
        low[c] = _mm_unpacklo_epi8(bytes, zero);
        high[c] = _mm_unpackhi_epi8(bytes, zero);
        uint16_t tail;
        std::memcpy(&tail, line + 16, sizeof tail);
        tails[c] = _mm_unpacklo_epi8(_mm_cvtsi32_si128(tail), zero);
    }
    __m128i v[18];
    __m128i t[8];
    simd::Transpose8x8(low, t);
    for (int k = 0; k < 8; ++k) {
        v[k] = t[k];
    }
    simd::Transpose8x8(high, t);
    for (int k = 0; k < 8; ++k) {
        v[8 + k] = t[k];
    }
    GatherTails(tails, &v[16], &v[17]);
    for (int edge = 0; edge < 2; ++edge) {
        __m128i window[10];
        for (int k = 0; k < 10; ++k) {
            window[k] = v[8 * edge + k];
        }
        __m128i out[8];
        FilterLanes(window, out, qp);
        for (int k = 0; k < 8; ++k) {
            v[8 * edge + 1 + k] = out[k];
        }
    }
    __m128i first[8];
    __m128i second[8];
    for (int k = 0; k < 8; ++k) {
        first[k] = v[1 + k];
        second[k] = v[9 + k];
    }
    simd::Transpose8x8(first, low);
    simd::Transpose8x8(second, high);
    for (int c = 0; c < 8; ++c) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(rm1 + 1 + c * along),
                         _mm_packus_epi16(low[c], high[c]));
    }
}

}  // namespace

void DeblockEdge(uint8_t* r0, std::ptrdiff_t across, std::ptrdiff_t along, int qp) {
    // Results of the filter lie within 0..255 and within 16 bits throughout
    // for QP 1..31 (8 QP <= 248).
    if (qp < 0 || qp > 255) {
        DeblockEdgeScalar(r0, across, along, qp);
        return;
    }
    if (along == 1) {
        DeblockRowsSse2(r0 - across, across, qp);
        return;
    }
    if (across == 1) {
        DeblockColumnsSse2(r0 - 1, along, qp);
        return;
    }
    // Samples run along rows: transpose the ten columns into a window.
    alignas(16) uint8_t window[10][8];
    for (int k = 0; k < 10; ++k) {
        const uint8_t* line = r0 + (k - 1) * across;
        for (int c = 0; c < 8; ++c) {
            window[k][c] = line[c * along];
        }
    }
    DeblockRowsSse2(&window[0][0], 8, qp);
    for (int k = 1; k < 9; ++k) {
        uint8_t* line = r0 + (k - 1) * across;
        for (int c = 0; c < 8; ++c) {
            line[c * along] = window[k][c];
        }
    }
}

void DeblockEdgeRow16(uint8_t* r0, std::ptrdiff_t stride, int qp) {
    if (qp < 0 || qp > 255) {
        DeblockEdgeScalar(r0, stride, 1, qp);
        DeblockEdgeScalar(r0 + 8, stride, 1, qp);
        return;
    }
    DeblockRows16Sse2(r0 - stride, stride, qp);
}

void DeblockEdgePair(uint8_t* r0, std::ptrdiff_t along, int qp) {
    if (qp < 0 || qp > 255) {
        DeblockEdgeScalar(r0, 1, along, qp);
        DeblockEdgeScalar(r0 + 8, 1, along, qp);
        return;
    }
    DeblockColumnPairSse2(r0 - 1, along, qp);
}

#else

void DeblockEdge(uint8_t* r0, std::ptrdiff_t across, std::ptrdiff_t along, int qp) {
    DeblockEdgeScalar(r0, across, along, qp);
}

void DeblockEdgeRow16(uint8_t* r0, std::ptrdiff_t stride, int qp) {
    DeblockEdgeScalar(r0, stride, 1, qp);
    DeblockEdgeScalar(r0 + 8, stride, 1, qp);
}

void DeblockEdgePair(uint8_t* r0, std::ptrdiff_t along, int qp) {
    DeblockEdgeScalar(r0, 1, along, qp);
    DeblockEdgeScalar(r0 + 8, 1, along, qp);
}

#endif

void DeringAreaScalar(const PlaneRef& plane, int x, int y, int threshold) {
    // Snapshot of the area and its one-sample border (clamped to the plane).
    int v[10][10];
    bool above[10][10];
    for (int r = 0; r < 10; ++r) {
        const int yy = std::clamp(y - 1 + r, 0, plane.height - 1);
        for (int c = 0; c < 10; ++c) {
            const int xx = std::clamp(x - 1 + c, 0, plane.width - 1);
            v[r][c] = plane.data[yy * plane.stride + xx];
            above[r][c] = v[r][c] > threshold;
        }
    }
    for (int r = 1; r < 9; ++r) {
        for (int c = 1; c < 9; ++c) {
            const bool cls = above[r][c];
            bool uniform = true;
            for (int dr = -1; dr <= 1 && uniform; ++dr) {
                for (int dc = -1; dc <= 1; ++dc) {
                    if (above[r + dr][c + dc] != cls) {
                        uniform = false;
                        break;
                    }
                }
            }
            if (!uniform)
                continue;
            const int sum = v[r - 1][c - 1] + 2 * v[r - 1][c] + v[r - 1][c + 1] + 2 * v[r][c - 1] +
                            4 * v[r][c] + 2 * v[r][c + 1] + v[r + 1][c - 1] + 2 * v[r + 1][c] +
                            v[r + 1][c + 1];
            plane.data[(y - 1 + r) * plane.stride + (x - 1 + c)] = static_cast<uint8_t>(sum >> 4);
        }
    }
}

#if defined(__SSE2__)

namespace {

// Deringing of an 8 x 8 area whose one-sample border lies inside the plane:
// eight columns at once in 16-bit lanes, the ten rows of the area and its
// border read before anything is written (the scalar snapshot), no clamps.
void DeringAreaSse2(uint8_t* topLeft, std::ptrdiff_t stride, int threshold) {
    const __m128i limit = _mm_set1_epi16(static_cast<int16_t>(std::min(threshold, 255)));
    __m128i centre[10];
    __m128i rowSum[10];  // left + 2 centre + right
    __m128i allAbove[10];
    __m128i anyAbove[10];
    for (int r = 0; r < 10; ++r) {
        const uint8_t* line = topLeft + (r - 1) * stride - 1;
        const __m128i left = simd::Widen8(line);
        const __m128i mid = simd::Widen8(line + 1);
        const __m128i right = simd::Widen8(line + 2);
        centre[r] = mid;
        rowSum[r] = _mm_add_epi16(_mm_add_epi16(left, right), _mm_add_epi16(mid, mid));
        const __m128i l = _mm_cmpgt_epi16(left, limit);
        const __m128i m = _mm_cmpgt_epi16(mid, limit);
        const __m128i h = _mm_cmpgt_epi16(right, limit);
        allAbove[r] = _mm_and_si128(_mm_and_si128(l, m), h);
        anyAbove[r] = _mm_or_si128(_mm_or_si128(l, m), h);
    }
    for (int r = 1; r < 9; ++r) {
        const __m128i all =
            _mm_and_si128(_mm_and_si128(allAbove[r - 1], allAbove[r]), allAbove[r + 1]);
        const __m128i any =
            _mm_or_si128(_mm_or_si128(anyAbove[r - 1], anyAbove[r]), anyAbove[r + 1]);
        // One class: all above, or none above.
        const __m128i uniform = _mm_or_si128(all, _mm_xor_si128(any, _mm_set1_epi16(-1)));
        const __m128i sum = _mm_add_epi16(_mm_add_epi16(rowSum[r - 1], rowSum[r + 1]),
                                          _mm_add_epi16(rowSum[r], rowSum[r]));
        const __m128i out = simd::Select(uniform, _mm_srli_epi16(sum, 4), centre[r]);
        simd::Store8(topLeft + (r - 1) * stride, _mm_packus_epi16(out, out));
    }
}

}  // namespace

void DeringArea(const PlaneRef& plane, int x, int y, int threshold) {
    if (x < 1 || y < 1 || x + 9 > plane.width || y + 9 > plane.height) {
        DeringAreaScalar(plane, x, y, threshold);
        return;
    }
    DeringAreaSse2(plane.data + y * plane.stride + x, plane.stride, threshold);
}

#else

void DeringArea(const PlaneRef& plane, int x, int y, int threshold) {
    DeringAreaScalar(plane, x, y, threshold);
}

#endif

namespace {

struct AreaStats {
    int threshold;
    int range;
};

AreaStats Stats(const PlaneRef& plane, int x, int y) {
    int lo = 255;
    int hi = 0;
#if defined(__SSE2__)
    const uint8_t* at = plane.data + y * plane.stride + x;
    __m128i mn = simd::Load8(at);
    __m128i mx = mn;
    for (int r = 1; r < 8; ++r) {
        const __m128i v = simd::Load8(at + r * plane.stride);
        mn = _mm_min_epu8(mn, v);
        mx = _mm_max_epu8(mx, v);
    }
    alignas(16) uint8_t lows[16];
    alignas(16) uint8_t highs[16];
    _mm_store_si128(reinterpret_cast<__m128i*>(lows), mn);
    _mm_store_si128(reinterpret_cast<__m128i*>(highs), mx);
    for (int c = 0; c < 8; ++c) {
        lo = std::min<int>(lo, lows[c]);
        hi = std::max<int>(hi, highs[c]);
    }
#else
    for (int r = 0; r < 8; ++r) {
        for (int c = 0; c < 8; ++c) {
            const int s = plane.data[(y + r) * plane.stride + x + c];
            lo = std::min(lo, s);
            hi = std::max(hi, s);
        }
    }
#endif
    return {(hi + lo) >> 1, hi - lo};
}

bool Inside(const PlaneRef& p, int x, int y, int w, int h) {
    return x >= 0 && y >= 0 && x + w <= p.width && y + h <= p.height;
}

void Dering(const PlaneRef& y, const PlaneRef& cb, const PlaneRef& cr, int column, int row,
            int chromaLevel) {
    const int cx = 16 * column;
    const int cy = 16 * row;
    const int xs[4] = {cx - 8, cx, cx - 8, cx};
    const int ys[4] = {cy - 8, cy - 8, cy, cy};
    if (Inside(y, cx - 9, cy - 9, 18, 18)) {
        AreaStats stats[4];
        int best = 0;
        for (int i = 0; i < 4; ++i) {
            stats[i] = Stats(y, xs[i], ys[i]);
            if (stats[i].range > stats[best].range)
                best = i;
        }
        const int maxRange = stats[best].range;
        const int shared = stats[best].threshold;
        for (int i = 0; i < 4; ++i) {
            int threshold = stats[i].threshold;
            if (maxRange < 16) {
                threshold = 255;  // every sample in one class
            } else if (stats[i].range < 32 && maxRange >= 64) {
                threshold = shared;
            }
            DeringArea(y, xs[i], ys[i], threshold);
        }
    }
    if (chromaLevel >= 3) {
        for (const PlaneRef* c : {&cb, &cr}) {
            const int x = 8 * column - 4;
            const int yy = 8 * row - 4;
            if (!Inside(*c, x - 1, yy - 1, 10, 10))
                continue;
            DeringArea(*c, x, yy, Stats(*c, x, yy).threshold);
        }
    }
}

}  // namespace

void PostFilterMacroblock(const PlaneRef& y, const PlaneRef& cb, const PlaneRef& cr, int column,
                          int row, int lumaLevel, int chromaLevel, int qp,
                          const FilterRegion& region) {
    const int x = 16 * column;
    const int top = 16 * row;
    const int cxp = 8 * column;
    const int cyp = 8 * row;
    const bool hasLeft = column > region.x0;
    const bool hasAbove = row > region.y0;
    // Whole-macroblock bounds check: the filters read up to five samples
    // before an edge and four after it.
    if (!Inside(y, x, top, 16, 16) || !Inside(cb, cxp, cyp, 8, 8) || !Inside(cr, cxp, cyp, 8, 8)) {
        return;
    }
    if (lumaLevel >= 1) {
        // Vertical edges: samples run across the edge horizontally.
        for (const int lines : {top, top + 8}) {
            if (hasLeft) {
                DeblockEdgePair(y.At(x - 4, lines), y.stride, qp);
            } else {
                DeblockEdge(y.At(x + 4, lines), 1, y.stride, qp);
            }
        }
        if (chromaLevel >= 1 && hasLeft) {
            DeblockEdge(cb.At(cxp - 4, cyp), 1, cb.stride, qp);
            DeblockEdge(cr.At(cxp - 4, cyp), 1, cr.stride, qp);
        }
    }
    if (lumaLevel >= 2) {
        if (hasAbove)
            DeblockEdgeRow16(y.At(x, top - 4), y.stride, qp);
        DeblockEdgeRow16(y.At(x, top + 4), y.stride, qp);
        if (chromaLevel >= 2 && hasAbove) {
            DeblockEdge(cb.At(cxp, cyp - 4), cb.stride, 1, qp);
            DeblockEdge(cr.At(cxp, cyp - 4), cr.stride, 1, qp);
        }
    }
    if (lumaLevel >= 3 && hasLeft && hasAbove)
        Dering(y, cb, cr, column, row, chromaLevel);
}

}  // namespace pv::codec
