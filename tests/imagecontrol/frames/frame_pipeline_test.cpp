// The frame pipeline on real JPEG pictures: decoding into the host's panel,
// size tracking, rotation, placement, and every kind of damaged picture
// dropped and counted without reaching the panel.
#include <gtest/gtest.h>

#include <QTransform>
#include <QWidget>

#include <cstring>

#include "imagecontrol/frames/frame_pipeline.h"
#include "live_support.h"
#include "peer_process.h"
#include "picture_kit.h"
#include "platform/imagekit/jpeg_decoder.h"
#include "waits.h"

namespace pv::imagecontrol {
namespace {

using frames::DropReason;
using live_test::ControlOnPanel;
using namespace std::chrono_literals;

// Places a picture at the start of the frame buffer, as family 4 does.
int32_t Feed(const ControlRecords& s, const std::string& jpeg) {
    // Process takes a place and a length inside the frame buffer, not a pointer, so the bytes must
    // be copied there first. The picture has to fit into that buffer.
    std::memcpy(s.frames->frameBuffer().data(), jpeg.data(), jpeg.size());
    return s.frames->Process(0, static_cast<int32_t>(jpeg.size()));
}

// The two pictures are shared by the whole suite. Tests that need a damaged or different picture
// change a copy, so the order of the tests does not matter.
class FramePipelineTest : public ::testing::Test {
protected:
    // Runs once before the first test of the suite, so the pictures are made one time and not for
    // each test.
    static void SetUpTestSuite() {
        pictures = testkit::PatternJpegs(2, 640, 480);
        ASSERT_EQ(pictures.size(), 2u) << "ffmpeg makes the test pictures";
    }
    static std::vector<std::string> pictures;
};
std::vector<std::string> FramePipelineTest::pictures;

TEST_F(FramePipelineTest, DrawsTheDecodedPictureIntoThePanelAndTracksItsSize) {
    ControlOnPanel c;
    EXPECT_EQ(Feed(c.s(), pictures[0]), -1);
    ASSERT_TRUE(c.WaitDrawn(0, testkit::kPatience));
    EXPECT_EQ(c.s().frames->drawnFrames(), 1u);
    // The event reaches the host only while events are pumped, so the count is waited for instead
    // of being read right after Feed.
    live_test::PumpUntil([&] { return c.events->count(kEventImageSizeChanged) == 1; },
                         testkit::kPatience);
    const QImage shown = c.Shown();
    const std::vector<QImage> refs = {testkit::DecodeReference(pictures[0]),
                                      testkit::DecodeReference(pictures[1])};
    // Comparing with both references shows that the right picture was drawn, not merely a similar
    // one: index 0 must be the closest, and its difference must also be small.
    const auto [index, difference] = testkit::ClosestPicture(shown, 0, 0, 320, 240, refs);
    EXPECT_EQ(index, 0);
    EXPECT_LT(difference, 12.0);
    // The reported size is the camera's 640 x 480, although the panel shows the picture at 320 x
    // 240.
    EXPECT_EQ(c.s().picture->ImageWidth.load(), 640);
    EXPECT_EQ(c.s().picture->ImageHeight.load(), 480);

    // The same size again: no event; another size: event 28 again.
    EXPECT_EQ(Feed(c.s(), pictures[1]), -1);
    const std::string small = testkit::EncodeJpeg(testkit::MarkedPicture(320, 240, 0x2060A0));
    EXPECT_EQ(Feed(c.s(), small), -1);
    live_test::PumpUntil([&] { return c.events->count(kEventImageSizeChanged) == 2; },
                         testkit::kPatience);
    // Three pictures give two events: the first size, then the change to 320 x 240. The second
    // picture had the known size and adds none.
    EXPECT_EQ(c.events->count(kEventImageSizeChanged), 2u);
    EXPECT_EQ(c.s().picture->ImageWidth.load(), 320);
    EXPECT_EQ(c.s().picture->ImageHeight.load(), 240);
}

TEST_F(FramePipelineTest, SizeChangeClosesAnOpenRecordingWithoutEvents) {
    ControlOnPanel c;
    testkit::TempFolder folder;
    c.s().recording->NormalFilePath.set(folder.path().string());
    // The request alone opens no file; the first picture fed afterwards does, which is why the
    // open flag is checked after Feed.
    c.s().recording->RecordRequest = 1;
    ASSERT_EQ(Feed(c.s(), pictures[0]), -1);
    ASSERT_EQ(c.s().recording->RecordFileOpen.load(), 1);
    // The new size closes the file at once; the same frame opens the next
    // one, of the new size, without event 8.
    ASSERT_EQ(Feed(c.s(), testkit::EncodeJpeg(testkit::MarkedPicture(320, 240, 0x808080))), -1);
    const std::vector<media::ClosedRecording> closed = c.s().recording->Writer->closedRecordings();
    ASSERT_EQ(closed.size(), 1u);
    // The closed file holds just the 640 x 480 frame. The frame that caused the change belongs to
    // the file that is open now.
    EXPECT_EQ(closed[0].frames, 1u);
    EXPECT_EQ(c.s().recording->RecordFileOpen.load(), 1);
    // The condition is never true, so this pumps for the full 100 ms and gives an unwanted event
    // time to arrive before the counts are checked.
    live_test::PumpUntil([] { return false; }, 100ms);
    EXPECT_EQ(c.events->count(kEventRecordClosed), 0u);
    // Two files were opened but only the first one raised the event.
    EXPECT_EQ(c.events->count(kEventRecordOpened), 1u);
}

TEST_F(FramePipelineTest, RotationTurnsWhatIsDrawnButNotTheReportedSize) {
    struct Case {
        int angle;
        int previewWidth, previewHeight;
        QTransform turn;
    };
    // The angle runs opposite to QTransform: 90 must match rotate(-90), and 270 must match
    // rotate(90). Quarter turns use a 240 x 320 preview because 640 x 480 turned is 480 x 640,
    // which halves to that size without distortion.
    const Case cases[] = {
        {90, 240, 320, QTransform().rotate(-90)},
        {270, 240, 320, QTransform().rotate(90)},
        {180, 320, 240, QTransform().rotate(180)},
    };
    const QImage source = testkit::MarkedPicture(640, 480, 0x3050C0);
    const std::string jpeg = testkit::EncodeJpeg(source);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.angle);
        // A new control for each angle starts with nothing drawn, so the wait below cannot be met
        // by the picture of the previous case.
        ControlOnPanel c(FetcherFor, k.previewWidth, k.previewHeight);
        c.s().picture->RotateAngle = k.angle;
        ASSERT_EQ(Feed(c.s(), jpeg), -1);
        ASSERT_TRUE(c.WaitDrawn(0, testkit::kPatience));
        const QImage turned = source.transformed(k.turn);
        EXPECT_LT(testkit::MeanDifference(c.Shown(), 0, 0, k.previewWidth, k.previewHeight, turned),
                  10.0);
        EXPECT_EQ(c.s().picture->ImageWidth.load(), 640);
        EXPECT_EQ(c.s().picture->ImageHeight.load(), 480);
    }
}

