// Chrominance vectors from luminance vectors (ISO/IEC 14496-2): every vector
// in half samples of its own plane.
#pragma once

#include <array>
#include <cstdlib>

namespace pv::codec {

// A one-vector macroblock: half the luminance vector, any fraction rounded to
// the half sample.
inline int ChromaVectorFromOne(int v) {
    return (v >> 1) | ((v & 3) != 0 ? 1 : 0);
}

// A four-vector macroblock, from the sum of its four luminance vector
// components: the sum over eight, the sixteenths rounded by the standard's
// table towards the half sample.
inline int ChromaVectorFromSum(int sum) {
    static constexpr std::array<int, 16> kRounding = {0, 0, 0, 1, 1, 1, 1, 1,
                                                      1, 1, 1, 1, 1, 1, 2, 2};
    const int magnitude = std::abs(sum);
    const int value = ((magnitude >> 3) & ~1) + kRounding[static_cast<std::size_t>(magnitude & 15)];
    return sum < 0 ? -value : value;
}

}  // namespace pv::codec
