// Motion detection of one image control: each tested picture is compared
// with the previous tested one (the reference), at most once every 200 ms,
// over a grid covering the whole picture or inside the host's rectangles.
// The detector decides; the control acts on its outcome (the motion event,
// the beep, the mail mark).
//
// Pictures are read in their real layout (32-bit pixels, rows `stride`
// apart), whatever the camera sent (grey pictures arrive as 32-bit pixels
// too), and only pixels inside the picture are ever read: squares and
// rectangles reaching past an edge are cut at it, the part outside counts
// as unchanged.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

#include "imagecontrol/frames/frame_stages.h"
#include "imagecontrol/media/media_clock.h"

namespace pv::imagecontrol::media {

// A host rectangle: pixel coordinates of the displayed picture, top row 0.
struct MotionBlock {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};

inline constexpr int kMotionBlockSlots = 16;

// The host's settings as read for one frame.
struct MotionSettings {
    int32_t mode = 0;  // action bits; 0 or less: off
    int32_t sensitivity = 5;
    int32_t blockCount = 0;  // rectangles in use; 0: the whole picture
    std::array<MotionBlock, kMotionBlockSlots> blocks{};
};

// Bits of the mode the control acts on itself.
inline constexpr int32_t kMotionBeep = 1;
inline constexpr int32_t kMotionMail = 4;

// What the control does after a frame's test.
struct MotionOutcome {
    bool tested = false;         // the picture was compared (or taken as reference)
    bool motion = false;         // the test found motion
    bool postEvent = false;      // post the motion event (6)
    bool beep = false;           // sound the beep
    bool markMail = false;       // hand this frame to the motion mail
    bool clearMailTime = false;  // set the last mail time to 0
};

class MotionDetector {
public:
    explicit MotionDetector(const Clock& clock) : clock_(clock) {}

    // The motion step of a frame. `lastFrameTick` is the control's tick of
    // the last test, which the fetchers also set after their first frame.
    MotionOutcome Run(const MotionSettings& settings, const frames::Picture& picture,
                      std::atomic<uint32_t>& lastFrameTick);

    // Compares `picture` with the reference: over the grid (blockCount 0)
    // or inside the first blockCount rectangles; true on motion. The
    // picture then becomes the reference, except when the grid refuses a
    // picture of more than 640 x 480 pixels (no motion, reference kept).
    bool Detect(const frames::Picture& picture, int32_t sensitivity, int32_t blockCount,
                const std::array<MotionBlock, kMotionBlockSlots>& blocks);

    bool referenceValid() const { return referenceValid_; }
    bool holding() const { return hold_; }

private:
    // Counts the changed pixels of the n x n square whose first pixel is
    // (x, y), y counted from the bottom row up.
    int CountSquare(const frames::Picture& picture, int64_t x, int64_t y, int n,
                    int64_t threshold) const;
    bool GridDetect(const frames::Picture& picture, int64_t threshold) const;
    bool BlockDetect(const frames::Picture& picture, int64_t threshold, int32_t blockCount,
                     const std::array<MotionBlock, kMotionBlockSlots>& blocks) const;
    void TakeReference(const frames::Picture& picture);

    const Clock& clock_;
    std::vector<uint32_t> reference_;
    int referenceWidth_ = 0;
    int referenceHeight_ = 0;
    bool referenceValid_ = false;
    bool hold_ = false;
    int64_t eventTime_ = 0;
};

}  // namespace pv::imagecontrol::media
