// The shortest interval between the frames an image control hands on, by the
// number of cameras: the more cameras, the fewer frames each.
#pragma once

#include <cstdint>

namespace pv::viewer {

constexpr std::int32_t DisplayDelayFor(std::int16_t camCount) {
    return camCount <= 4 ? 50 : camCount <= 8 ? 66 : camCount <= 12 ? 100 : 120;
}

}  // namespace pv::viewer
