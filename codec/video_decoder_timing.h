#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace pv::codec {

// Display times of MPEG-4 VOPs in units of the stream's time resolution,
// exact where picture periods are rounded: direct-mode B macroblocks scale
// the co-located vectors by the ratio of these times.
class VopClock {
public:
    // Reads the VOP header at the first VOP start code in `picture` and
    // returns its time (seconds x resolution + increment); none when no VOP
    // header is found. I and P pictures advance the reference seconds.
    std::optional<int64_t> TimeOf(std::span<const uint8_t> picture, int timeIncrementBits,
                                  int timeResolution);

private:
    int64_t previousSeconds_ = 0;
    int64_t referenceSeconds_ = 0;
};

}  // namespace pv::codec
