// The post-filter settings a decode rectangle selects: the filter levels of
// its mode and the region, in macroblocks, inside which the filter works.
#pragma once

#include <cstdint>

#include "codec/postfilter.h"
#include "codec/records.h"

namespace pv::codec {

struct PostFilterSettings {
    // 0 none, 1 vertical block edges, 2 also horizontal ones, 3 also
    // deringing; the chrominance level never exceeds the luminance one.
    uint8_t lumaLevel = 0;
    uint8_t chromaLevel = 0;
    FilterRegion region;

    bool On() const { return lumaLevel != 0 || chromaLevel != 0; }
};

// Applies a decode rectangle to `settings`: a mode of 0..9 selects the level
// pair (other modes keep the current one); the rectangle in pixels gives the
// region, limited to the picture and always at least two macroblocks each
// way.
void ApplyDecodeRect(const DecodeRect& rect, int widthMb, int heightMb,
                     PostFilterSettings* settings);

}  // namespace pv::codec
