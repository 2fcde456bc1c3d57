// The motion picture: the captured picture written as a JPEG file.
#pragma once

#include <filesystem>

#include "viewercontrol/sinks/frame_renderer.h"

namespace pv::viewercontrol {

inline constexpr int kMotionPictureQuality = 60;

// Writes the capture (rows of width x 3 bytes, bottom line first) as a JPEG
// file; false when the capture holds no whole picture or the file could not
// be written.
bool SaveMotionPicture(const std::filesystem::path& path,
                       const FrameRenderer::CaptureView& capture);

}  // namespace pv::viewercontrol
