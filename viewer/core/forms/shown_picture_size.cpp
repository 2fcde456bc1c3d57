#include "viewer/core/forms/shown_picture_size.h"

#include "viewer/core/forms/camera_slots.h"

namespace pv::viewer {

namespace {

// The viewer control ignores the buffer it is given; it captures into its
// own.
constexpr const char* kCaptureBuffer = "Velquar";
constexpr std::int32_t kCaptureLength = 7;

}  // namespace

PictureSize ShownPictureSize(const CameraSlots& slots, std::int32_t family, int slot) {
    if (family == 3) {
        ZelViewerClient& viewer = slots.ZelViewer(slot);
        viewer.CaptureEx(kCaptureBuffer, kCaptureLength);
        return {viewer.ImageWidth(), viewer.ImageHeight()};
    }
    if (family == 5) {
        const Im4ViewerClient& im4 = slots.CIM4V(slot);
        return {im4.PictureWidth(), im4.PictureHeight()};
    }
    const ImageControlClient& cam = slots.Cam(slot);
    return {cam.ImageWidth(), cam.ImageHeight()};
}

}  // namespace pv::viewer
