// Motion detection of one image control: the host's settings and blocks, and
// whether the test holds its reference picture. The detector
// (imagecontrol/media/motion_detector.h) runs as a stage of the frame
// pipeline (motion_feature.cpp).
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "imagecontrol/media/motion_detector.h"
#include "pv/base/guarded.h"

namespace pv::imagecontrol {

struct MotionState {
    std::atomic<int32_t> MotionDetectMode{0};  // action bits; 0 off
    std::atomic<int32_t> MotionSensitivity{5};
    std::atomic<int32_t> MotionReferenceValid{0};
    std::atomic<int32_t> MotionBlockCount{0};
    base::Guarded<std::array<media::MotionBlock, media::kMotionBlockSlots>> MotionBlocks;
};

}  // namespace pv::imagecontrol
