/*
 * Smooths a decoded picture in place, first across the block edges and then, at luminance level 3
 * and above, around strong contours. A row call either walks the macroblocks with one bounds check
 * and one kernel choice, or hands each to the single-macroblock function, which checks, deblocks
 * and derings on its own. Vertical edges are filtered before horizontal ones, and later steps read
 * what earlier ones wrote, so the order affects the result. The scalar functions serve as the
 * portable kernels and as the fallback for quantisers or positions that the vector code does not
 * take.
 */
#include "codec/postfilter.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "codec/deblock_lanes.h"
#include "codec/simd.h"

namespace pv::codec {

namespace {

// The samples of one edge: v[k + 1][c] is r_k of column c (k = -1..8).
struct EdgeWindow {
    int v[10][8];
};

// Strong smoothing for four columns that are already nearly flat. All four are tested before any
// is changed: if r_0 and r_7 differ by more than 2 QP in a single column, the step is taken as
// picture content and the whole group stays as it is.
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
        // The sample beyond each end pads the window only if it lies within QP of the end sample;
        // otherwise the end sample is repeated, so that a step just outside is not smeared in.
        // With QP 4 and r_-1 = 100, r_0 = 103 pads with 100, but r_0 = 110 pads with 110.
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
            // The weights sum to 16, so the shift gives a truncated mean. The input is the copy in
            // s, which keeps filtered samples out of later sums. For four samples of 10 followed
            // by four of 20, with matching outer samples, r_3 becomes 220 >> 4 = 13 and r_4
            // becomes 260 >> 4 = 16.
            const int sum =
                x[0] + x[1] + 2 * x[2] + 2 * x[3] + 4 * x[4] + 2 * x[5] + 2 * x[6] + x[7] + x[8];
            w.v[1 + k][c] = sum >> 4;
        }
        changed[c] = true;
    }
}

