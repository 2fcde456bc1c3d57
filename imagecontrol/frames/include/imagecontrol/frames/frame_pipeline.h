// The per-frame path of an image control: every fetcher places a complete
// JPEG picture in the frame buffer and hands it over with its place and
// length, on the acquisition thread. In one pass the picture is offered to
// the shared frame buffer, checked and decoded, its size tracked, rotated,
// handed to motion detection, drawn into the control's window or the host's
// drawing target, handed to the mail, the recording and the snapshot.
//
// Every buffer is set up once per control: the frame buffer and the shared
// frame buffer at construction, the decoded and rotated pictures at the first
// frame. No frame allocates a picture.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "imagecontrol/frames/frame_stages.h"
#include "imagecontrol/frames/picture_state.h"
#include "imagecontrol/frames/shared_frame_buffer.h"
#include "platform/imagekit/jpeg_decoder.h"

namespace pv::imagecontrol::frames {

inline constexpr std::size_t kFrameBufferSize = 300000;
// The decoded picture's capacity: 1,228,800 bytes of a 24-bit picture, that
// is 409,600 pixels; larger pictures are dropped before decoding.
inline constexpr std::size_t kDecodedPictureBytes = 1228800;
inline constexpr std::size_t kDecodedPixels = kDecodedPictureBytes / 3;

// Why the last frame was dropped (kNone when it went through).
enum class DropReason {
    kNone,
    kBadPlace,     // start and length do not lie inside the frame buffer
    kNoHeader,     // the JPEG header cannot be read
    kNoStart,      // no FF D8 at the start
    kTailError1,   // next-to-last byte not FF
    kTailError2,   // last byte not D9
    kTooLarge,     // the decoded picture would not fit
    kDecodeError,  // the decoder failed or warned (truncated, corrupt)
    kRecording,    // the recording stage dropped it
};

// What the pipeline tells its owner.
struct PipelineEvents {
    // The camera's picture size changed (ImageWidth and ImageHeight hold it).
    std::function<void()> sizeChanged;
    // Names the camera in diagnostics.
    std::function<std::string()> cameraName;
};

class FramePipeline {
public:
    FramePipeline(std::shared_ptr<PictureState> picture, PipelineEvents events = {});
    ~FramePipeline();
    FramePipeline(const FramePipeline&) = delete;
    FramePipeline& operator=(const FramePipeline&) = delete;

    // The fetchers' receive buffer.
    std::span<uint8_t> frameBuffer() { return {frame_.get(), kFrameBufferSize}; }
    SharedFrameBuffer& sharedBuffer() { return *shared_; }
    PictureState& picture() { return *picture_; }

    // Adds a stage behind those there (not while a frame is processed).
    void AddStage(std::shared_ptr<FrameStages> stage);

    // Runs the picture of `length` bytes at `start` in the frame buffer
    // through the pipeline: -1 when it went through, 0 when it was dropped.
    int32_t Process(std::size_t start, int32_t length);

    // Frames dropped since the control was made, and why the last one was.
    uint64_t droppedFrames() const { return dropped_.load(); }
    DropReason lastDropReason() const { return lastDrop_.load(); }
    uint64_t drawnFrames() const { return drawn_.load(); }

private:
    int32_t Drop(DropReason reason);
    bool EnsurePictures();
    Picture Rotate(const Picture& working, int angle);
    void Draw(const Picture& current);
    bool WantsFullSize() const;
    std::string CameraName() const;

    std::shared_ptr<PictureState> picture_;
    PipelineEvents events_;
    std::unique_ptr<uint8_t[]> frame_;
    std::unique_ptr<SharedFrameBuffer> shared_;
    imagekit::JpegDecoder decoder_;
    std::unique_ptr<uint32_t[]> decoded_;
    std::unique_ptr<uint32_t[]> rotated_;
    std::vector<std::shared_ptr<FrameStages>> stages_;
    std::atomic<uint64_t> dropped_{0};
    std::atomic<uint64_t> drawn_{0};
    std::atomic<DropReason> lastDrop_{DropReason::kNone};
};

}  // namespace pv::imagecontrol::frames
