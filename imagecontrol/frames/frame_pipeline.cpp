/*
 * Runs one complete JPEG from the frame buffer through checks, decoding, rotation, the added
 * stages and drawing, in a fixed order that Process drives. Early exits go through Drop, which
 * records the reason and counts the frame. The decoded and rotated pictures are reused for the
 * next frame without a lock, so frames must be processed one at a time and a stage that needs the
 * pixels later must copy them. Settings come from the atomic picture state and may change between
 * two reads within a frame.
 */
#include "imagecontrol/frames/frame_pipeline.h"

#include <cstring>
#include <string>

#include "platform/window/window.h"
#include "pv/base/debug_log.h"

namespace pv::imagecontrol::frames {

namespace {

constexpr int32_t kFrameCountLimit = 5000;

// Rows are rounded up to whole 32-bit words: 321 pixels of 24 bits are 7704 bits, which makes 241
// words or 964 bytes. The casts come before the product so that it is not formed in int.
std::size_t DibRowBytes(int width, int bitCount) {
    return ((static_cast<std::size_t>(width) * static_cast<std::size_t>(bitCount) + 31) / 32) * 4;
}

void DebugLine(const std::string& text) {
    base::DebugLine("Pictavox", text);
}

}  // namespace

// The picture state must not be null, because Process and Draw dereference it untested. Empty
// event functions are allowed; they are tested before each call.
FramePipeline::FramePipeline(std::shared_ptr<PictureState> picture, PipelineEvents events)
    : picture_(std::move(picture)),
      events_(std::move(events)),
      frame_(std::make_unique<uint8_t[]>(kFrameBufferSize)),
      shared_(std::make_unique<SharedFrameBuffer>()) {}

FramePipeline::~FramePipeline() = default;

// A null stage is ignored, which lets the loops over the stages call each entry without a test.
void FramePipeline::AddStage(std::shared_ptr<FrameStages> stage) {
    if (stage) {
        stages_.push_back(std::move(stage));
    }
}

bool FramePipeline::WantsFullSize() const {
    for (const auto& stage : stages_) {
        if (stage->WantsFullSize()) {
            return true;
        }
    }
    return false;
}

std::string FramePipeline::CameraName() const {
    return events_.cameraName ? events_.cameraName() : std::string();
}

// Returns 0, the result of Process for a dropped frame, so that a check can record and leave in
// one statement.
int32_t FramePipeline::Drop(DropReason reason) {
    lastDrop_ = reason;
    dropped_.fetch_add(1);
    return 0;
}

// A failed allocation is reported instead of thrown. A buffer that was obtained is kept, and the
// next frame tries again for the one still missing.
bool FramePipeline::EnsurePictures() {
    if (!decoded_) {
        decoded_.reset(new (std::nothrow) uint32_t[kDecodedPixels]);
    }
    if (!rotated_) {
        rotated_.reset(new (std::nothrow) uint32_t[kDecodedPixels]);
    }
    return decoded_ && rotated_;
}

// Turns into the second buffer, since source and target places differ. The result is packed, its
// stride equal to its width, and has as many pixels as the input, so it fits wherever the decoded
// picture did. Other angles hand back the input itself.
Picture FramePipeline::Rotate(const Picture& in, int angle) {
    const int w = in.width;
    const int h = in.height;
    uint32_t* out = rotated_.get();
    switch (angle) {
        case 90: {
            // A quarter turn counter-clockwise: the top-left corner becomes
            // the bottom-left one.
            for (int y = 0; y < h; ++y) {
                const uint32_t* src = in.pixels + static_cast<std::size_t>(y) * in.stride;
                for (int x = 0; x < w; ++x) {
                    // With w = 4 and h = 3 the output has four rows of three; source pixel (0,0)
                    // lands at 3 * 3 + 0 = 9, the start of the last row.
                    out[static_cast<std::size_t>(w - 1 - x) * h + y] = src[x];
                }
            }
            return {out, h, w, h};
        }
        case 270: {
            // A quarter turn clockwise.
            for (int y = 0; y < h; ++y) {
                const uint32_t* src = in.pixels + static_cast<std::size_t>(y) * in.stride;
                for (int x = 0; x < w; ++x) {
                    // With w = 4 and h = 3 source pixel (0,0) lands at 0 * 3 + 2 = 2, the end of
                    // the first row.
                    out[static_cast<std::size_t>(x) * h + (h - 1 - y)] = src[x];
                }
            }
            return {out, h, w, h};
        }
        case 180: {
            for (int y = 0; y < h; ++y) {
                const uint32_t* src = in.pixels + static_cast<std::size_t>(y) * in.stride;
                uint32_t* dst = out + static_cast<std::size_t>(h - 1 - y) * w;
                for (int x = 0; x < w; ++x) {
                    dst[w - 1 - x] = src[x];
                }
            }
            return {out, w, h, w};
        }
        default:
            return in;
    }
}

void FramePipeline::Draw(const Picture& current) {
    const PictureState& s = *picture_;
    const int width = s.PreviewWidth.load();
    const int height = s.PreviewHeight.load();
    if (width <= 0 || height <= 0) {
        return;  // no preview picture to draw into
    }
    const window::ImageView view{current.pixels, current.width, current.height, current.stride};
    bool drawn = false;
    if (s.OtherDC.load() != 0) {
        // The host's target: its top-left corner at the placement less the
        // scroll offsets; the target clips what lies outside.
        const int left = s.PreviewTargetLeft.load() - s.PreviewLeft.load();
        const int top = s.PreviewTargetTop.load() - s.PreviewTop.load();
        const window::Rect dest{left, top, left + width, top + height};
        // The host's drawing context of its window; the window itself when
        // the context is not a usable target (the screen, or gone).
        drawn = window::DrawFrame(s.PreviewDC.load(), view, dest) ||
                window::DrawFrame(s.PreviewhWnd.load(), view, dest);
    } else {
        drawn = window::DrawFrame(s.Window.load(), view, window::Rect{0, 0, width, height});
    }
    // Only a successful draw is counted; a failed one does not drop the frame, and the later
    // stages still run.
    if (drawn) {
        drawn_.fetch_add(1);
    }
}

int32_t FramePipeline::Process(std::size_t start, int32_t length) {
    PictureState& s = *picture_;
    // 1. Frames seen, up to the limit.
    if (s.FrameCount.load() < kFrameCountLimit) {
        s.FrameCount.fetch_add(1);
    }
    // 2. Where the picture lies.
    if (length <= 0 || start >= kFrameBufferSize ||
        static_cast<std::size_t>(length) > kFrameBufferSize - start) {
        // The start is tested before the subtraction, so the room left cannot wrap below zero: a
        // start of 299,000 leaves 1,000 bytes.
        return Drop(DropReason::kBadPlace);
    }
    const std::span<const uint8_t> jpeg(frame_.get() + start, static_cast<std::size_t>(length));

    // 3. The shared frame buffer.
    if (s.EnableServer.load() != 0) {
        // This comes before the checks below, so the reader of the shared buffer may be offered a
        // picture that is dropped afterwards.
        OfferToSharedBuffer(*shared_, jpeg, s.SharedFrameSequence);
    }

    // 4. The header.
    imagekit::JpegInfo info;
    if (!decoder_.ReadInfo(jpeg, info)) {
        return Drop(DropReason::kNoHeader);
    }
    // 5. Start and end markers.
    if (jpeg.size() < 4) {
        // With at least four bytes the start and end markers cannot overlap, and the indexes from
        // the end stay inside the picture.
        return Drop(DropReason::kNoStart);
    }
    // A JPEG ends with FF D9. The tail is tested before the start, so a picture damaged at both
    // ends is reported by its tail.
    if (jpeg[jpeg.size() - 2] != 0xFF) {
        DebugLine(CameraName() + " : Image length error1(tail) !!");
        return Drop(DropReason::kTailError1);
    }
    if (jpeg[jpeg.size() - 1] != 0xD9) {
        DebugLine(CameraName() + " : Image length error2(tail) !!");
        return Drop(DropReason::kTailError2);
    }
    if (jpeg[0] != 0xFF || jpeg[1] != 0xD8) {
        return Drop(DropReason::kNoStart);
    }

    // 6. Decode: a picture larger than the decoded-picture buffer is dropped
    // before any pixel is written.
    if (info.width < 1 || info.height < 1 || info.bitCount < 1 ||
        static_cast<std::size_t>(info.width) * static_cast<std::size_t>(info.height) >
            kDecodedPixels ||
        DibRowBytes(info.width, info.bitCount) * static_cast<std::size_t>(info.height) >
            kDecodedPictureBytes) {
        // At 24 bits, 640x480 has 307,200 pixels and 921,600 bytes and passes; 800x600 has 480,000
        // pixels and is dropped. A size below 1 takes this exit as well.
        DebugLine(CameraName() + " : Image too large " + std::to_string(info.width) + "x" +
                  std::to_string(info.height));
        return Drop(DropReason::kTooLarge);
    }
    if (!EnsurePictures()) {
        // Missing memory for the pictures is reported under the same reason as a picture that does
        // not fit.
        return Drop(DropReason::kTooLarge);
    }
    // Scaled in the decoder when only the preview needs the pixels and it is
    // smaller than the picture (a quarter turn swaps the preview's sides).
    int scale = 8;
    // The angle is read once, so that the scale chosen here and the rotation below agree even when
    // the host changes it meanwhile.
    const int angle = s.RotateAngle.load();
    // In the other cases the scale stays at 8 eighths, the full size.
    if (s.DrawImage.load() != 0 && !WantsFullSize()) {
        const bool quarter = angle == 90 || angle == 270;
        const int targetWidth = quarter ? s.PreviewHeight.load() : s.PreviewWidth.load();
        const int targetHeight = quarter ? s.PreviewWidth.load() : s.PreviewHeight.load();
        scale = imagekit::JpegDecoder::ScaleFor(info.width, info.height, targetWidth, targetHeight);
    }
    // The scale counts eighths and the row is rounded up: 641 pixels at scale 4 give 2571 / 8 =
    // 321.
    const int stride = (info.width * scale + 7) / 8;
    const imagekit::DecodeResult decoded =
        decoder_.Decode(jpeg, scale, std::span<uint32_t>(decoded_.get(), kDecodedPixels), stride);
    if (decoded.status != imagekit::DecodeStatus::Ok) {
        DebugLine("error msg_code = " + std::to_string(decoded.messageCode) +
                  " , num_warnings = " + std::to_string(decoded.warnings));
        return Drop(decoded.status == imagekit::DecodeStatus::TooLarge ? DropReason::kTooLarge
                                                                       : DropReason::kDecodeError);
    }

    // 7. Size tracking, by the camera's picture size.
    if (info.width != s.ImageWidth.load() || info.height != s.ImageHeight.load()) {
        // The header's size is compared, not the decoded one, so a change of the preview scale
        // does not count as a new size. The state is stored before anyone is told, and the stages
        // hear of the change before they get the first picture of that size.
        s.ImageWidth = info.width;
        s.ImageHeight = info.height;
        if (events_.sizeChanged) {
            events_.sizeChanged();
        }
        for (const auto& stage : stages_) {
            stage->PictureSizeChanged();
        }
    }

    // 9, 10. The working picture, rotated when asked.
    const Picture working{decoded_.get(), decoded.width, decoded.height, stride};
    const Picture current = angle != 0 ? Rotate(working, angle) : working;

    // 11. Motion test.
    bool mail = false;
    for (const auto& stage : stages_) {
        // The call stands left of the "or", so every stage gets its test even after one has marked
        // the frame.
        mail = stage->MotionTest(current) || mail;
    }
    // 12. Drawing.
    if (s.DrawImage.load() != 0) {
        Draw(current);
    }
    // 13. Motion mail.
    if (mail) {
        // All stages get the hand-off, including those whose own test was false.
        for (const auto& stage : stages_) {
            stage->MailHandOff(current);
        }
    }
    // 14. Recording.
    bool recorded = true;
    for (const auto& stage : stages_) {
        // As with the motion test, the call comes first so that one refusal does not keep the
        // frame from the remaining stages.
        recorded = stage->Record(current, jpeg) && recorded;
    }
    if (!recorded) {
        // By now the frame may have been drawn and mailed; dropping it here skips the snapshot and
        // changes the result.
        return Drop(DropReason::kRecording);
    }
    // 15. Snapshot.
    for (const auto& stage : stages_) {
        stage->Snapshot(current);
    }
    lastDrop_ = DropReason::kNone;
    return -1;
}

}  // namespace pv::imagecontrol::frames
