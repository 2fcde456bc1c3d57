// Encodes a picture of 32-bit pixels (blue, green, red, unused byte in
// memory, top row first) as a JPEG file's bytes. Library errors never end
// the process: they come back as an empty result.
#pragma once

#include <cstdint>
#include <string>

#include "imagecontrol/frames/frame_stages.h"

namespace pv::imagecontrol::media {

// Every picture the control writes to disk has this quality.
inline constexpr int kPictureQuality = 100;

// The JPEG bytes of `picture` at `quality` (1..100); empty on failure.
std::string EncodeJpeg(const frames::Picture& picture, int quality = kPictureQuality);

}  // namespace pv::imagecontrol::media
