// The region a drag on the 320 x 240 region editor draws, and the text of its
// list row. Pure logic, no widgets.
#pragma once

#include <cstdint>
#include <string>

#include "pv/viewer/core/camera_record.h"

namespace pv::viewer {

inline constexpr std::int32_t kEditorWidth = 320;
inline constexpr std::int32_t kEditorHeight = 240;
inline constexpr std::int32_t kRegionBlock = 8;

// The press point and the last pointer position seen while the button was
// held, in editor pixels, unordered.
struct DragRect {
    std::int32_t X0 = 0;
    std::int32_t Y0 = 0;
    std::int32_t X1 = 0;
    std::int32_t Y1 = 0;
};

// The corners ordered, every coordinate clamped into the picture, then
// widened to whole 8 x 8 blocks: at least one block, never outside the
// picture, also for a drag that lies wholly outside it.
MotionRegion RegionOfDrag(const DragRect& drag);

// "Left , Top , Right , Bottom" in decimal.
std::string RegionListText(const MotionRegion& region);

}  // namespace pv::viewer
