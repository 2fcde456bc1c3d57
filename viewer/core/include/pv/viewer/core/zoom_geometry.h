// The arithmetic of the digital zoom view, shared by its click handling and
// its edge cursors: the enlarged picture size of a level, the step ratio
// between two levels, and the edge zones of the 640 x 480 viewport. Pure
// logic, no widgets.
#pragma once

#include <cstdint>

#include "pv/viewer/core/font_scaling.h"  // RoundHalfEven

namespace pv::viewer {

inline constexpr int kZoomViewportWidth = 640;
inline constexpr int kZoomViewportHeight = 480;
inline constexpr std::int16_t kMaxZoomLevel = 21;

// The enlargement of a level: 1 + 0.25 x level, in single precision.
float ZoomFactor(int level);

struct ZoomedSize {
    std::int32_t width = 0;
    std::int32_t height = 0;
    bool operator==(const ZoomedSize&) const = default;
    // True when the enlarged picture is wider or higher than the viewport.
    bool LargerThanViewport() const {
        return width > kZoomViewportWidth || height > kZoomViewportHeight;
    }
};
ZoomedSize ZoomedPictureSize(std::int32_t width, std::int32_t height, int level);

// A picture point of level `from` carried to level `to` (a step in or out
// keeps the point under the mouse): the product in single precision, then
// rounded.
std::int32_t ScaleToLevel(float point, int from, int to);

// The edge zones of the viewport, x and y in its pixels. Every bound is
// strict: 0, 30, 450 and 480 of y and 0, 30, 610 and 640 of x lie in none.
enum class EdgeZone { None, UpLeft, Left, DownLeft, UpRight, Right, DownRight, Up, Down };
EdgeZone EdgeZoneAt(std::int32_t x, std::int32_t y);

// What a left click in a zone adds to the picture position (top, left).
struct EdgeStep {
    std::int32_t top = 0;
    std::int32_t left = 0;
    bool operator==(const EdgeStep&) const = default;
};
EdgeStep EdgeStepOf(EdgeZone zone);

// The cursor file of a zone, relative to the language folder; empty for
// EdgeZone::None.
const char* EdgeCursorFile(EdgeZone zone);

}  // namespace pv::viewer