// Mild correction that moves only r_3 and r_4, the two samples touching the edge. a0 measures the
// activity across the edge, a1 and a2 the activity inside the block on either side; the edge is
// corrected only as far as it is more active than the calmer of the two sides.
void DefaultColumn(EdgeWindow& w, int c, int qp, bool changed[8]) {
    const int r0 = w.v[1][c], r1 = w.v[2][c], r2 = w.v[3][c], r3 = w.v[4][c];
    const int r4 = w.v[5][c], r5 = w.v[6][c], r6 = w.v[7][c], r7 = w.v[8][c];
    // The division truncates toward zero, so a step of -1, 0 or 1 gives h = 0 and the column is
    // left alone.
    const int h = (r3 - r4) / 2;
    if (h == 0) {
        return;
    }
    const int a0 = 2 * (r5 - r2) + 5 * (r3 - r4);
    const int a1 = 2 * (r3 - r0) + 5 * (r1 - r2);
    const int a2 = 2 * (r7 - r4) + 5 * (r5 - r6);
    const bool sameSign = (a0 < 0) == (h < 0);
    // An activity of 8 QP or more is treated as a real contour and gives no correction. For 10,
    // 10, 10, 10, 20, 20, 20, 20 at QP 8: h = -5, a0 = -30, a1 = a2 = 0, so a = 30, m = 0 and d =
    // 150 >> 6 = 2; r_3 becomes 12 and r_4 becomes 18.
    const int a = std::abs(a0) < 8 * qp && sameSign ? std::abs(a0) : 0;
    const int m = std::min({a, std::abs(a1), std::abs(a2)});
    // The cap at half the step keeps the two samples from passing each other.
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

// r0 points at r_0, four samples before the edge, which lies between r_3 and r_4; an edge at
// column x is therefore passed as x - 4. `across` steps over the edge and `along` follows it for
// eight columns. Ten samples per column are read, r_-1 to r_8, but at most r_0 to r_7 are written.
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
        // Each group of four columns picks its filter by itself. Seven neighbouring pairs in four
        // columns give 28 differences; when at least 16 of them are no larger than 1, the group
        // counts as flat.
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

namespace {

void PortableVerticalEdges(uint8_t* first, uint8_t* second, std::ptrdiff_t along, int qp) {
    DeblockEdgeScalar(first, 1, along, qp);
    DeblockEdgeScalar(second, 1, along, qp);
}

void PortableVerticalEdgePairs(uint8_t* first, uint8_t* second, std::ptrdiff_t along, int qp) {
    for (uint8_t* r0 : {first, second}) {
        DeblockEdgeScalar(r0, 1, along, qp);
        // This must follow the first edge: its window begins at r0 + 7, a sample the first call
        // may just have changed.
        DeblockEdgeScalar(r0 + 8, 1, along, qp);
    }
}

void PortableHorizontalEdges(uint8_t* first, uint8_t* second, std::ptrdiff_t stride, int qp) {
    DeblockEdgeScalar(first, stride, 1, qp);
    DeblockEdgeScalar(second, stride, 1, qp);
}

// Declared ahead because the kernel table names this function and its body reads that table.
void PortableMacroblock(const MacroblockEdges& mb);

constexpr DeblockKernels kPortableKernels{"portable", PortableVerticalEdges,
                                          PortableVerticalEdgePairs, PortableHorizontalEdges,
                                          PortableMacroblock};

void PortableMacroblock(const MacroblockEdges& mb) {
    const DeblockKernels& k = kPortableKernels;
    const std::ptrdiff_t ys = mb.lumaStride;
    const std::ptrdiff_t cs = mb.chromaStride;
    uint8_t* const y = mb.y;
    if (mb.lumaLevel >= 1) {
        // The pair call covers the left boundary and the inner edge at column 8, for the upper and
        // then the lower eight rows. Without a left neighbour only the inner edge remains, hence
        // the start at y + 4.
        if (mb.hasLeft) {
            k.verticalEdgePairs(y - 4, y + 8 * ys - 4, ys, mb.qp);
        } else {
            k.verticalEdges(y + 4, y + 8 * ys + 4, ys, mb.qp);
        }
        if (mb.chromaLevel >= 1 && mb.hasLeft)
            k.verticalEdges(mb.cb - 4, mb.cr - 4, cs, mb.qp);
    }
    // The levels are nested: horizontal edges need luminance level 2, and chrominance is filtered
    // only when both levels reach the step. A chrominance block is 8 x 8, so it has only its outer
    // boundaries and no inner edge.
    if (mb.lumaLevel >= 2) {
        if (mb.hasAbove)
            k.horizontalEdges(y - 4 * ys, y - 4 * ys + 8, ys, mb.qp);
        k.horizontalEdges(y + 4 * ys, y + 4 * ys + 8, ys, mb.qp);
        if (mb.chromaLevel >= 2 && mb.hasAbove)
            k.horizontalEdges(mb.cb - 4 * cs, mb.cr - 4 * cs, cs, mb.qp);
    }
}

#if defined(__SSE2__)

using deblock::Lanes128;

void Sse2VerticalEdges(uint8_t* first, uint8_t* second, std::ptrdiff_t along, int qp) {
    for (uint8_t* r0 : {first, second}) {
        // The lane templates start from r_-1, one step across the edge before r_0, so the pointer
        // moves back by one sample here and by one line for horizontal edges.
        uint8_t* const rm1[] = {r0 - 1};
        deblock::Columns<Lanes128>(rm1, along, qp);
    }
}

void Sse2VerticalEdgePairs(uint8_t* first, uint8_t* second, std::ptrdiff_t along, int qp) {
    for (uint8_t* r0 : {first, second}) {
        uint8_t* const rm1[] = {r0 - 1};
        deblock::ColumnPairs<Lanes128>(rm1, along, qp);
    }
}

void Sse2HorizontalEdges(uint8_t* first, uint8_t* second, std::ptrdiff_t stride, int qp) {
    for (uint8_t* r0 : {first, second}) {
        uint8_t* const rm1[] = {r0 - stride};
        deblock::Rows<Lanes128>(rm1, stride, qp);
    }
}

void Sse2Macroblock(const MacroblockEdges& mb) {
    deblock::Macroblock<Lanes128>(mb);
}

constexpr DeblockKernels kSse2Kernels{"SSE2", Sse2VerticalEdges, Sse2VerticalEdgePairs,
                                      Sse2HorizontalEdges, Sse2Macroblock};

#endif

}  // namespace

const DeblockKernels& PortableDeblockKernels() {
    return kPortableKernels;
}

#if defined(__SSE2__)

const DeblockKernels* Sse2DeblockKernels() {
    return &kSse2Kernels;
}

void DeblockEdge(uint8_t* r0, std::ptrdiff_t across, std::ptrdiff_t along, int qp) {
    // Results of the filter lie within 0..255 and within 16 bits throughout
    // for QP 0..255 (8 QP fits 16 bits).
    if (qp < 0 || qp > 255) {
        DeblockEdgeScalar(r0, across, along, qp);
        return;
    }
    // Samples that lie side by side along the edge can be loaded as whole rows. Edges running down
    // the picture take the column version, and any other spacing goes through the copied window
    // below.
    if (along == 1) {
        uint8_t* const rm1[] = {r0 - across};
        deblock::Rows<Lanes128>(rm1, across, qp);
        return;
    }
    if (across == 1) {
        uint8_t* const rm1[] = {r0 - 1};
        deblock::Columns<Lanes128>(rm1, along, qp);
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
    // Window row 0 is r_-1, so the window is handed over from its very start with a stride of 8.
    uint8_t* const rm1[] = {&window[0][0]};
    deblock::Rows<Lanes128>(rm1, 8, qp);
    // Rows 0 and 9 are context that the filter only reads, so just r_0 to r_7 are copied back.
    for (int k = 1; k < 9; ++k) {
        uint8_t* line = r0 + (k - 1) * across;
        for (int c = 0; c < 8; ++c) {
            line[c * along] = window[k][c];
        }
    }
}

#else

const DeblockKernels* Sse2DeblockKernels() {
    return nullptr;
}

void DeblockEdge(uint8_t* r0, std::ptrdiff_t across, std::ptrdiff_t along, int qp) {
    DeblockEdgeScalar(r0, across, along, qp);
}

#endif

const DeblockKernels& FastestDeblockKernels() {
    // Tries the widest set first; a null pointer means that set is not available and the next one
    // is tried. The static makes the choice once, and C++ guards its initialisation between
    // threads.
    static const DeblockKernels& chosen = [&]() -> const DeblockKernels& {
        if (const DeblockKernels* wide = Avx2DeblockKernels())
            return *wide;
        if (const DeblockKernels* narrow = Sse2DeblockKernels())
            return *narrow;
        return kPortableKernels;
    }();
    return chosen;
}

// Smooths an 8 x 8 area with a 3 x 3 kernel, but only where all nine samples lie on the same side
// of the threshold, so contours between dark and bright keep their shape. The snapshot keeps
// already smoothed samples from feeding their neighbours.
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
            // Weights 1 2 1, 2 4 2, 1 2 1 sum to 16. A sample of 32 among neighbours of 16 gives
            // 192 + 128 = 320, and 320 >> 4 = 20.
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
    // An area whose ten rows of ten samples are all equal stays as it is
    // (the kernel's weights sum to 16): large even areas make it common.
    __m128i lefts[10];
    __m128i rights[10];
    const __m128i first = _mm_set1_epi8(static_cast<char>(topLeft[-stride - 1]));
    __m128i same = _mm_set1_epi8(-1);
    for (int r = 0; r < 10; ++r) {
        const uint8_t* line = topLeft + (r - 1) * stride - 1;
        lefts[r] = simd::Load8(line);       // samples x - 1 .. x + 6
        rights[r] = simd::Load8(line + 2);  // samples x + 1 .. x + 8
        same = _mm_and_si128(
            same, _mm_and_si128(_mm_cmpeq_epi8(lefts[r], first), _mm_cmpeq_epi8(rights[r], first)));
    }
    // Only the low eight bytes carry loaded samples, so the upper half of the mask is ignored.
    if ((_mm_movemask_epi8(same) & 0xFF) == 0xFF)
        return;
    const __m128i zero = _mm_setzero_si128();
    // No 8-bit sample exceeds 255, so the cap leaves the comparisons unchanged while keeping the
    // value within a 16-bit lane.
    const __m128i limit = _mm_set1_epi16(static_cast<int16_t>(std::min(threshold, 255)));
    __m128i centre[10];
    __m128i rowSum[10];  // left + 2 centre + right
    __m128i allAbove[10];
    __m128i anyAbove[10];
    for (int r = 0; r < 10; ++r) {
        const uint8_t* line = topLeft + (r - 1) * stride - 1;
        const __m128i left = _mm_unpacklo_epi8(lefts[r], zero);
        const __m128i mid = simd::Widen8(line + 1);
        const __m128i right = _mm_unpacklo_epi8(rights[r], zero);
        centre[r] = mid;
        // The 3 x 3 kernel splits into 1 2 1 along the row and 1 2 1 down the rows, so each row
        // sum serves up to three output rows. The full sum is at most 16 x 255 = 4080 and fits the
        // lane.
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
        // Columns with mixed classes get their own centre sample back, which lets all eight be
        // stored without a mask.
        const __m128i out = simd::Select(uniform, _mm_srli_epi16(sum, 4), centre[r]);
        simd::Store8(topLeft + (r - 1) * stride, _mm_packus_epi16(out, out));
    }
}

}  // namespace