TEST_F(FramePipelineTest, WithoutOtherDCTheControlDrawsIntoItsOwnWindow) {
    ControlOnPanel c;
    // With OtherDC at 0 the control has no host surface to draw to; activating it then gives it
    // the window that is looked up below.
    c.s().picture->OtherDC = 0;
    c.server->Activate(0, 320, 240, dispatch::Ambient{});
    QWidget* own = window::WidgetOf(c.server->WindowHandle());
    ASSERT_NE(own, nullptr);
    own->resize(320, 240);
    ASSERT_EQ(Feed(c.s(), pictures[1]), -1);
    ASSERT_TRUE(c.WaitDrawn(0, testkit::kPatience));
    const QImage shown = own->grab().toImage();
    EXPECT_LT(testkit::MeanDifference(shown, 0, 0, 320, 240, testkit::DecodeReference(pictures[1])),
              12.0);
    // The host's panel got nothing.
    EXPECT_GT(
        testkit::MeanDifference(c.Shown(), 0, 0, 320, 240, testkit::DecodeReference(pictures[1])),
        20.0);
}

TEST_F(FramePipelineTest, PlacementOffsetsCutOffTheLeftColumns) {
    // The preview has the picture's own size, so one picture column is one panel column and the
    // offset can be checked in pixels.
    ControlOnPanel c(FetcherFor, 320, 240);
    c.s().picture->PreviewLeft = 10;
    c.s().picture->PreviewTargetLeft = 0;
    // Left half black, right half white: the edge moves 10 columns left.
    QImage source(320, 240, QImage::Format_RGB32);
    source.fill(Qt::white);
    for (int y = 0; y < 240; ++y) {
        for (int x = 0; x < 160; ++x) {
            source.setPixel(x, y, qRgb(0, 0, 0));
        }
    }
    ASSERT_EQ(Feed(c.s(), testkit::EncodeJpeg(source, false, 100)), -1);
    ASSERT_TRUE(c.WaitDrawn(0, testkit::kPatience));
    const QImage shown = c.Shown();
    // The edge moves from column 160 to 150. Columns 145 and 155 lie 5 to either side, clear of
    // the blur JPEG leaves at an edge; without the shift, column 155 would still be black. The
    // limits 40 and 215 allow for coding loss.
    EXPECT_LT(qRed(shown.pixel(145, 120)), 40);
    EXPECT_GT(qRed(shown.pixel(155, 120)), 215);
}

