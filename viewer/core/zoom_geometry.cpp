/*
 * Works out sizes, positions and edge zones for the digital zoom view. One factor per level drives
 * both the picture size and the carrying of a point between levels. A mouse position is first
 * turned into an edge zone, and the zone then selects the step of the picture and the cursor file.
 */
#include "pv/viewer/core/zoom_geometry.h"

namespace pv::viewer {

namespace {

constexpr int kBand = 30;

}  // namespace

float ZoomFactor(int level) {
    // Level 0 gives 1.0 and level 21 gives 6.25. Quarters are exact in binary, so the factor
    // itself has no rounding error at these levels.
    return 1.0F + 0.25F * static_cast<float>(level);
}

ZoomedSize ZoomedPictureSize(std::int32_t width, std::int32_t height, int level) {
    const double factor = ZoomFactor(level);
    return {RoundHalfEven(width * factor), RoundHalfEven(height * factor)};
}

std::int32_t ScaleToLevel(float point, int from, int to) {
    // The ratio is formed before the product. From level 0 to level 4 it is 2.0, so point 100
    // moves to 200.
    const float ratio = ZoomFactor(to) / ZoomFactor(from);
    const float scaled = point * ratio;
    return RoundHalfEven(scaled);
}

EdgeZone EdgeZoneAt(std::int32_t x, std::int32_t y) {
    const bool top = y > 0 && y < kBand;
    const bool middle = y > kBand && y < kZoomViewportHeight - kBand;
    const bool bottom = y > kZoomViewportHeight - kBand && y < kZoomViewportHeight;
    // Keeps a y on a bound, such as 30, out of the side columns; without it the last branch of the
    // choice below would call it a lower corner.
    const bool row = top || middle || bottom;
    if (x > 0 && x < kBand && row) {
        return top ? EdgeZone::UpLeft : middle ? EdgeZone::Left : EdgeZone::DownLeft;
    }
    if (x > kZoomViewportWidth - kBand && x < kZoomViewportWidth && row) {
        return top ? EdgeZone::UpRight : middle ? EdgeZone::Right : EdgeZone::DownRight;
    }
    // Between the side columns only the top and bottom bands count, so (320, 10) is Up while the
    // centre (320, 240) is None.
    if (x > kBand && x < kZoomViewportWidth - kBand) {
        if (top) {
            return EdgeZone::Up;
        }
        if (bottom) {
            return EdgeZone::Down;
        }
    }
    return EdgeZone::None;
}

EdgeStep EdgeStepOf(EdgeZone zone) {
    // The picture moves against the zone: a click at the top adds 10 to its top, which brings the
    // part above into view. A corner joins the steps of its two sides.
    switch (zone) {
        case EdgeZone::UpLeft:
            return {10, 10};
        case EdgeZone::Up:
            return {10, 0};
        case EdgeZone::UpRight:
            return {10, -10};
        case EdgeZone::Left:
            return {0, 10};
        case EdgeZone::Right:
            return {0, -10};
        case EdgeZone::DownLeft:
            return {-10, 10};
        case EdgeZone::Down:
            return {-10, 0};
        case EdgeZone::DownRight:
            return {-10, -10};
        case EdgeZone::None:
            break;
    }
    return {};
}

const char* EdgeCursorFile(EdgeZone zone) {
    // The results are string literals, so the caller may keep the pointer and must not free it.
    switch (zone) {
        case EdgeZone::UpLeft:
            return "icon/LU.ico";
        case EdgeZone::Left:
            return "icon/L.ico";
        case EdgeZone::DownLeft:
            return "icon/LD.ico";
        case EdgeZone::UpRight:
            return "icon/RU.ico";
        case EdgeZone::Right:
            return "icon/R.ico";
        case EdgeZone::DownRight:
            return "icon/RD.ico";
        case EdgeZone::Up:
            return "icon/U.ico";
        case EdgeZone::Down:
            return "icon/D.ico";
        case EdgeZone::None:
            break;
    }
    return "";
}

}  // namespace pv::viewer
