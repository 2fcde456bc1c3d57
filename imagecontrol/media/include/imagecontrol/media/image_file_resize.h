// Resizes a picture file in place for the host: a JPEG or a Windows bitmap
// is read, resampled to the given size and written back under the same
// name as a JPEG of quality 100, whatever the name's extension. The file is
// replaced as one step, so a failure leaves it as it was.
#pragma once

#include <cstdint>
#include <filesystem>

namespace pv::imagecontrol::media {

// The kinds of source file.
inline constexpr int32_t kSourceBmp = 0;
inline constexpr int32_t kSourceJpeg = 1;

// True when the file was resized.
bool ResizeImageFile(const std::filesystem::path& file, int32_t sourceType, int32_t width,
                     int32_t height);

}  // namespace pv::imagecontrol::media