TEST_F(FramePipelineTest, GreyPictureIsDrawnLikeAColourOne) {
    ControlOnPanel c;
    // Red, green and blue are equal in this colour, so the grey encoding can be compared with the
    // source itself.
    const QImage source = testkit::MarkedPicture(640, 480, 0x404040);
    ASSERT_EQ(Feed(c.s(), testkit::EncodeJpeg(source, true)), -1);
    ASSERT_TRUE(c.WaitDrawn(0, testkit::kPatience));
    EXPECT_LT(testkit::MeanDifference(c.Shown(), 0, 0, 320, 240, source), 10.0);
}

TEST_F(FramePipelineTest, DamagedPicturesAreDroppedAndCountedNeverDrawn) {
    const std::string& good = pictures[0];
    std::string endsWithD8 = good;
    endsWithD8.back() = static_cast<char>(0xD8);
    std::string endsWith00D9 = good;
    // A JPEG ends with FF D9. Clearing the FF gives kTailError1, whereas the copy above keeps FF
    // and has a wrong last byte, which gives kTailError2.
    endsWith00D9[endsWith00D9.size() - 2] = 0;
    // Cut in the middle of the picture data, with an end marker appended so
    // that only the decoder can tell.
    std::string cutInData = good.substr(0, good.size() / 2) + std::string("\xFF\xD9");
    // Entropy data overwritten with garbage.
    std::string corrupt = good;
    // Only 400 bytes from one third of the way in are changed. The header and the end marker stay
    // intact, so the picture passes the earlier checks and fails in the decoder.
    for (std::size_t i = corrupt.size() / 3; i < corrupt.size() / 3 + 400; ++i) {
        corrupt[i] = static_cast<char>(i * 37);
    }
    // The first component refers to a quantisation table the picture does not
    // define: the header reads, and the library gives up as decoding starts.
    std::string noTable = good;
    const std::size_t sof = noTable.find("\xFF\xC0");
    // Without this stop, a missing marker would make the index below point far outside the string.
    ASSERT_NE(sof, std::string::npos);
    // The byte at offset 12 is the component's table number. 3 is still a number the format
    // allows, so the header stays well formed and only the table is absent.
    noTable[sof + 12] = 3;  // marker 2, length 2, precision 1, size 4, count 1, id 1, sampling 1
    const std::string large =
        testkit::EncodeJpeg(testkit::MarkedPicture(1280, 960, 0x808080), false, 50);
    struct Case {
        const char* name;
        std::string bytes;
        DropReason reason;
    };
    const Case cases[] = {
        {"not a JPEG", std::string(2000, 'x'), DropReason::kNoHeader},
        {"truncated", good.substr(0, good.size() / 2), DropReason::kTailError1},
        {"ends FF D8", endsWithD8, DropReason::kTailError2},
        {"ends 00 D9", endsWith00D9, DropReason::kTailError1},
        {"cut in its data", cutInData, DropReason::kDecodeError},
        {"corrupt data", corrupt, DropReason::kDecodeError},
        {"undefined quantisation table", noTable, DropReason::kDecodeError},
        {"1280 x 960", large, DropReason::kTooLarge},
    };
    // One control takes all the damaged pictures in turn, so a failure that left something behind
    // would show in the next case.
    ControlOnPanel c;
    uint64_t dropped = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(Feed(c.s(), k.bytes), 0);
        // Each damaged picture must raise the count by exactly one, whichever stage rejects it.
        EXPECT_EQ(c.s().frames->droppedFrames(), ++dropped);
        EXPECT_EQ(c.s().frames->lastDropReason(), k.reason);
    }
    EXPECT_EQ(c.s().frames->drawnFrames(), 0u);
    // The size stays unset even though several of these pictures, the 1280 x 960 one among them,
    // have a readable header. A dropped picture must not change the reported size.
    EXPECT_EQ(c.s().picture->ImageWidth.load(), 0);
    // The library's own error exit comes back as a failed decode.
    imagekit::JpegDecoder decoder;
    // Scale 8 is full size, so the buffer needs 640 x 480 pixels; a smaller one would end in
    // TooLarge before the library's error is reached.
    std::vector<uint32_t> pixels(640 * 480);
    EXPECT_EQ(decoder
                  .Decode({reinterpret_cast<const uint8_t*>(noTable.data()), noTable.size()}, 8,
                          pixels, 640)
                  .status,
              imagekit::DecodeStatus::LibraryError);
    // The decoder goes on working after every failure.
    EXPECT_EQ(Feed(c.s(), good), -1);
    EXPECT_EQ(c.s().frames->drawnFrames(), 1u);
}

