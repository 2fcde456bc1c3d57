#include "viewer/settings/region_drag.h"

#include <algorithm>
#include <utility>

namespace pv::viewer {

MotionRegion RegionOfDrag(const DragRect& drag) {
    std::int32_t x0 = drag.X0;
    std::int32_t y0 = drag.Y0;
    std::int32_t x1 = drag.X1;
    std::int32_t y1 = drag.Y1;
    if (x0 > x1) {
        std::swap(x0, x1);
    }
    if (y0 > y1) {
        std::swap(y0, y1);
    }
    // Clamped after the ordering, each coordinate into the picture: a drag
    // beyond one edge keeps the part inside, one wholly outside shrinks to
    // the nearest edge's blocks.
    x0 = std::clamp(x0, 0, kEditorWidth - 1);
    x1 = std::clamp(x1, 0, kEditorWidth - 1);
    y0 = std::clamp(y0, 0, kEditorHeight - 1);
    y1 = std::clamp(y1, 0, kEditorHeight - 1);
    return MotionRegion{x0 - x0 % kRegionBlock, y0 - y0 % kRegionBlock,
                        x1 + kRegionBlock - 1 - x1 % kRegionBlock,
                        y1 + kRegionBlock - 1 - y1 % kRegionBlock};
}

std::string RegionListText(const MotionRegion& region) {
    return std::to_string(region.Left) + " , " + std::to_string(region.Top) + " , " +
           std::to_string(region.Right) + " , " + std::to_string(region.Bottom);
}

}  // namespace pv::viewer
