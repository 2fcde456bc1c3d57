// Motion detection on synthetic picture pairs (the grid, the host's
// rectangles, thresholds, pictures of awkward sizes read in their real
// layout), grey camera pictures as the decoder delivers them, and the
// pacing, event hold, beep and mail mark with a clock moved by hand.
#include <gtest/gtest.h>

#include <QImage>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "imagecontrol/media/motion_detector.h"
#include "manual_clock.h"
#include "picture_kit.h"
#include "platform/imagekit/jpeg_decoder.h"

namespace pv::imagecontrol::media {
namespace {

using namespace std::chrono_literals;
using testing::ManualClock;

// A picture with rows exactly `width` pixels apart, so that any read past
// its end is caught by the address sanitizer.
struct TestPicture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;

    TestPicture(int w, int h, uint32_t colour = 0xFF404040)
        : width(w), height(h), pixels(static_cast<std::size_t>(w) * h, colour) {}
    frames::Picture view() const { return {pixels.data(), width, height, width}; }
    uint32_t& at(int x, int y) { return pixels[static_cast<std::size_t>(y) * width + x]; }
    // Paints displayed columns [x0, x1) and rows [y0, y1) (top row 0).
    TestPicture& Paint(int x0, int y0, int x1, int y1, uint32_t colour = 0xFFFFFFFF) {
        for (int y = std::max(y0, 0); y < std::min(y1, height); ++y) {
            for (int x = std::max(x0, 0); x < std::min(x1, width); ++x) {
                at(x, y) = colour;
            }
        }
        return *this;
    }
    TestPicture& AddToAll(int amount) {
        for (uint32_t& p : pixels) {
            uint32_t out = 0xFF000000;
            for (int shift = 0; shift < 24; shift += 8) {
                const int c = std::clamp(static_cast<int>((p >> shift) & 0xFF) + amount, 0, 255);
                out |= static_cast<uint32_t>(c) << shift;
            }
            p = out;
        }
        return *this;
    }
};

using Blocks = std::array<MotionBlock, kMotionBlockSlots>;

Blocks MakeBlocks(std::initializer_list<MotionBlock> list) {
    Blocks blocks{};
    std::size_t i = 0;
    for (const MotionBlock& b : list) {
        blocks[i++] = b;
    }
    return blocks;
}

struct PairCase {
    std::string name;
    int width, height;
    int32_t sensitivity;
    std::vector<MotionBlock> blocks;  // empty: the grid
    std::function<void(TestPicture&)> change;
    bool motion;
};

TEST(MotionDetectorTest, PicturePairs) {
    std::mt19937 random(7);
    const std::vector<PairCase> cases = {
        {"a whole cell changed",
         320,
         240,
         5,
         {},
         [](TestPicture& p) { p.Paint(0, 0, 16, 16); },
         true},
        {"brightness step above the threshold (69)",
         320,
         240,
         5,
         {},
         [](TestPicture& p) { p.AddToAll(70); },
         true},
        {"brightness step up to the threshold",
         320,
         240,
         5,
         {},
         [](TestPicture& p) { p.AddToAll(69); },
         false},
        {"noise only",
         320,
         240,
         5,
         {},
         [&](TestPicture& p) {
             for (uint32_t& px : p.pixels) {
                 px += (random() % 30) * 0x010101u;  // channels 0x40..0x5D
             }
         },
         false},
        // The first tested square of a 320-wide grid: displayed rows 236 to
        // 239, columns 0 to 3 (the grid counts rows from the bottom up).
        {"one square one pixel over the limit (9 of 16)",
         320,
         240,
         5,
         {},
         [](TestPicture& p) { p.Paint(0, 237, 3, 240); },
         true},
        {"one square at the limit (8 of 16)",
         320,
         240,
         5,
         {},
         [](TestPicture& p) { p.Paint(0, 238, 4, 240); },
         false},
        {"the untested quarters of a cell",
         320,
         240,
         5,
         {},
         [](TestPicture& p) { p.Paint(4, 236, 8, 240).Paint(0, 232, 4, 236); },
         false},
        {"motion at the right edge of a width no multiple of the cell",
         326,
         243,
         5,
         {},
         [](TestPicture& p) { p.Paint(318, 0, 326, 243); },
         true},
        {"motion at the top edge of a height no multiple of the cell",
         326,
         243,
         5,
         {},
         [](TestPicture& p) { p.Paint(0, 0, 326, 3); },
         true},
        {"sensitivity 40 makes every test positive", 160, 120, 40, {}, [](TestPicture&) {}, true},
        {"small pictures use a finer grid",
         100,
         80,
         5,
         {},
         [](TestPicture& p) { p.Paint(40, 40, 44, 44); },
         true},
        {"grid refuses pictures over 640 x 480",
         1280,
         1024,
         5,
         {},
         [](TestPicture& p) { p.AddToAll(150); },
         false},
        {"rectangles are tested on large pictures",
         1280,
         1024,
         5,
         {{0, 0, 1280, 1024}},
         [](TestPicture& p) { p.AddToAll(150); },
         true},
        {"inside a rectangle",
         320,
         240,
         5,
         {{0, 0, 80, 60}},
         [](TestPicture& p) { p.Paint(8, 8, 40, 40); },
         true},
        {"a masked part: motion outside every rectangle",
         320,
         240,
         5,
         {{0, 0, 80, 60}, {100, 0, 140, 40}},
         [](TestPicture& p) { p.Paint(200, 180, 240, 220); },
         false},
        {"motion just outside a rectangle's right edge",
         320,
         240,
         5,
         {{0, 0, 80, 240}},
         [](TestPicture& p) { p.Paint(80, 0, 100, 240); },
         false},
        {"motion at a rectangle's right edge",
         320,
         240,
         5,
         {{0, 0, 80, 240}},
         [](TestPicture& p) { p.Paint(72, 0, 80, 240); },
         true},
        {"a rectangle reaching far outside is cut at the picture",
         326,
         243,
         5,
         {{-5000, -5000, 100000, 100000}},
         [](TestPicture& p) { p.Paint(310, 0, 326, 243); },
         true},
        {"a rectangle wholly outside the picture",
         320,
         240,
         5,
         {{1000, 1000, 2000, 2000}},
         [](TestPicture& p) { p.AddToAll(150); },
         false},
        {"extreme rectangle values",
         320,
         240,
         5,
         {{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}},
         [](TestPicture& p) { p.AddToAll(150); },
         true},
    };
    for (const PairCase& c : cases) {
        SCOPED_TRACE(c.name);
        ManualClock clock;
        MotionDetector detector(clock);
        const TestPicture before(c.width, c.height);
        TestPicture after = before;
        c.change(after);
        Blocks blocks{};
        std::copy(c.blocks.begin(), c.blocks.end(), blocks.begin());
        const int32_t count = static_cast<int32_t>(c.blocks.size());
        detector.Detect(before.view(), c.sensitivity, count, blocks);
        EXPECT_EQ(detector.Detect(after.view(), c.sensitivity, count, blocks), c.motion);
    }
}

TEST(MotionDetectorTest, OnlyTheRectanglesInUseCount) {
    ManualClock clock;
    MotionDetector detector(clock);
    const TestPicture before(320, 240);
    TestPicture after = before;
    after.Paint(200, 100, 260, 160);
    // The changed area lies in rectangle 1, which is not in use.
    const Blocks blocks = MakeBlocks({{0, 0, 40, 40}, {190, 90, 270, 170}});
    detector.Detect(before.view(), 5, 1, blocks);
    EXPECT_FALSE(detector.Detect(after.view(), 5, 1, blocks));
    detector.Detect(before.view(), 5, 2, blocks);
    EXPECT_TRUE(detector.Detect(after.view(), 5, 2, blocks));
}

TEST(MotionDetectorTest, TheReferenceFollowsTheTestedPictures) {
    ManualClock clock;
    MotionDetector detector(clock);
    const TestPicture dark(320, 240);
    TestPicture bright = dark;
    bright.AddToAll(100);
    detector.Detect(dark.view(), 5, 0, {});
    EXPECT_TRUE(detector.Detect(bright.view(), 5, 0, {}));
    EXPECT_FALSE(detector.Detect(bright.view(), 5, 0, {})) << "the bright picture is the reference";

    // A picture the grid refuses leaves the reference as it was.
    TestPicture large(1280, 1024);
    detector.Detect(large.view(), 5, 0, {});
    EXPECT_FALSE(detector.Detect(bright.view(), 5, 0, {}));
}

TEST(MotionDetectorTest, AReferenceOfAnotherSizeIsComparedWhereBothHavePixels) {
    ManualClock clock;
    MotionDetector detector(clock);
    const TestPicture small(160, 120);
    detector.Detect(small.view(), 5, 0, {});
    // The larger picture differs only outside the small one's area (rows
    // counted from the bottom): nothing to compare there.
    TestPicture large(320, 240);
    large.Paint(160, 0, 320, 240).Paint(0, 0, 320, 120);
    EXPECT_FALSE(detector.Detect(large.view(), 5, 0, {}));
    // And back to a smaller picture: read within its own rows only.
    TestPicture changed(100, 80, 0xFFFFFFFF);
    EXPECT_TRUE(detector.Detect(changed.view(), 5, 0, {}));
}

TEST(MotionDetectorTest, GreyCameraPicturesAreReadInTheirDecodedLayout) {
    // A grey JPEG is decoded to 32-bit pixels like a colour one; the test
    // reads it through its stride and never beyond the decoded picture.
    QImage quiet(322, 241, QImage::Format_RGB32);
    quiet.fill(0x404040);
    QImage moved = quiet;
    for (int y = 100; y < 160; ++y) {
        for (int x = 100; x < 200; ++x) {
            moved.setPixel(x, y, 0xF0F0F0);
        }
    }
    imagekit::JpegDecoder decoder;
    auto decode = [&](const QImage& image, std::vector<uint32_t>& pixels) {
        const std::string jpeg = testkit::EncodeJpeg(image, /*grey=*/true);
        const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(jpeg.data()),
                                             jpeg.size());
        imagekit::JpegInfo info;
        EXPECT_TRUE(decoder.ReadInfo(bytes, info));
        EXPECT_EQ(info.components, 1);
        pixels.assign(static_cast<std::size_t>(info.width) * info.height, 0);
        const imagekit::DecodeResult r = decoder.Decode(bytes, 8, pixels, info.width);
        EXPECT_EQ(r.status, imagekit::DecodeStatus::Ok);
        return frames::Picture{pixels.data(), r.width, r.height, info.width};
    };
    std::vector<uint32_t> a, b;
    const frames::Picture first = decode(quiet, a);
    const frames::Picture second = decode(moved, b);
    ManualClock clock;
    MotionDetector detector(clock);
    detector.Detect(first, 5, 0, {});
    EXPECT_FALSE(detector.Detect(first, 5, 0, {}));
    EXPECT_TRUE(detector.Detect(second, 5, 0, {}));
}

