// Pan and tilt of one image control: the position the camera's stream
// reports and the command worker's state (pan_tilt_feature.cpp).
#pragma once

#include <atomic>
#include <cstdint>

namespace pv::imagecontrol {

struct PanTiltState {
    std::atomic<int32_t> PTCoordinatesX{0}, PTCoordinatesY{0};
    std::atomic<int32_t> PTCommand{0};  // the last command given (each worker keeps its own)
    std::atomic<int32_t> PTBusy{0};     // the pan/tilt workers still running
};

}  // namespace pv::imagecontrol
