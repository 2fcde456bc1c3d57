// The deblocking kernels in AVX2: two independent edges in the two 128-bit
// halves of each vector. This file alone is compiled for AVX2 (see
// CMakeLists.txt); the kernels are handed out only when the processor runs
// AVX2.
#include "codec/postfilter.h"

#if defined(__AVX2__)

#include "codec/deblock_lanes.h"

namespace pv::codec {

namespace {

using deblock::Lanes256;

void Avx2VerticalEdges(uint8_t* first, uint8_t* second, std::ptrdiff_t along, int qp) {
    uint8_t* const rm1[] = {first - 1, second - 1};
    deblock::Columns<Lanes256>(rm1, along, qp);
}

void Avx2VerticalEdgePairs(uint8_t* first, uint8_t* second, std::ptrdiff_t along, int qp) {
    uint8_t* const rm1[] = {first - 1, second - 1};
    deblock::ColumnPairs<Lanes256>(rm1, along, qp);
}

void Avx2HorizontalEdges(uint8_t* first, uint8_t* second, std::ptrdiff_t stride, int qp) {
    if (second == first + 8) {
        // A macroblock's two halves: whole rows of sixteen samples.
        deblock::RowsSideBySide<Lanes256>(first - stride, stride, qp);
        return;
    }
    uint8_t* const rm1[] = {first - stride, second - stride};
    deblock::Rows<Lanes256>(rm1, stride, qp);
}

void Avx2Macroblock(const MacroblockEdges& mb) {
    deblock::Macroblock<Lanes256>(mb);
}

constexpr DeblockKernels kAvx2Kernels{"AVX2", Avx2VerticalEdges, Avx2VerticalEdgePairs,
                                      Avx2HorizontalEdges, Avx2Macroblock};

}  // namespace

const DeblockKernels* Avx2DeblockKernels() {
    return __builtin_cpu_supports("avx2") ? &kAvx2Kernels : nullptr;
}

}  // namespace pv::codec

#else

namespace pv::codec {

const DeblockKernels* Avx2DeblockKernels() {
    return nullptr;
}

}  // namespace pv::codec

#endif
