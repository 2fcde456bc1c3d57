// Resamples a picture of 32-bit pixels to another size, filling the new
// picture completely (the sides are scaled independently). Shrinking
// averages the source pixels each new pixel covers; enlarging interpolates
// between neighbours.
#pragma once

#include <cstdint>
#include <vector>

#include "imagecontrol/frames/frame_stages.h"

namespace pv::imagecontrol::media {

// A picture that owns its pixels (rows `width` pixels apart).
struct OwnedPicture {
    std::vector<uint32_t> pixels;
    int width = 0;
    int height = 0;

    frames::Picture view() const { return {pixels.data(), width, height, width}; }
};

// `source` at width x height; empty (width 0) when either size is below 1
// or the source is empty.
OwnedPicture ResizePicture(const frames::Picture& source, int width, int height);

}  // namespace pv::imagecontrol::media
