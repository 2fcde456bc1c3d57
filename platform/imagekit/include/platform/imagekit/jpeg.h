// JPEG pictures of the viewer control: decoded from memory into a 24-bit
// bitmap, and written as files from one.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>

#include "platform/imagekit/bitmap.h"

namespace pv::imagekit {

// The quality JPEG files are written with when the caller sets none.
inline constexpr int kDefaultJpegQuality = 90;

// The picture, or nothing when the bytes are no readable JPEG.
std::optional<Picture24> DecodeJpeg(std::span<const uint8_t> jpeg);

// Writes the picture as a JPEG file of the quality (1 to 100); false when
// the picture is empty or the file could not be written.
bool SaveJpeg(const std::filesystem::path& path, const Picture24& picture,
              int quality = kDefaultJpegQuality);

}  // namespace pv::imagekit
