// The demo cameras' live pictures: the JPEG cut at its restart markers and
// joined again, the clock band spliced into the encoded loop (the very bytes
// an encoder makes of the whole picture, which djpeg decodes without a
// warning), the band changing with the second, and the loop moving.
#include "live_pictures.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "child_process.h"
#include "picture_kit.h"
#include "temp_folder.h"

namespace pv::testkit {
namespace {

using namespace std::chrono_literals;

// The whole picture an encoder would see: the loop's picture with the band
// drawn over its last rows.
QImage WholePicture(int number, int index, int width, int height, std::string_view clock) {
    QImage picture = LiveLoopPicture(number, index, width, height);
    const QImage band = LiveBandPicture(width, clock);
    for (int y = 0; y < band.height(); ++y) {
        std::copy(band.constScanLine(y), band.constScanLine(y) + band.bytesPerLine(),
                  picture.scanLine(height - band.height() + y));
    }
    return picture;
}

TEST(JpegIntervals, CutAtEveryRestartAndJoinedAgainByteForByte) {
    const QImage picture = LiveLoopPicture(3, 0, 160, 128);
    struct Case {
        const char* what;
        std::string jpeg;
        std::size_t intervals;  // 0: not cut
    };
    const std::string rows = EncodeJpeg(picture, false, 80, 1);
    const std::string twoRows = EncodeJpeg(picture, false, 80, 2);
    const std::string plain = EncodeJpeg(picture, false, 80);
    std::string misnumbered = rows;
    // The second restart marker, after the header, made the third.
    misnumbered[misnumbered.find("\xFF\xD1", CutAtRestarts(rows).header.size()) + 1] = '\xD2';
    const std::vector<Case> cases = {
        {"a restart every row", rows, 8},
        {"a restart every second row", twoRows, 4},
        {"no restarts: one interval", plain, 1},
        {"cut short", rows.substr(0, rows.size() / 2), 0},
        {"no end marker", rows.substr(0, rows.size() - 2), 0},
        {"bytes after the end", rows + "x", 0},
        {"restarts out of turn", misnumbered, 0},
        {"not a JPEG", "GIF89a", 0},
        {"a header cut inside its segments", rows.substr(0, 30), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const JpegIntervals cut = CutAtRestarts(c.jpeg);
        if (c.intervals == 0) {
            EXPECT_TRUE(cut.empty());
            continue;
        }
        ASSERT_FALSE(cut.empty());
        EXPECT_EQ(cut.intervals.size(), c.intervals);
        std::vector<const std::string*> joined;
        for (const std::string& interval : cut.intervals) {
            joined.push_back(&interval);
        }
        EXPECT_EQ(JoinIntervals(cut.header, joined), c.jpeg);
    }
}

TEST(LivePictures, TheSplicedBandGivesTheEncodersOwnJpegOfTheWholePicture) {
    auto now = std::chrono::system_clock::from_time_t(1'800'000'000);
    auto band = std::make_shared<LiveClockBand>(640, [&] { return now; });
    const LivePictures camera(7, 480, band);
    ASSERT_EQ(camera.Count(), kLiveLoopLength);
    TempFolder folder;
    for (const int index : {0, 1, kLiveLoopLength - 1}) {
        SCOPED_TRACE(index);
        const std::string clock = ClockText(now);
        const std::string spliced = *camera.Picture(index);
        EXPECT_EQ(spliced,
                  EncodeJpeg(WholePicture(7, index, 640, 480, clock), false, kLiveQuality, 1));
        folder.write("picture.jpg", spliced);
        EXPECT_EQ(
            pv::testkit::Run({"djpeg", "-outfile", "/dev/null", (folder / "picture.jpg").string()}),
            0)
            << "djpeg warned of the picture";
        const QImage decoded = DecodeReference(spliced);
        EXPECT_EQ(decoded.size(), QSize(640, 480));
        now += 1s;
    }
}

TEST(LivePictures, TheClockChangesWithTheSecondAndThePatternWithThePicture) {
    auto now = std::chrono::system_clock::from_time_t(1'800'000'000);
    auto band = std::make_shared<LiveClockBand>(320, [&] { return now; });
    const LivePictures camera(2, 240, band);
    const int scene = 240 - kLiveBandHeight;
    const QImage first = DecodeReference(*camera.Picture(0));
    // The same second: the same band, a moved pattern.
    const QImage next = DecodeReference(*camera.Picture(1));
    EXPECT_EQ(first.copy(0, scene + 8, 320, kLiveBandHeight - 8),
              next.copy(0, scene + 8, 320, kLiveBandHeight - 8));
    EXPECT_NE(first.copy(0, 0, 320, scene - 8), next.copy(0, 0, 320, scene - 8));
    // The next second: the same picture of the loop with another time.
    now += 1s;
    const QImage later = DecodeReference(*camera.Picture(0));
    EXPECT_EQ(first.copy(0, 0, 320, scene - 8), later.copy(0, 0, 320, scene - 8));
    EXPECT_NE(first.copy(0, scene + 8, 320, kLiveBandHeight - 8),
              later.copy(0, scene + 8, 320, kLiveBandHeight - 8));
    // Each camera its own picture.
    const LivePictures other(3, 240, band);
    EXPECT_NE(DecodeReference(*other.Picture(0)).copy(0, 0, 320, scene - 8),
              later.copy(0, 0, 320, scene - 8));
    EXPECT_THROW(LivePictures(1, 250, band), std::invalid_argument);
    EXPECT_THROW(LiveClockBand(330), std::invalid_argument);
}

}  // namespace
}  // namespace pv::testkit
