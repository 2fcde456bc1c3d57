/*
 * Tells whether a picture differs enough from the last one tested, and turns that into flags for
 * an event, a beep and mail. Run gates the test by mode and time, then Detect compares square by
 * square, over the whole picture or inside the configured blocks, and stops at the first square
 * with enough changed pixels. The reference copy and the event hold carry over from run to run,
 * and Run takes no lock on them.
 */
#include "imagecontrol/media/motion_detector.h"

#include <algorithm>
#include <cstdlib>

namespace pv::imagecontrol::media {

namespace {

// Tests closer together than this are skipped.
constexpr uint32_t kTestIntervalMs = 200;
// The motion event is held this many whole seconds after it was posted.
constexpr int64_t kEventHoldSeconds = 5;
// The grid tests pictures of up to 640 x 480 pixels (3 bytes a pixel).
constexpr int64_t kGridLimitBytes = 921600;

// A square needs more than half its pixels changed: 33 of 64, 9 of 16, or 3 of 4 for small
// pictures.
struct GridShape {
    int step;    // cell size
    int square;  // side of the tested squares
    int limit;   // changed pixels above which a square is motion
};

GridShape GridFor(int width) {
    if (width >= 640) {
        return {16, 8, 32};
    }
    if (width >= 320) {
        return {8, 4, 8};
    }
    return {4, 2, 2};
}

constexpr GridShape kBlockShape{8, 4, 8};

// One colour channel over the threshold is enough; the top byte is ignored.
bool Changed(uint32_t a, uint32_t b, int64_t threshold) {
    for (int shift = 0; shift < 24; shift += 8) {
        const int64_t diff =
            std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF));
        if (diff > threshold) {
            return true;
        }
    }
    return false;
}

}  // namespace

MotionOutcome MotionDetector::Run(const MotionSettings& settings, const frames::Picture& picture,
                                  std::atomic<uint32_t>& lastFrameTick) {
    MotionOutcome out;
    if (settings.mode <= 0) {
        // Dropping the reference makes the first test after switching on take a fresh one, instead
        // of finding motion against an old scene.
        referenceValid_ = false;
        return out;
    }
    const uint32_t now = clock_.TickMs();
    // Unsigned subtraction stays right when the tick wraps; a gap of exactly 200 ms is still
    // skipped.
    if (now - lastFrameTick.load() <= kTestIntervalMs) {
        return out;
    }
    lastFrameTick = now;
    out.tested = true;
    if (!referenceValid_) {
        TakeReference(picture);
        referenceValid_ = true;
        hold_ = false;
        return out;
    }
    out.motion = Detect(picture, settings.sensitivity, settings.blockCount, settings.blocks);
    if (!out.motion) {
        return out;
    }
    const int64_t time = clock_.Now();
    if (hold_) {
        // With an event posted at second 100, motion up to second 105 posts nothing. Motion at 106
        // only lifts the hold, and the next test with motion posts again. The beep and mail flags
        // do not depend on the hold.
        if (time - eventTime_ > kEventHoldSeconds) {
            hold_ = false;
        }
    } else {
        out.postEvent = true;
        eventTime_ = time;
        hold_ = true;
    }
    out.beep = (settings.mode & kMotionBeep) != 0;
    out.markMail = (settings.mode & kMotionMail) != 0;
    out.clearMailTime = !out.markMail;
    return out;
}

bool MotionDetector::Detect(const frames::Picture& picture, int32_t sensitivity, int32_t blockCount,
                            const std::array<MotionBlock, kMotionBlockSlots>& blocks) {
    if (picture.pixels == nullptr || picture.width <= 0 || picture.height <= 0) {
        return false;
    }
    // Sensitivity 30 gives 19, so a channel must differ by at least 20. From 40 up the threshold
    // is negative and even equal pixels count as changed.
    const int64_t threshold = 79 - 2 * static_cast<int64_t>(sensitivity);
    bool motion = false;
    if (blockCount > 0) {
        motion = BlockDetect(picture, threshold, std::min(blockCount, kMotionBlockSlots), blocks);
    } else {
        // Exactly 640 x 480 still passes; a larger picture leaves here with the old reference
        // kept.
        if (static_cast<int64_t>(picture.width) * picture.height * 3 > kGridLimitBytes) {
            return false;
        }
        motion = GridDetect(picture, threshold);
    }
    // Must follow the comparison, or the picture would be compared with itself.
    TakeReference(picture);
    return motion;
}

