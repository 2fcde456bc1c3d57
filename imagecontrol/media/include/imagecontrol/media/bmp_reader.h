// Reads a Windows bitmap file held in memory into 32-bit pixels (top row
// first): uncompressed pictures of 1, 4 or 8 bits a pixel with a palette,
// and of 24 and 32 bits a pixel, stored bottom-up or top-down. Anything else, or a file that
// is shorter than its headers say, reads as nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "imagecontrol/media/picture_resize.h"

namespace pv::imagecontrol::media {

// Pictures of more pixels than this are refused.
inline constexpr uint64_t kMaxFilePicturePixels = 32u << 20;

std::optional<OwnedPicture> ReadBmp(std::span<const uint8_t> file);

}  // namespace pv::imagecontrol::media