TEST_F(FramePipelineTest, PictureOutsideTheFrameBufferIsDropped) {
    ControlOnPanel c;
    // The start is valid and 10 bytes fit, but the other 90 would lie behind the buffer. Start and
    // length have to be checked together.
    EXPECT_EQ(c.s().frames->Process(frames::kFrameBufferSize - 10, 100), 0);
    EXPECT_EQ(c.s().frames->lastDropReason(), DropReason::kBadPlace);
}

TEST_F(FramePipelineTest, FrameCountStopsAt5000) {
    ControlOnPanel c;
    c.s().picture->DrawImage = 0;
    c.s().picture->FrameCount = 4998;
    for (int i = 0; i < 4; ++i) {
        // This text is no JPEG and is dropped, yet it counts: FrameCount counts pictures that came
        // in, not those drawn. From 4998 the second call reaches 5000, and the last two leave it
        // there.
        Feed(c.s(), "no picture");
    }
    EXPECT_EQ(c.s().picture->FrameCount.load(), 5000);
}

TEST_F(FramePipelineTest, StagesThatUseThePixelsGetTheCamerasPictureSize) {
    // What the stages were handed. The recording stores the camera's JPEG
    // as it came, so it alone leaves the decoder free to scale.
    struct SizeSeen : frames::FrameStages {
        bool Record(const frames::Picture& p, std::span<const uint8_t>) override {
            width = p.width;
            height = p.height;
            return true;
        }
        int width = 0, height = 0;
    };
    struct Case {
        const char* name;
        int32_t motion, snapshot, record;
        int width, height;
    };
    // Drawing into 320 x 240 lets the decoder halve the picture. Motion detection and a pending
    // snapshot need the pixels at full size, so either one switches the scaling off.
    const Case cases[] = {
        {"drawing only: scaled in the decoder", 0, 0, 0, 320, 240},
        {"motion detection", 1, 0, 0, 640, 480},
        {"snapshot pending", 0, 1, 0, 640, 480},
        {"recording requested: scaled, the JPEG is stored", 0, 0, 1, 320, 240},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ControlOnPanel c;
        auto seen = std::make_shared<SizeSeen>();
        c.s().frames->AddStage(seen);
        c.s().motion->MotionDetectMode = k.motion;
        if (k.snapshot != 0) {
            // A snapshot becomes pending through a request left on the desk, not through a mode
            // value as in the other cases, and it must be there before the picture is fed.
            c.s().snapshot->Desk.Leave("unused.jpg", std::nullopt);
        }
        c.s().recording->RecordRequest = k.record;
        ASSERT_EQ(Feed(c.s(), pictures[0]), -1);
        EXPECT_EQ(seen->width, k.width);
        EXPECT_EQ(seen->height, k.height);
    }
}

TEST_F(FramePipelineTest, DrawImageOffDecodesWithoutDrawing) {
    ControlOnPanel c;
    c.s().picture->DrawImage = 0;
    // The picture counts as processed although nothing is drawn, and its size is still taken over.
    EXPECT_EQ(Feed(c.s(), pictures[0]), -1);
    EXPECT_EQ(c.s().frames->drawnFrames(), 0u);
    EXPECT_EQ(c.s().picture->ImageWidth.load(), 640);
}

