// What the control paints in its own window, and the caption the host sets.
#pragma once

#include <atomic>
#include <cstdint>

#include "pv/base/guarded.h"

namespace pv::imagecontrol {

struct WindowAppearance {
    base::TextField<100> BKText{""};
    std::atomic<uint32_t> BackColor{0};
    // SetCaption, stored only.
    std::atomic<int32_t> CaptionShow{0}, CaptionTransparent{0};
    base::TextField<100> CaptionText{""};
};

}  // namespace pv::imagecontrol
