#include "codec/decode_region.h"

#include <algorithm>
#include <array>

namespace pv::codec {

namespace {

// Post-filter level pair (luminance, chrominance) of each decode-region mode.
constexpr std::array<std::array<uint8_t, 2>, 10> kFilterPairs = {{
    {0, 0},
    {1, 0},
    {1, 1},
    {2, 0},
    {2, 1},
    {2, 2},
    {3, 0},
    {3, 1},
    {3, 2},
    {3, 3},
}};

// First and last macroblock of a span of `size` pixels from `start`: the
// first within 0..count - 2, the last at least one after it.
void SpanToMacroblocks(int32_t start, int32_t size, int count, int* first, int* last) {
    const int64_t from = static_cast<int64_t>(start) >> 4;
    *first = static_cast<int>(std::clamp<int64_t>(from, 0, count - 2));
    const int64_t to = (static_cast<int64_t>(start) + size - 1) >> 4;
    *last = static_cast<int>(std::clamp<int64_t>(to, *first + 1, count - 1));
}

}  // namespace

void ApplyDecodeRect(const DecodeRect& rect, int widthMb, int heightMb,
                     PostFilterSettings* settings) {
    if (rect.mode >= 0 && rect.mode <= 9) {
        settings->lumaLevel = kFilterPairs[static_cast<std::size_t>(rect.mode)][0];
        settings->chromaLevel = kFilterPairs[static_cast<std::size_t>(rect.mode)][1];
    }
    FilterRegion& region = settings->region;
    if (widthMb < 2 || heightMb < 2) {
        region = {0, std::max(widthMb - 1, 0), 0, std::max(heightMb - 1, 0)};
        return;
    }
    SpanToMacroblocks(rect.x, rect.width, widthMb, &region.x0, &region.x1);
    SpanToMacroblocks(rect.y, rect.height, heightMb, &region.y0, &region.y1);
}

}  // namespace pv::codec
