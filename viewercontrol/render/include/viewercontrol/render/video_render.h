// The video renderer of an open control: the receive thread pushes complete
// video frames into its frame queue, and its decode thread takes them oldest
// first, decodes each MPEG-4 picture straight into the player's drawing
// buffer (or hands a JPEG picture to the player), keeps the on-screen date
// and time current, and drops whole groups of pictures when it falls behind.
// The first MPEG-4 picture that opens a sequence sets up the player window
// and the decoder.
//
// Every start makes a fresh decode session (frame pools, decoder, thread).
// A session whose thread does not end within the stop bound is let go and
// keeps what it uses, so a decode thread never touches freed memory. The
// renderer may be destroyed on any thread (also the receive thread, when a
// close gave up on it): the player hands its window work to the thread that
// owns the window.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "viewercontrol/render/picture_decoder.h"
#include "viewercontrol/sinks/frame_renderer.h"

namespace pv::viewercontrol {

// The on-screen text: the camera's name and the date and time of the picture
// shown.
struct OsdRecord {
    int16_t x = 0;
    int16_t y = 0;
    std::string text;        // as shown, at most 64 bytes
    std::size_t length = 0;  // of the text made at the start
    std::string cameraName;  // at most 16 characters
    uint16_t year = 0;
    uint8_t month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

// " 0000.00.00 00:00:00 name " at the start, then the picture's date and
// time in the same widths, cut to the start's length.
std::string OsdText(const OsdRecord& record);

class DecodeSession;
struct RenderShared;

class CVideoRender final : public FrameRenderer {
public:
    struct Options {
        // The decoder of each start; the suite's MPEG-4 codec with the
        // viewer's post-filter by default.
        std::function<std::unique_ptr<PictureDecoder>()> makeDecoder;
        // How long a stop waits for the decode thread.
        std::chrono::milliseconds stopBound{5000};
    };

    // A renderer whose player window belongs to the control window `owner`.
    // Call on the thread that owns that window.
    explicit CVideoRender(window::Handle owner);
    CVideoRender(window::Handle owner, Options options);
    ~CVideoRender() override;
    CVideoRender(const CVideoRender&) = delete;
    CVideoRender& operator=(const CVideoRender&) = delete;

    // FrameRenderer
    void Start() override;
    void Uninitialize() override;
    bool Initialised() const override;
    bool Push(const StreamFrameHeader& header, std::shared_ptr<const VideoBody> body) override;
    void DropGroups(std::size_t keep) override;
    void ReleaseInUse() override;
    void StartOsd(std::string_view cameraName, int x, int y) override;
    void RemoveOsd() override;
    void SetMotionPercentage(uint8_t value, const std::array<uint8_t, 3>& values) override;
    void SetDisplayOn(int16_t on) override;
    void SetHostWindow(window::Handle host) override;
    window::Handle OwnPlayerWindow() const override;
    void ApplyHostWindow(window::Handle host, int16_t width, int16_t height) override;
    CaptureView Capture(int flag) override;
    CaptureView CaptureInto(int flag, std::span<uint8_t> buffer) override;
    CaptureView LastCapture() const override;
    player::Player* player() override;

    // The capture buffer's size.
    static constexpr std::size_t kCaptureBufferSize = 921700;

    // For tests: the frames queued, the frames the decode thread took and
    // let go, and the pictures shown.
    std::size_t queuedFrames() const;
    std::size_t queuedGroups() const;
    uint64_t framesHandled() const;
    uint64_t picturesShown() const;

private:
    // Asks the decode thread to end and waits within the bound; true when it
    // ended (and was joined).
    bool StopDecoder();

    const Options options_;
    const std::shared_ptr<RenderShared> shared_;

    mutable std::mutex sessionMutex_;
    std::shared_ptr<DecodeSession> session_;
    std::thread decodeThread_;

    // User-interface thread only.
    std::vector<uint8_t> captureBuffer_;
    CaptureView lastCapture_;
};

}  // namespace pv::viewercontrol
