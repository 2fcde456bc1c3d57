// The values the motion pages' apply derives from the page and the camera
// record: the motion mode bits of a camera's actions, the factor that takes
// a region of the 320 x 240 editor to the picture a control reports, and a
// typed output-trigger on-time. Pure logic, no controls.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "pv/viewer/core/camera_record.h"

namespace pv::viewer {

// The picture height's factor for a region: 2 above 240 lines, 1 above 120,
// 0.5 for any other non-zero height. A control without a picture yet (height
// 0) gets 2 when it is the MPEG-4 viewer control, else 1.
double RegionFactor(std::int32_t pictureHeight, bool viewerControl);

// Each coordinate times the factor, rounded to the nearest integer, halves
// to the even neighbour.
MotionRegion ScaleRegion(const MotionRegion& region, double factor);

// A typed on-time in whole seconds, 0 to 9999; a decimal fraction is rounded
// (halves to even). Nothing for an empty text, a text that is no number or a
// value outside the range.
std::optional<std::int32_t> ParseOnTime(std::string_view text);

}  // namespace pv::viewer