class MotionPacingTest : public ::testing::Test {
protected:
    MotionOutcome Step(const TestPicture& p, int32_t mode = 1) {
        clock.Advance(250ms);
        MotionSettings settings;
        settings.mode = mode;
        return detector.Run(settings, p.view(), lastFrameTick);
    }
    ManualClock clock;
    MotionDetector detector{clock};
    std::atomic<uint32_t> lastFrameTick{0};
    TestPicture dark{320, 240};
    TestPicture bright = TestPicture(320, 240, 0xFFF0F0F0);
};

TEST_F(MotionPacingTest, TheFirstTestOnlyTakesTheReferenceAndTestsArePaced) {
    lastFrameTick = clock.TickMs();
    MotionSettings on;
    on.mode = 1;
    // 200 ms after the last test (the fetcher's first frame): no test yet.
    clock.Advance(200ms);
    EXPECT_FALSE(detector.Run(on, dark.view(), lastFrameTick).tested);
    clock.Advance(1ms);
    const MotionOutcome first = detector.Run(on, bright.view(), lastFrameTick);
    EXPECT_TRUE(first.tested);
    EXPECT_FALSE(first.motion);
    EXPECT_TRUE(detector.referenceValid());
    EXPECT_EQ(lastFrameTick.load(), clock.TickMs());
    clock.Advance(100ms);
    EXPECT_FALSE(detector.Run(on, dark.view(), lastFrameTick).tested);
    clock.Advance(101ms);
    EXPECT_TRUE(detector.Run(on, dark.view(), lastFrameTick).motion);

    // Switching off forgets the reference: the next test only takes one.
    EXPECT_FALSE(Step(bright, 0).tested);
    EXPECT_FALSE(detector.referenceValid());
    EXPECT_FALSE(Step(bright).motion);
    EXPECT_TRUE(Step(dark).motion);
}

