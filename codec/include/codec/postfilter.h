#pragma once

#include <cstddef>
#include <cstdint>

#include "codec/yuv_picture.h"

namespace pv::codec {

// Decode region in macroblocks (inclusive bounds).
struct FilterRegion {
    int x0 = 0;
    int x1 = 0;
    int y0 = 0;
    int y1 = 0;
};

// Deblocking of one 8-sample edge. `r0` points at the first of the four
// samples before the edge in the first line of the edge; `across` steps from
// sample r_k to r_k+1 (towards and over the edge) and `along` from one line
// of the edge to the next. Samples r-1 and r8 are read as outer context.
void DeblockEdge(uint8_t* r0, std::ptrdiff_t across, std::ptrdiff_t along, int qp);
// The portable version of DeblockEdge (which uses SSE2 where there is SSE2),
// kept callable so that tests can compare.
void DeblockEdgeScalar(uint8_t* r0, std::ptrdiff_t across, std::ptrdiff_t along, int qp);

// The deblocking edges of one macroblock: `y` is its top-left luminance
// sample, `cb` and `cr` its top-left chrominance samples (the two planes
// share `chromaStride`). Levels as in PostFilterMacroblock; the left and top
// edges are filtered only with `hasLeft` and `hasAbove`.
struct MacroblockEdges {
    uint8_t* y = nullptr;
    std::ptrdiff_t lumaStride = 0;
    uint8_t* cb = nullptr;
    uint8_t* cr = nullptr;
    std::ptrdiff_t chromaStride = 0;
    int qp = 0;
    int lumaLevel = 0;
    int chromaLevel = 0;
    bool hasLeft = false;
    bool hasAbove = false;
};

// Kernels that filter two independent edges (or pairs of edges) at once,
// `first` and `second`, each pointing at r0 as in DeblockEdge; the edges must
// not share a sample. Each kernel gives what the portable single-edge filter
// gives one edge after the other. QP 0..255.
struct DeblockKernels {
    const char* name;
    // DeblockEdge(p, 1, along, qp) for p = first, second: vertical edges of
    // eight lines `along` bytes apart.
    void (*verticalEdges)(uint8_t* first, uint8_t* second, std::ptrdiff_t along, int qp);
    // DeblockEdge(p, 1, along, qp) then DeblockEdge(p + 8, 1, along, qp) for
    // p = first, second: both vertical edges of a macroblock's eight lines.
    void (*verticalEdgePairs)(uint8_t* first, uint8_t* second, std::ptrdiff_t along, int qp);
    // DeblockEdge(p, stride, 1, qp) for p = first, second: horizontal edges
    // of eight columns.
    void (*horizontalEdges)(uint8_t* first, uint8_t* second, std::ptrdiff_t stride, int qp);
    // The deblocking of one macroblock, in the order the portable filter
    // takes its edges: the luminance vertical edges (with lumaLevel >= 1:
    // the left one with hasLeft, then the middle one, both for the upper and
    // the lower eight lines), the chrominance left edges (chromaLevel >= 1,
    // hasLeft), the luminance horizontal edges (lumaLevel >= 2: the top one
    // with hasAbove, then the middle one) and the chrominance top edges
    // (chromaLevel >= 2, hasAbove). The macroblock's left neighbour must
    // exist when hasLeft is set (its last eight samples of a line are read),
    // and the picture must reach five lines above it with hasAbove. QP
    // 0..255.
    void (*macroblock)(const MacroblockEdges& edges);
};
// The kernels of the portable filter.
const DeblockKernels& PortableDeblockKernels();
// SSE2 kernels (eight lanes, one edge at a time); null when not built.
const DeblockKernels* Sse2DeblockKernels();
// AVX2 kernels (sixteen lanes, both edges at once); null when not built or
// when the processor lacks AVX2.
const DeblockKernels* Avx2DeblockKernels();
// The fastest kernels this processor runs.
const DeblockKernels& FastestDeblockKernels();

// Deringing of one 8 x 8 area at (x, y) of a plane with the given threshold;
// samples whose 3 x 3 neighbourhood lies in one class (above or not above the
// threshold) are smoothed.
void DeringArea(const PlaneRef& plane, int x, int y, int threshold);
// The portable version of DeringArea (which uses SSE2 where there is SSE2
// and the area's border lies inside the plane), kept callable so that tests
// can compare.
void DeringAreaScalar(const PlaneRef& plane, int x, int y, int threshold);

// Post-filter of the macroblock at (column, row) in the post-filter picture
// planes: vertical edges (lumaLevel >= 1), horizontal edges (lumaLevel >= 2),
// deringing (lumaLevel >= 3); chrominance likewise by chromaLevel. Edges towards
// the left or above neighbour are filtered only inside the region.
void PostFilterMacroblock(const PlaneRef& y, const PlaneRef& cb, const PlaneRef& cr, int column,
                          int row, int lumaLevel, int chromaLevel, int qp,
                          const FilterRegion& region);

// PostFilterMacroblock for the macroblocks `first` to `last` of macroblock
// row `row` whose `shown` value is nonzero, each with its value of
// `quantisers`; both arrays hold the row's values from column 0 on.
void PostFilterMacroblockRow(const PlaneRef& y, const PlaneRef& cb, const PlaneRef& cr, int row,
                             int first, int last, const int8_t* quantisers, const uint8_t* shown,
                             int lumaLevel, int chromaLevel, const FilterRegion& region);

}  // namespace pv::codec
