// Motion detection of one image control: the host's settings and blocks, and
// whether the test holds its reference picture. The detector joins with its
// own code as a stage of the frame pipeline (motion_feature.cpp).
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "pv/base/guarded.h"

namespace pv::imagecontrol {

struct MotionState {
    std::atomic<int32_t> MotionDetectMode{0};  // action bits; 0 off
    std::atomic<int32_t> MotionSensitivity{5};
    std::atomic<int32_t> MotionReferenceValid{0};
    std::atomic<int32_t> MotionBlockCount{0};
    struct Block {
        int32_t left = 0, top = 0, right = 0, bottom = 0;
    };
    base::Guarded<std::array<Block, 16>> MotionBlocks;
};

}  // namespace pv::imagecontrol
