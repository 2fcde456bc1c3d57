// The picture and frame state of one image control: where and how large its
// pictures are drawn (the host's preview properties), the size of the last
// decoded picture, and the frame counters. The host writes the preview
// values on the window thread; the frame pipeline reads them and writes the
// rest on the acquisition thread. Each value is one atomic word.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/window/window.h"

namespace pv::imagecontrol::frames {

using Int = std::atomic<int32_t>;

struct PictureState {
    // The control's own window: the drawing target unless OtherDC is set.
    std::atomic<window::Handle> Window{0};
    // The host's drawing target and the placement in it (OtherDC set).
    std::atomic<window::Handle> PreviewhWnd{0};
    std::atomic<window::Handle> PreviewDC{0};
    Int PreviewTop{0}, PreviewLeft{0};
    Int PreviewTargetTop{0}, PreviewTargetLeft{0};
    Int PreviewHeight{240}, PreviewWidth{320};
    Int OtherDC{0};
    Int DrawImage{1};
    Int RotateAngle{0};
    // Offer every picture to the shared frame buffer.
    Int EnableServer{0};
    // Size of the last decoded picture.
    Int ImageWidth{0}, ImageHeight{0};
    // Frames seen since the host last read FrameCount (up to 5000).
    Int FrameCount{0};
    // Numbers the pictures of the shared frame buffer.
    Int SharedFrameSequence{0};
    // Tick count in milliseconds of the last frame (the motion test's pace).
    std::atomic<uint32_t> LastFrameTick{0};
    // Stored only.
    Int FrameRate{30};
    Int Mirrror{0};
    Int ImageInterval{0};
};

}  // namespace pv::imagecontrol::frames
