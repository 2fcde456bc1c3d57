// The hand-offs of the frame pipeline to motion detection, the motion mail,
// the recording and snapshots. Each stage is filled in by its own part of the
// control; until then the stages here do nothing.
#pragma once

#include <cstdint>
#include <span>

namespace pv::imagecontrol {
struct ServerState;
}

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

    // True when this frame must be decoded at the camera's full size (a
    // stage looks at the pixels); otherwise the decoder may scale the picture
    // down to the preview size. By default: while motion detection is on, a
    // snapshot is pending or a recording is requested (the recording keeps
    // the camera's picture size).
    virtual bool WantsFullSize(const ServerState& s) const;
    // The camera's picture size changed: an open recording file is closed at
    // once, without an event, so the next frame opens one of the new size.
    virtual void PictureSizeChanged(ServerState& s);
    // The motion test; true marks the frame for the motion mail.
    virtual bool MotionTest(ServerState&, const Picture&) { return false; }
    // Hands a frame marked for the mail to the mailer.
    virtual void MailHandOff(ServerState&, const Picture&) {}
    // Feeds the recording; false drops the frame.
    virtual bool Record(ServerState&, const Picture&, std::span<const uint8_t> /*jpeg*/) {
        return true;
    }
    // Serves a pending snapshot or capture.
    virtual void Snapshot(ServerState&, const Picture&) {}
};

}  // namespace pv::imagecontrol::frames