int MotionDetector::CountSquare(const frames::Picture& picture, int64_t x, int64_t y, int n,
                                int64_t threshold) const {
    // Pixels outside the picture or the reference count as unchanged.
    const int64_t right = std::min<int64_t>({x + n, picture.width, referenceWidth_});
    // Clipping to both sizes keeps the reads in bounds when the picture size changed since the
    // reference was taken. Rows then pair up from the bottom edge.
    const int64_t top = std::min<int64_t>({y + n, picture.height, referenceHeight_});
    int count = 0;
    for (int64_t row = std::max<int64_t>(y, 0); row < top; ++row) {
        // Rows are counted from the bottom up, the pictures are stored top
        // row first.
        const uint32_t* current =
            picture.pixels + static_cast<std::size_t>(picture.height - 1 - row) * picture.stride;
        const uint32_t* reference =
            reference_.data() +
            static_cast<std::size_t>(referenceHeight_ - 1 - row) * referenceWidth_;
        for (int64_t col = std::max<int64_t>(x, 0); col < right; ++col) {
            count += Changed(current[col], reference[col], threshold) ? 1 : 0;
        }
    }
    return count;
}

bool MotionDetector::GridDetect(const frames::Picture& picture, int64_t threshold) const {
    const GridShape g = GridFor(picture.width);
    for (int64_t y = 0; y < picture.height; y += g.step) {
        // Each cell's first quarter, then its diagonally opposite one.
        for (int64_t x = 0; x < picture.width; x += g.step) {
            if (CountSquare(picture, x, y, g.square, threshold) > g.limit) {
                return true;
            }
        }
        for (int64_t x = 0; x < picture.width; x += g.step) {
            if (CountSquare(picture, x + g.square, y + g.square, g.square, threshold) > g.limit) {
                return true;
            }
        }
    }
    return false;
}

bool MotionDetector::BlockDetect(const frames::Picture& picture, int64_t threshold,
                                 int32_t blockCount,
                                 const std::array<MotionBlock, kMotionBlockSlots>& blocks) const {
    const GridShape g = kBlockShape;
    for (int32_t i = 0; i < blockCount; ++i) {
        const MotionBlock& b = blocks[static_cast<std::size_t>(i)];
        // Displayed rows to rows counted from the bottom up.
        const int64_t lower = static_cast<int64_t>(picture.height) - 1 - b.bottom;
        // At height 480 a block with top 100 and bottom 200 gives lower 279 and upper 379, so
        // cells starting at rows 280 to 376 are tested.
        const int64_t upper = static_cast<int64_t>(picture.height) - 1 - b.top;
        for (int64_t y = 0; y < picture.height; y += g.step) {
            if (y < lower || y >= upper) {
                continue;
            }
            for (int64_t x = 0; x < picture.width; x += g.step) {
                // Only a cell's origin is checked against the block, so its squares may reach past
                // the block's right or upper edge.
                if (x >= b.left && x < b.right &&
                    CountSquare(picture, x, y, g.square, threshold) > g.limit) {
                    return true;
                }
            }
            for (int64_t x = 0; x < picture.width; x += g.step) {
                if (x >= b.left && x < b.right &&
                    CountSquare(picture, x + g.square, y + g.square, g.square, threshold) >
                        g.limit) {
                    return true;
                }
            }
        }
    }
    return false;
}

void MotionDetector::TakeReference(const frames::Picture& picture) {
    referenceWidth_ = std::max(picture.width, 0);
    referenceHeight_ = std::max(picture.height, 0);
    // Rows are packed without the source's stride, which is why CountSquare steps the reference by
    // its width.
    reference_.resize(static_cast<std::size_t>(referenceWidth_) * referenceHeight_);
    for (int row = 0; row < referenceHeight_; ++row) {
        const uint32_t* from = picture.pixels + static_cast<std::size_t>(row) * picture.stride;
        std::copy(from, from + referenceWidth_,
                  reference_.begin() + static_cast<std::ptrdiff_t>(row) * referenceWidth_);
    }
}

}  // namespace pv::imagecontrol::media