TEST(JpegDecoder, ScalesInTheDecoderToCoverTheTarget) {
    struct Case {
        int w, h, tw, th, n;
    };
    // The result n stands for n eighths, and it is the smallest that covers the target both ways:
    // 640 x 4 / 8 = 320 gives 4, while a width of 321 needs 5, which yields 400. Larger targets
    // stop at 8, since the decoder is not asked to enlarge, and a size of 0 also gives 8.
    const Case cases[] = {
        {640, 480, 320, 240, 4}, {640, 480, 640, 480, 8}, {640, 480, 800, 600, 8},
        {640, 480, 160, 120, 2}, {640, 480, 80, 60, 1},   {640, 480, 321, 240, 5},
        {704, 576, 352, 288, 4}, {0, 0, 320, 240, 8},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(imagekit::JpegDecoder::ScaleFor(k.w, k.h, k.tw, k.th), k.n)
            << k.w << "x" << k.h << " -> " << k.tw << "x" << k.th;
    }
    live_test::App();
    const QImage source = testkit::MarkedPicture(640, 480, 0xC04020);
    const std::string jpeg = testkit::EncodeJpeg(source);
    const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(jpeg.data()),
                                         jpeg.size());
    imagekit::JpegDecoder decoder;
    // Exactly the output of 4 eighths, 320 x 240, so the decode also shows that this size is
    // enough.
    std::vector<uint32_t> pixels(320 * 240);
    const imagekit::DecodeResult r = decoder.Decode(bytes, 4, pixels, 320);
    ASSERT_EQ(r.status, imagekit::DecodeStatus::Ok);
    EXPECT_EQ(r.width, 320);
    EXPECT_EQ(r.height, 240);
    // Blue, green, red in memory: 0xFFRRGGBB as a 32-bit value.
    EXPECT_NEAR(static_cast<int>((pixels[240 * 320 - 1] >> 16) & 0xFF), 0xC0, 6);
    // The last pixel proves that the final row and column were written. The tolerance of 6 covers
    // JPEG's loss.
    EXPECT_NEAR(static_cast<int>(pixels[240 * 320 - 1] & 0xFF), 0x20, 6);
    EXPECT_EQ(pixels[0] >> 24, 0xFFu);
    // A buffer too small for the output is never written.
    std::vector<uint32_t> tiny(100, 7);
    // Full scale needs 307,200 pixels and the buffer has 100. The fill value 7 makes a stray write
    // visible.
    EXPECT_EQ(decoder.Decode(bytes, 8, tiny, 640).status, imagekit::DecodeStatus::TooLarge);
    EXPECT_EQ(tiny[0], 7u);
}

TEST(SharedFrameBuffer, AlternatesNumbersAndSkipsBusyOrLargePictures) {
    // The block contains both picture slots, so it is kept on the heap rather than on the test's
    // stack.
    auto block = std::make_unique<frames::SharedFrameBuffer>();
    std::atomic<int32_t> sequence{0};
    const std::vector<uint8_t> jpeg(1000, 0xAB);
    EXPECT_TRUE(frames::OfferToSharedBuffer(*block, jpeg, sequence));
    EXPECT_EQ(block->current, 1);  // from 0 to 1: buffer B
    EXPECT_EQ(block->seqB, 1);
    EXPECT_EQ(block->lenB, 1000);
    EXPECT_EQ(block->bufferB[999], 0xAB);
    EXPECT_TRUE(frames::OfferToSharedBuffer(*block, jpeg, sequence));
    EXPECT_EQ(block->current, 2);  // from 1 to 2: buffer A
    EXPECT_EQ(block->seqA, 2);
    // A busy buffer is left alone, but current flips.
    block->busyB = 1;
    EXPECT_FALSE(frames::OfferToSharedBuffer(*block, jpeg, sequence));
    EXPECT_EQ(block->current, 1);
    // The picture already in B keeps its number, so a reader still holding it sees no change.
    EXPECT_EQ(block->seqB, 1);
    block->busyB = 0;
    // 204,800 bytes or more: not copied.
    const std::vector<uint8_t> large(frames::SharedFrameBuffer::kSlotSize, 1);
    EXPECT_FALSE(frames::OfferToSharedBuffer(*block, large, sequence));
    // A picture that is too large flips current as well, just as a busy buffer does, although
    // nothing was copied.
    EXPECT_EQ(block->current, 2);
    EXPECT_EQ(block->writingA, 0);
    // After number 50,001 the next copied picture is number 1.
    sequence = 50000;
    // current stands at 2 here, so this offer goes to B and the next to A, which is where the
    // restarted number is looked for.
    EXPECT_TRUE(frames::OfferToSharedBuffer(*block, jpeg, sequence));
    EXPECT_EQ(block->seqB, 50001);
    EXPECT_TRUE(frames::OfferToSharedBuffer(*block, jpeg, sequence));
    EXPECT_EQ(block->seqA, 1);
}

TEST_F(FramePipelineTest, EnableServerPublishesEveryRawPicture) {
    ControlOnPanel c;
    c.s().picture->EnableServer = -1;
    ASSERT_EQ(Feed(c.s(), pictures[0]), -1);
    const frames::SharedFrameBuffer& block = c.s().frames->sharedBuffer();
    // current starts at 0 and flips to 1, so the first picture lands in buffer B.
    EXPECT_EQ(block.lenB, static_cast<int32_t>(pictures[0].size()));
    EXPECT_EQ(std::memcmp(block.bufferB, pictures[0].data(), pictures[0].size()), 0);
}

}  // namespace
}  // namespace pv::imagecontrol