TEST_F(MotionPacingTest, TheEventIsHeldFiveSecondsTheBeepSoundsEveryTime) {
    Step(dark);
    const MotionOutcome first = Step(bright);
    EXPECT_TRUE(first.postEvent);
    EXPECT_TRUE(first.beep);
    EXPECT_TRUE(detector.holding());

    // Continuous motion within 5 s: no event, a beep on every test.
    clock.AdvanceSeconds(3);
    MotionOutcome held = Step(dark);
    EXPECT_TRUE(held.motion);
    EXPECT_FALSE(held.postEvent);
    EXPECT_TRUE(held.beep);
    clock.AdvanceSeconds(2);  // 5 s: still held
    held = Step(bright);
    EXPECT_FALSE(held.postEvent);
    EXPECT_TRUE(detector.holding());
    // More than 5 s: this positive test clears the hold without an event,
    // the next positive one posts again.
    clock.AdvanceSeconds(1);
    held = Step(dark);
    EXPECT_FALSE(held.postEvent);
    EXPECT_FALSE(detector.holding());
    EXPECT_TRUE(Step(bright).postEvent);
    // Without motion nothing happens at all.
    const MotionOutcome quiet = Step(bright);
    EXPECT_TRUE(quiet.tested);
    EXPECT_FALSE(quiet.motion || quiet.postEvent || quiet.beep || quiet.markMail ||
                 quiet.clearMailTime);
}

TEST_F(MotionPacingTest, TheModeBitsChooseBeepAndMail) {
    struct Case {
        int32_t mode;
        bool beep, markMail, clearMailTime;
    };
    for (const Case c :
         {Case{1, true, false, true}, Case{4, false, true, false}, Case{5, true, true, false},
          Case{8, false, false, true}, Case{0x30, false, false, true}}) {
        SCOPED_TRACE(c.mode);
        Step(dark, c.mode);
        const MotionOutcome o = Step(bright, c.mode);
        EXPECT_TRUE(o.motion);
        EXPECT_EQ(o.beep, c.beep);
        EXPECT_EQ(o.markMail, c.markMail);
        EXPECT_EQ(o.clearMailTime, c.clearMailTime);
        Step(dark, 0);  // off: the next mode starts with a new reference
    }
}

}  // namespace
}  // namespace pv::imagecontrol::media
