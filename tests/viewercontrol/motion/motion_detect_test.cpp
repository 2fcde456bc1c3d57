// Motion detection over synthetic pictures: the sampling by picture width,
// the first row, the limits, the rectangles, and pictures whose size is not
// a multiple of the cell (buffers exactly as large as the picture, so a read
// beyond one is caught).
#include "viewercontrol/motion/motion_detect.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pv::viewercontrol {
namespace {

struct Change {
    int row, column;  // buffer row (from the bottom) and column of the first pixel
    int rows, columns;
    int count;  // pixels changed, row by row inside the block
    int by;     // added to the pixel's green byte
};

struct MotionCase {
    const char* name;
    int width, height, sensitivity;
    std::vector<MotionRect> rectangles;
    std::vector<Change> changes;
    bool motion;
};

std::vector<uint8_t> Grey(int width, int height) {
    return std::vector<uint8_t>(static_cast<std::size_t>(width) * height * 3, 100);
}

void Apply(std::vector<uint8_t>& picture, int width, const Change& c) {
    int done = 0;
    for (int y = c.row; y < c.row + c.rows && done < c.count; ++y) {
        for (int x = c.column; x < c.column + c.columns && done < c.count; ++x, ++done) {
            picture[(static_cast<std::size_t>(y) * width + x) * 3 + 1] =
                static_cast<uint8_t>(100 + c.by);
        }
    }
}

TEST(MotionDetect, SamplingByWidthRowsAndLimits) {
    const std::vector<MotionCase> cases = {
        {"640: 33 of an 8x8 square", 640, 480, 5, {}, {{48, 0, 8, 8, 33, 70}}, true},
        {"640: 32 of an 8x8 square", 640, 480, 5, {}, {{48, 0, 8, 8, 32, 70}}, false},
        {"640: a change of exactly T", 640, 480, 5, {}, {{48, 0, 8, 8, 64, 69}}, false},
        {"640: below the first row", 640, 480, 5, {}, {{0, 0, 47, 640, 47 * 640, 90}}, false},
        {"640: between the squares", 640, 480, 5, {}, {{48, 8, 8, 8, 64, 90}}, false},
        {"640: the inner square", 640, 480, 5, {}, {{56, 8, 8, 8, 33, 90}}, true},
        {"320: 9 of a 4x4 square", 320, 240, 0, {}, {{24, 312, 4, 4, 9, 80}}, true},
        {"320: 8 of a 4x4 square", 320, 240, 0, {}, {{24, 312, 4, 4, 8, 80}}, false},
        {"320: row 23 is not examined", 320, 240, 0, {}, {{20, 0, 4, 320, 1280, 80}}, false},
        {"160: 3 of a 2x2 square", 160, 112, 0, {}, {{12, 4, 2, 2, 3, 80}}, true},
        {"160: 2 of a 2x2 square", 160, 112, 0, {}, {{12, 4, 2, 2, 2, 80}}, false},
        {"a sensitivity above 39: every square", 160, 112, 40, {}, {}, true},
        {"a negative sensitivity",
         160,
         112,
         -1000000000,
         {},
         {{12, 0, 100, 160, 16000, 155}},
         false},
        {"too large for the reference", 640, 481, 40, {}, {}, false},
        {"rectangle: the whole 320x240",
         320,
         240,
         0,
         {{0, 0, 320, 240}},
         {{24, 0, 4, 4, 9, 80}},
         true},
        {"rectangle: motion outside it",
         320,
         240,
         0,
         {{0, 0, 100, 100}},
         {{24, 0, 4, 4, 16, 80}},
         false},
        {"rectangle: motion inside it",
         320,
         240,
         0,
         {{0, 0, 100, 100}},
         {{144, 8, 4, 4, 9, 80}},
         true},
        {"rectangle: right edge excluded",
         320,
         240,
         0,
         {{0, 0, 96, 240}},
         {{24, 96, 4, 4, 16, 80}},
         false},
        {"rectangle: inverted", 320, 240, 40, {{100, 100, 50, 50}}, {}, false},
        {"rectangle: outside the picture", 320, 240, 40, {{400, 300, 500, 400}}, {}, false},
        {"rectangles: the second finds it",
         320,
         240,
         0,
         {{0, 0, 8, 8}, {0, 0, 320, 240}},
         {{104, 200, 4, 4, 9, 80}},
         true},
        {"rectangle: a picture larger than the reference",
         1280,
         720,
         40,
         {{0, 0, 1280, 720}},
         {},
         false},
    };
    for (const MotionCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> reference(kMotionReferenceBytes, 0);
        const std::vector<uint8_t> before = Grey(c.width, c.height);
        std::copy_n(before.begin(), std::min(before.size(), reference.size()), reference.begin());
        std::vector<uint8_t> current = before;
        for (const Change& change : c.changes) {
            Apply(current, c.width, change);
        }
        EXPECT_EQ(DetectMotion(current, reference, c.width, c.height, c.sensitivity, c.rectangles),
                  c.motion);
        const bool examined = current.size() <= kMotionReferenceBytes &&
                              (!c.rectangles.empty() || current.size() <= kMotionWholePictureBytes);
        // An examined picture becomes the reference; a refused one leaves it.
        if (examined) {
            EXPECT_TRUE(std::equal(current.begin(), current.end(), reference.begin()));
        } else {
            EXPECT_TRUE(std::equal(before.begin(), before.begin() + 1000, reference.begin()));
        }
    }
}

TEST(MotionDetect, PicturesWhoseSizeIsNotAMultipleOfTheCellAreClipped) {
    struct ClipCase {
        int width, height;
        Change change;    // in the last, cut square
        bool motion;      // examining the whole picture
        bool rectMotion;  // inside a rectangle over all of it (cells of 8)
    };
    const ClipCase cases[] = {
        // Cell 4, squares 2: the inner square of the last column starts at 170.
        {171, 115, {114, 170, 1, 1, 1, 80}, false, false},
        {170, 115, {12, 168, 2, 2, 3, 80}, true, false},
        // Cell 8, squares 4: the last band's inner squares start beyond row 242.
        {323, 243, {240, 320, 3, 3, 9, 80}, true, true},
        {323, 243, {240, 320, 3, 3, 8, 80}, false, false},
        // Cell 16, squares 8.
        {645, 477, {472, 640, 5, 5, 25, 80}, false, false},  // too large for both
        {639, 479, {52, 636, 4, 3, 9, 80}, true, true},
    };
    for (const ClipCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        std::vector<uint8_t> current = Grey(c.width, c.height);
        std::vector<uint8_t> reference = current;
        reference.resize(kMotionReferenceBytes);
        Apply(current, c.width, c.change);
        // The current buffer is exactly the picture: reading past it fails
        // under the address sanitizer.
        const std::vector<uint8_t> exact(current.begin(), current.end());
        const bool wholeFits = exact.size() <= kMotionWholePictureBytes;
        EXPECT_EQ(DetectMotion(exact, reference, c.width, c.height, 0, {}), c.motion && wholeFits);
        const MotionRect everything{0, 0, c.width, c.height};
        std::vector<uint8_t> reference2 = Grey(c.width, c.height);
        reference2.resize(kMotionReferenceBytes);
        EXPECT_EQ(DetectMotion(exact, reference2, c.width, c.height, 0, std::span(&everything, 1)),
                  c.rectMotion)
            << "rectangle mode";
    }
}

TEST(MotionDetect, EachCheckComparesWithThePreviousPicture) {
    std::vector<uint8_t> reference(kMotionReferenceBytes, 0);
    const std::vector<uint8_t> grey = Grey(320, 240);
    EXPECT_TRUE(DetectMotion(grey, reference, 320, 240, 0, {}));  // against black
    EXPECT_FALSE(DetectMotion(grey, reference, 320, 240, 0, {}));
    // A short current buffer is never read.
    const std::vector<uint8_t> shortBuffer(320 * 240 * 3 - 1, 0);
    EXPECT_FALSE(DetectMotion(shortBuffer, reference, 320, 240, 0, {}));
    EXPECT_FALSE(DetectMotion(grey, reference, 0, 240, 0, {}));
}

TEST(MotionDetect, TheDetectorKeepsItsReferenceByTradingBuffers) {
    // A sequence of pictures through the detector and through DetectMotion
    // with a buffer of its own: the same answers and the same reference.
    struct Step {
        int width, height, sensitivity;
        Change change;
        bool motion;
    };
    const Step steps[] = {
        {320, 240, 0, {24, 0, 4, 4, 0, 0}, true},    // against black
        {320, 240, 0, {24, 0, 4, 4, 0, 0}, false},   // the same picture
        {320, 240, 0, {24, 0, 4, 4, 9, 80}, true},   // moved
        {320, 240, 0, {24, 0, 4, 4, 9, 80}, false},  // compared with the moved one
        {640, 481, 40, {48, 0, 8, 8, 0, 0}, false},  // refused: the reference stays
        {320, 240, 0, {24, 0, 4, 4, 9, 80}, false},  // still that reference
        {640, 480, 5, {48, 0, 8, 8, 33, 70}, true},  // another size against it
    };
    MotionDetector detector;
    std::vector<uint8_t> ownReference(kMotionReferenceBytes, 0);
    for (const Step& step : steps) {
        SCOPED_TRACE(std::to_string(step.width) + "x" + std::to_string(step.height));
        std::vector<uint8_t> picture = Grey(step.width, step.height);
        Apply(picture, step.width, step.change);
        const std::vector<uint8_t> before(detector.reference().begin(), detector.reference().end());
        const uint8_t* buffer = detector.picture().data();
        // A picture larger than the buffer is captured only in part.
        std::copy_n(picture.begin(), std::min(picture.size(), detector.picture().size()),
                    detector.picture().begin());
        EXPECT_EQ(detector.Detect(step.width, step.height, step.sensitivity, {}), step.motion);
        EXPECT_EQ(
            DetectMotion(picture, ownReference, step.width, step.height, step.sensitivity, {}),
            step.motion);
        const bool examined = picture.size() <= kMotionWholePictureBytes;
        if (examined) {
            // The picture's own buffer is now the reference, not a copy.
            EXPECT_EQ(detector.reference().data(), buffer);
            EXPECT_TRUE(std::equal(picture.begin(), picture.end(), detector.reference().begin()));
        } else {
            EXPECT_TRUE(std::equal(before.begin(), before.end(), detector.reference().begin()));
        }
        EXPECT_EQ(detector.picture().size(), kMotionReferenceBytes);
        EXPECT_EQ(detector.reference().size(), kMotionReferenceBytes);
    }
}

}  // namespace
}  // namespace pv::viewercontrol
