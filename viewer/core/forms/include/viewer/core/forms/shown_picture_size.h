// The size of the picture a camera slot shows now, read from the control
// that shows it: the viewer control for family 3 (after a capture brings its
// size up to date), the family-5 control for family 5, the image control for
// every other family. Both the zoom view and its edge cursors use it.
#pragma once

#include <cstdint>

namespace pv::viewer {

class CameraSlots;

struct PictureSize {
    std::int32_t width = 0;
    std::int32_t height = 0;
};

PictureSize ShownPictureSize(const CameraSlots& slots, std::int32_t family, int slot);

}  // namespace pv::viewer
