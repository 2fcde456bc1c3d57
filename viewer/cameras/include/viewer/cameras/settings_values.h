// The values the settings push derives from a camera record and the general
// settings: motion action bits, the region scale factor and scaled regions,
// (the stored list indexes as sizes and times: recording_sizes.h; the
// camera's mail picture: mail_picture.h).
// Pure logic, no controls.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "pv/viewer/core/camera_record.h"
#include "pv/viewer/core/recording_sizes.h"
#include "viewer/core/forms/mail_picture.h"

namespace pv::viewer {

// Motion action bits: 1 beep, 4 mail picture, 0x10 alarm sound, 0x20 output
// trigger. Recording on motion (8) is never set here.
std::int32_t MotionActionBits(const CameraRecord& record);

// The factor that takes a region of the 320 x 240 editing space to a picture
// `imageWidth` wide: 2 above 320, 1 above 160, else 0.5.
double RegionScale(std::int32_t imageWidth);

// A region's coordinate scaled, rounded to the nearest integer, halves to even.
std::int32_t ScaleCoordinate(std::int32_t value, double factor);

}  // namespace pv::viewer
