// What the control and its receive thread need of the renderer that shows
// the camera's pictures. One renderer belongs to each open control; the
// receive thread pushes frames and restarts it at reconnects, the
// user-interface thread hands it the host window and the display switch.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "platform/window/window.h"
#include "viewercontrol/protocol/stream_packet.h"
#include "viewercontrol/protocol/video_body.h"

namespace pv::player {
class Player;
}

namespace pv::viewercontrol {

class FrameRenderer {
public:
    virtual ~FrameRenderer() = default;

    // A fresh start: nothing queued, not initialised.
    virtual void Start() = 0;
    // Stops decoding and forgets everything queued; Start may follow.
    virtual void Uninitialize() = 0;
    // True once a first picture set the renderer up; the control frame is
    // acted on only then.
    virtual bool Initialised() const = 0;

    // Queues a complete video frame; false when the renderer has no room.
    // An accepted body stays marked in use until ReleaseInUse.
    virtual bool Push(const StreamFrameHeader& header, std::shared_ptr<const VideoBody> body) = 0;
    // Drops the oldest groups of pictures until at most `keep` are queued.
    virtual void DropGroups(std::size_t keep) = 0;
    virtual void ReleaseInUse() = 0;

    // The on-screen text with the camera's name, and its removal.
    virtual void StartOsd(std::string_view cameraName, int x, int y) = 0;
    virtual void RemoveOsd() = 0;
    // The per-frame motion values of a video header.
    virtual void SetMotionPercentage(uint8_t value, const std::array<uint8_t, 3>& values) = 0;

    // User-interface thread.
    virtual void SetDisplayOn(int16_t on) = 0;
    virtual void SetHostWindow(window::Handle host) = 0;
    // The player window made inside the control itself (0 when a host
    // window was given or none exists yet).
    virtual window::Handle OwnPlayerWindow() const = 0;
    // The player window takes the host window and size.
    virtual void ApplyHostWindow(window::Handle host, int16_t width, int16_t height) = 0;

    // What a capture left in the renderer's capture buffer: the picture shown
    // at the time, 3 bytes per pixel, rows of width x 3 bytes, bottom line
    // first; size 0 when there was none or it did not fit.
    struct CaptureView {
        std::span<const uint8_t> pixels;
        int32_t size = 0;
        int32_t width = 0;
        int32_t height = 0;
    };
    // User-interface thread: captures the picture shown now (flag 3 for the
    // motion check, 0 for CaptureEx); nothing without a player.
    virtual CaptureView Capture(int /*flag*/) { return {}; }
    // Capture into the caller's `buffer` (the view's pixels are in it); a
    // picture larger than the buffer gives its width and height and size 0.
    // The last capture's pixels then view that buffer. The default copies a
    // Capture; a renderer with a player captures directly.
    virtual CaptureView CaptureInto(int flag, std::span<uint8_t> buffer) {
        const CaptureView taken = Capture(flag);
        CaptureView into{{}, 0, taken.width, taken.height};
        if (taken.size > 0 && taken.pixels.size() <= buffer.size()) {
            std::copy(taken.pixels.begin(), taken.pixels.end(), buffer.begin());
            into.pixels = buffer.first(taken.pixels.size());
            into.size = taken.size;
        }
        return into;
    }
    // The last capture's values; zero before the first.
    virtual CaptureView LastCapture() const { return {}; }
    // The player that the control's pass-through members reach; null for a
    // renderer without one.
    virtual player::Player* player() { return nullptr; }
};

}  // namespace pv::viewercontrol
