/*
 * Writes a captured frame to disk as a JPEG, refusing an empty path, an empty size or a pixel
 * buffer shorter than its size requires.
 */
#include "viewercontrol/control/motion_picture.h"

#include <algorithm>
#include <cstring>

#include "platform/imagekit/jpeg.h"

namespace pv::viewercontrol {

bool SaveMotionPicture(const std::filesystem::path& path,
                       const FrameRenderer::CaptureView& capture) {
    if (capture.width <= 0 || capture.height <= 0 || path.empty()) {
        return false;
    }
    const auto rowBytes = static_cast<std::size_t>(capture.width) * 3;
    if (capture.pixels.size() < rowBytes * static_cast<std::size_t>(capture.height)) {
        return false;
    }
    // Rows are copied one at a time because the picture has its own stride, rowBytes(), while
    // source rows are packed: at width 5, source row 2 starts at byte 30.
    imagekit::Picture24 picture = imagekit::Picture24::Black(capture.width, capture.height);
    for (int row = 0; row < capture.height; ++row) {
        std::memcpy(picture.pixels.data() + static_cast<std::size_t>(row) * picture.rowBytes(),
                    capture.pixels.data() + static_cast<std::size_t>(row) * rowBytes, rowBytes);
    }
    return imagekit::SaveJpeg(path, picture, kMotionPictureQuality);
}

}  // namespace pv::viewercontrol