void DeringArea(const PlaneRef& plane, int x, int y, int threshold) {
    // The border reaches from x - 1 to x + 8, so x + 9 may equal the width at most; areas nearer
    // the plane's edge need the clamping scalar version.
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

// Finds the midpoint and spread of an 8 x 8 area, with no bounds check, so callers test the
// position first. A minimum of 40 and a maximum of 101 give threshold 70 and range 61.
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
    // Across the eight columns: fold the span in half three times.
    mn = _mm_min_epu8(mn, _mm_srli_si128(mn, 4));
    mx = _mm_max_epu8(mx, _mm_srli_si128(mx, 4));
    mn = _mm_min_epu8(mn, _mm_srli_si128(mn, 2));
    mx = _mm_max_epu8(mx, _mm_srli_si128(mx, 2));
    mn = _mm_min_epu8(mn, _mm_srli_si128(mn, 1));
    mx = _mm_max_epu8(mx, _mm_srli_si128(mx, 1));
    lo = _mm_cvtsi128_si32(mn) & 0xFF;
    hi = _mm_cvtsi128_si32(mx) & 0xFF;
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

// Works on the four luminance areas that meet at the macroblock's top left corner, not on the
// macroblock itself. Samples near its right and bottom boundaries are left for the following
// macroblocks, whose deblocking still changes them.
void Dering(const PlaneRef& y, const PlaneRef& cb, const PlaneRef& cr, int column, int row,
            int chromaLevel) {
    const int cx = 16 * column;
    const int cy = 16 * row;
    const int xs[4] = {cx - 8, cx, cx - 8, cx};
    const int ys[4] = {cy - 8, cy - 8, cy, cy};
    // The four areas span 16 x 16 samples; with the one-sample border that makes 18 x 18, starting
    // at cx - 9.
    if (Inside(y, cx - 9, cy - 9, 18, 18)) {
        AreaStats stats[4];
        int best = 0;
        // All four areas are measured before any is filtered, since each threshold depends on the
        // largest range among them. A tie keeps the earlier area.
        for (int i = 0; i < 4; ++i) {
            stats[i] = Stats(y, xs[i], ys[i]);
            if (stats[i].range > stats[best].range)
                best = i;
        }
        const int maxRange = stats[best].range;
        const int shared = stats[best].threshold;
        for (int i = 0; i < 4; ++i) {
            int threshold = stats[i].threshold;
            // A calm area beside a strongly contrasted one borrows the latter's threshold, because
            // its own midpoint would split mere noise into two classes. With ranges 20, 80, 40 and
            // 10, the first and last areas take the second's threshold and the third keeps its
            // own.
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
            // Chrominance has a single 8 x 8 area centred on the same corner, hence the shift by
            // 4.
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
    // The first column and row of the region have no neighbour to filter against, so their outer
    // edges are skipped even if the plane continues beyond.
    const bool hasLeft = column > region.x0;
    const bool hasAbove = row > region.y0;
    // Whole-macroblock bounds check: the filters read up to five samples
    // before an edge and four after it.
    if (!Inside(y, x, top, 16, 16) || !Inside(cb, cxp, cyp, 8, 8) || !Inside(cr, cxp, cyp, 8, 8)) {
        return;
    }
    const DeblockKernels& kernels =
        qp >= 0 && qp <= 255 ? FastestDeblockKernels() : PortableDeblockKernels();
    const MacroblockEdges edges{.y = y.At(x, top),
                                .lumaStride = y.stride,
                                .cb = cb.At(cxp, cyp),
                                .cr = cr.At(cxp, cyp),
                                .chromaStride = cb.stride,
                                .qp = qp,
                                .lumaLevel = lumaLevel,
                                .chromaLevel = chromaLevel,
                                .hasLeft = hasLeft,
                                .hasAbove = hasAbove};
    if (cb.stride == cr.stride) {
        // As in every picture the decoder makes: one call for the whole
        // macroblock.
        kernels.macroblock(edges);
    } else {
        // The luminance edges through the kernels, the chrominance planes
        // one at a time.
        kernels.macroblock({.y = edges.y,
                            .lumaStride = edges.lumaStride,
                            .qp = qp,
                            .lumaLevel = lumaLevel,
                            .hasLeft = hasLeft,
                            .hasAbove = hasAbove});
        // Repeats the level and neighbour conditions of the macroblock kernels, vertical edges
        // first, but with each plane's own stride.
        if (chromaLevel >= 1 && lumaLevel >= 1 && hasLeft) {
            DeblockEdge(cb.At(cxp - 4, cyp), 1, cb.stride, qp);
            DeblockEdge(cr.At(cxp - 4, cyp), 1, cr.stride, qp);
        }
        if (chromaLevel >= 2 && lumaLevel >= 2 && hasAbove) {
            DeblockEdge(cb.At(cxp, cyp - 4), cb.stride, 1, qp);
            DeblockEdge(cr.At(cxp, cyp - 4), cr.stride, 1, qp);
        }
    }
    // Deringing reaches into the left, upper and upper left macroblocks, so both neighbours must
    // belong to the region.
    if (lumaLevel >= 3 && hasLeft && hasAbove)
        Dering(y, cb, cr, column, row, chromaLevel);
}

// Filters the columns first to last, both included, skipping those whose `shown` entry is zero.
// Both arrays are indexed by absolute column, not by distance from `first`.
void PostFilterMacroblockRow(const PlaneRef& y, const PlaneRef& cb, const PlaneRef& cr, int row,
                             int first, int last, const int8_t* quantisers, const uint8_t* shown,
                             int lumaLevel, int chromaLevel, const FilterRegion& region) {
    if (first > last)
        return;
    const int columns = last - first + 1;
    const bool rowInside = first >= 0 && Inside(y, 16 * first, 16 * row, 16 * columns, 16) &&
                           Inside(cb, 8 * first, 8 * row, 8 * columns, 8) &&
                           Inside(cr, 8 * first, 8 * row, 8 * columns, 8);
    // The fast loop only deblocks and carries one chrominance stride, so deringing levels and
    // planes with different strides go the slower way, as does a row that is partly outside.
    if (!rowInside || cb.stride != cr.stride || lumaLevel >= 3) {
        // Macroblock by macroblock, each checked on its own (one left of the
        // plane lies outside it).
        for (int column = std::max(first, 0); column <= last; ++column) {
            if (shown[column] != 0) {
                PostFilterMacroblock(y, cb, cr, column, row, lumaLevel, chromaLevel,
                                     quantisers[column], region);
            }
        }
        return;
    }
    // The whole row lies inside the planes: one bounds check, the kernels
    // chosen once, and the sample pointers moved along the row.
    const DeblockKernels& fastest = FastestDeblockKernels();
    // Only the quantiser and the left-neighbour flag change along a row; everything else is set
    // once here.
    MacroblockEdges edges{.y = y.At(16 * first, 16 * row),
                          .lumaStride = y.stride,
                          .cb = cb.At(8 * first, 8 * row),
                          .cr = cr.At(8 * first, 8 * row),
                          .chromaStride = cb.stride,
                          .lumaLevel = lumaLevel,
                          .chromaLevel = chromaLevel,
                          .hasAbove = row > region.y0};
    // The pointers advance in the loop header so that a skipped macroblock still moves them on.
    for (int column = first; column <= last;
         ++column, edges.y += 16, edges.cb += 8, edges.cr += 8) {
        if (shown[column] == 0)
            continue;
        // An int8_t quantiser cannot exceed 127, so only negative values need the portable
        // kernels.
        edges.qp = quantisers[column];
        edges.hasLeft = column > region.x0;
        (edges.qp >= 0 ? fastest : PortableDeblockKernels()).macroblock(edges);
    }
}

}  // namespace pv::codec
