// Pictures that look like a live camera's, cheap enough for sixteen cameras
// at 25 pictures a second: a loop of a moving pattern (stripes in the
// camera's own colour drifting, a disc going round) with the camera's number
// in large digits, encoded once, and the time of day in a band along the
// bottom, encoded once a second and spliced into every picture of the loop.
//
// The splice needs no decoding: every picture is a baseline JPEG with a
// restart marker after each row of blocks (16 x 16 pixels), and a restart
// starts the entropy-coded data afresh (byte-aligned, predictions reset). The
// band covers whole rows of blocks at the bottom, so its rows, encoded from
// a picture of the band alone with the same tables, replace the loop
// picture's last rows byte for byte: the result is the very JPEG an encoder
// makes of the whole picture with the band drawn in.
#pragma once

#include <QImage>

#include <chrono>
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "stream_camera.h"

namespace pv::testkit {

inline constexpr int kLiveLoopLength = 50;  // pictures: two seconds at 25 a second
inline constexpr int kLiveBandHeight = 64;  // pixels: four rows of blocks
inline constexpr int kLiveQuality = 80;

// A baseline JPEG cut at its restart markers: the header up to the start of
// the scan, and the entropy-coded data of each restart interval without the
// markers. Empty when the bytes are not such a JPEG.
struct JpegIntervals {
    std::string header;
    std::vector<std::string> intervals;
    bool empty() const { return header.empty(); }
};
JpegIntervals CutAtRestarts(std::string_view jpeg);
// The JPEG of a header and intervals: RST0..RST7 in turn between the
// intervals, EOI at the end.
std::string JoinIntervals(const std::string& header, const std::vector<const std::string*>& rows);

// The dark and the light colour of camera `number`'s stripes, which tell
// on a screen whose picture a panel shows.
std::pair<QRgb, QRgb> LiveStripeColours(int number);
// Picture `index` (0 to kLiveLoopLength - 1) of camera `number`'s loop,
// without the band; the band's rows are dark.
QImage LiveLoopPicture(int number, int index, int width, int height);
// The band with `clock` ("13:05:59") in it.
QImage LiveBandPicture(int width, std::string_view clock);
// The local time of day as the band shows it.
std::string ClockText(std::chrono::system_clock::time_point when);

// The band's encoded rows for the current second, shared by the cameras of a
// fleet: encoded again the first time it is asked for in a new second.
class LiveClockBand {
public:
    using Clock = std::function<std::chrono::system_clock::time_point()>;
    // Throws std::invalid_argument unless the width is a multiple of 16.
    explicit LiveClockBand(int width, Clock clock = std::chrono::system_clock::now);

    struct Rows {
        std::string clock;
        std::vector<std::string> intervals;  // one per row of blocks
    };
    std::shared_ptr<const Rows> Current();
    int Width() const { return width_; }

private:
    int width_;
    Clock clock_;
    std::mutex mutex_;
    std::shared_ptr<const Rows> rows_;
    std::time_t second_ = 0;  // of rows_
};

// One camera's live pictures: its loop, encoded once, with the current band.
class LivePictures : public PictureFeed {
public:
    // Throws std::invalid_argument unless the size is whole rows and columns
    // of blocks and taller than the band.
    LivePictures(int number, int height, std::shared_ptr<LiveClockBand> band);

    int Count() const override { return static_cast<int>(loop_.size()); }
    std::shared_ptr<const std::string> Picture(int index) const override;

private:
    std::shared_ptr<LiveClockBand> band_;
    std::vector<JpegIntervals> loop_;
    std::size_t bandFirstRow_ = 0;
};

}  // namespace pv::testkit
