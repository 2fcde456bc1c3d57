// The later stages of the frame pipeline: motion detection, the motion mail,
// the recording and snapshots. Each feature of the control that needs the
// frames adds a stage of its own (FramePipeline::AddStage); a stage
// overrides only the hooks it needs. The pipeline calls every stage's hook
// in the order the stages were added.
#pragma once

#include <cstdint>
#include <span>

namespace pv::imagecontrol::frames {

// The current picture of a frame (after rotation): 32-bit pixels, top row
// first. Valid only during the call it is passed to.
struct Picture {
    const uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;  // in pixels
};

class FrameStages {
public:
    virtual ~FrameStages() = default;

    // True when this frame must be decoded at the camera's full size (the
    // stage looks at the pixels); otherwise the decoder may scale the
    // picture down to the preview size.
    virtual bool WantsFullSize() const { return false; }
    // The camera's picture size changed.
    virtual void PictureSizeChanged() {}
    // The motion test; true marks the frame for the motion mail.
    virtual bool MotionTest(const Picture&) { return false; }
    // Hands a frame marked for the mail to the mailer.
    virtual void MailHandOff(const Picture&) {}
    // Feeds the recording; false drops the frame.
    virtual bool Record(const Picture&, std::span<const uint8_t> /*jpeg*/) { return true; }
    // Serves a pending snapshot or capture.
    virtual void Snapshot(const Picture&) {}
};

}  // namespace pv::imagecontrol::frames
