/*
 * Draws the loop pictures and the clock band with plain rectangle fills, encodes them, and swaps
 * encoded rows between them without decoding. The LivePictures constructor renders and cuts the
 * whole loop up front; Picture then only fetches the current band rows and joins them behind the
 * loop picture's header. That header has to describe the band's data too, so band and loop are
 * encoded with the same width, quality and restart settings. The loop stays unchanged after
 * construction, while the band's cached rows are replaced under LiveClockBand's mutex.
 */
#include "live_pictures.h"

#include <QColor>

#include <array>
#include <cmath>
#include <cstring>
#include <ctime>
#include <numbers>
#include <stdexcept>

#include "picture_kit.h"

namespace pv::testkit {

namespace {

constexpr int kBlock = 16;  // a row of blocks of a colour JPEG at half chroma resolution
constexpr int kStripePeriod = 64;

// Fills the part of `area` inside the picture (RGB888) with `colour`.
void Fill(QImage& image, QRect area, QRgb colour) {
    // Clipping here lets callers pass shapes that stick out of the picture. QRect's bottom and
    // right are inclusive, and an empty intersection has them below top and left, so the loops
    // then do nothing.
    area = area.intersected(image.rect());
    const uchar rgb[3] = {static_cast<uchar>(qRed(colour)), static_cast<uchar>(qGreen(colour)),
                          static_cast<uchar>(qBlue(colour))};
    for (int y = area.top(); y <= area.bottom(); ++y) {
        // Each row is looked up afresh because QImage may pad its scan lines; a pixel is three
        // bytes.
        uchar* pixel = image.scanLine(y) + 3 * area.left();
        for (int x = area.left(); x <= area.right(); ++x, pixel += 3) {
            pixel[0] = rgb[0];
            pixel[1] = rgb[1];
            pixel[2] = rgb[2];
        }
    }
}

// Seven-segment figures: segments a (top), b (upper right), c (lower right),
// d (bottom), e (lower left), f (upper left), g (middle), as bits 0 to 6.
constexpr std::array<std::uint8_t, 10> kSegments = {0x3F, 0x06, 0x5B, 0x4F, 0x66,
                                                    0x6D, 0x7D, 0x07, 0x7F, 0x6F};

// In pixels; stroke is the thickness of a segment and the side of a colon's dots.
struct FigureSize {
    int width;
    int height;
    int stroke;
};

// A character that is neither a figure nor a colon leaves the parts empty and draws nothing,
// though DrawText still moves on by its width.
void DrawFigure(QImage& image, char figure, QPoint at, FigureSize size, int outline, QRgb colour,
                QRgb edge) {
    const int x = at.x(), y = at.y(), w = size.width, h = size.height, t = size.stroke;
    std::vector<QRect> parts;
    if (figure == ':') {
        parts = {QRect(x + (w - t) / 2, y + h / 4, t, t),
                 QRect(x + (w - t) / 2, y + 3 * h / 4, t, t)};
    } else if (figure >= '0' && figure <= '9') {
        // The right and left sides are split at h / 2, the lower part taking h - h / 2 so that an
        // odd height leaves no gap. At height 40 and stroke 6 the middle bar starts 17 pixels
        // down.
        const QRect segments[7] = {
            QRect(x, y, w, t),                          // a
            QRect(x + w - t, y, t, h / 2),              // b
            QRect(x + w - t, y + h / 2, t, h - h / 2),  // c
            QRect(x, y + h - t, w, t),                  // d
            QRect(x, y + h / 2, t, h - h / 2),          // e
            QRect(x, y, t, h / 2),                      // f
            QRect(x, y + (h - t) / 2, w, t),            // g
        };
        for (int s = 0; s < 7; ++s) {
            if ((kSegments[static_cast<std::size_t>(figure - '0')] >> s) & 1) {
                parts.push_back(segments[s]);
            }
        }
    }
    // All edges go down before any face; otherwise the outline of one segment would cut into the
    // neighbour it touches.
    if (outline > 0) {
        for (const QRect& part : parts) {
            Fill(image, part.adjusted(-outline, -outline, outline, outline), edge);
        }
    }
    for (const QRect& part : parts) {
        Fill(image, part, colour);
    }
}

// Draws `text` (figures and colons) from `at`; a colon takes half a figure's room.
void DrawText(QImage& image, std::string_view text, QPoint at, FigureSize size, int gap,
              int outline, QRgb colour, QRgb edge = qRgb(0, 0, 0)) {
    for (const char c : text) {
        const int width = c == ':' ? size.width / 2 : size.width;
        DrawFigure(image, c, at, {width, size.height, size.stroke}, outline, colour, edge);
        at.rx() += width + gap;
    }
}

// Must advance exactly as DrawText does, or centred and right-aligned text shifts. For "13:05:59"
// at width 22 and gap 8: six figures of 30 and two colons of 19 make 218, less the trailing gap,
// 210.
int TextWidth(std::string_view text, FigureSize size, int gap) {
    int width = 0;
    for (const char c : text) {
        width += (c == ':' ? size.width / 2 : size.width) + gap;
    }
    return width - gap;
}

bool IsRestart(unsigned char marker) {
    return marker >= 0xD0 && marker <= 0xD7;
}

}  // namespace

JpegIntervals CutAtRestarts(std::string_view jpeg) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(jpeg[i]); };
    if (jpeg.size() < 4 || byte(0) != 0xFF || byte(1) != 0xD8) {
        return {};
    }
    // The segments up to and with the start of the scan.
    std::size_t at = 2;
    for (;;) {
        if (at + 4 > jpeg.size() || byte(at) != 0xFF) {
            return {};
        }
        const unsigned char marker = byte(at + 1);
        // The big-endian length counts its own two bytes but not the marker, so less than 2 is
        // malformed and the next segment lies 2 + length further on. After the 0xDA segment that
        // is the first byte of entropy-coded data.
        const std::size_t length = (std::size_t{byte(at + 2)} << 8) | byte(at + 3);
        if (marker == 0xD8 || marker == 0xD9 || IsRestart(marker) || length < 2) {
            return {};
        }
        at += 2 + length;
        if (marker == 0xDA) {
            break;
        }
    }
    if (at > jpeg.size()) {
        return {};
    }
    JpegIntervals cut;
    cut.header = std::string(jpeg.substr(0, at));
    std::size_t start = at;
    for (std::size_t i = jpeg.find('\xFF', at); i != std::string_view::npos && i + 1 < jpeg.size();
         i = jpeg.find('\xFF', i + 1)) {
        // FF 00 stands for a data byte of FF, so it stays inside the interval.
        if (byte(i + 1) == 0x00) {
            continue;
        }
        const unsigned char marker = byte(i + 1);
        const bool end = marker == 0xD9;
        // With k intervals stored, the marker ending the next one must be 0xD0 + k % 8: D0 first,
        // D7 eighth, D0 again ninth. A lost, repeated or different marker rejects the whole
        // picture.
        if (!end && (!IsRestart(marker) || marker != 0xD0 + cut.intervals.size() % 8)) {
            return {};
        }
        cut.intervals.emplace_back(jpeg.substr(start, i - start));
        if (end) {
            // The end marker must be the last two bytes; anything after it makes the result empty.
            return i + 2 == jpeg.size() ? cut : JpegIntervals{};
        }
        start = i + 2;
        ++i;
    }
    return {};
}

std::string JoinIntervals(const std::string& header, const std::vector<const std::string*>& rows) {
    std::size_t size = header.size() + 2 * rows.size();
    for (const std::string* row : rows) {
        size += row->size();
    }
    std::string jpeg;
    jpeg.reserve(size);
    jpeg += header;
    // Markers are numbered by position in the joined picture, so rows taken from another JPEG need
    // no renumbering. Ten rows get D0 to D7, then D0 after the ninth and the end marker after the
    // tenth.
    for (std::size_t k = 0; k < rows.size(); ++k) {
        jpeg += *rows[k];
        jpeg += '\xFF';
        jpeg += k + 1 < rows.size() ? static_cast<char>(0xD0 + k % 8) : '\xD9';
    }
    return jpeg;
}

std::pair<QRgb, QRgb> LiveStripeColours(int number) {
    // Numbers count from 1. Camera 1 has hue 0, camera 2 hue 22 (360 / 16 rounded down), and
    // camera 17 repeats camera 1.
    const int hue = (number - 1) % 16 * 360 / 16;
    return {QColor::fromHsv(hue, 200, 110).rgb(), QColor::fromHsv(hue, 150, 200).rgb()};
}

QImage LiveLoopPicture(int number, int index, int width, int height) {
    QImage image(width, height, QImage::Format_RGB888);
    const auto [dark, light] = LiveStripeColours(number);
    // Diagonal stripes drifting one period a loop: every row is the same
    // run of stripes, one pixel further along than the row above.
    const int shift = index * kStripePeriod / kLiveLoopLength;
    // One period wider than the picture, because a row starts up to 63 pixels into the run and
    // still copies a full width.
    QImage run(width + kStripePeriod, 1, QImage::Format_RGB888);
    for (int x = 0; x < run.width(); ++x) {
        // Adding a period keeps the dividend from going negative, where division rounding towards
        // zero would distort the stripes.
        const bool second = (x + kStripePeriod - shift) / (kStripePeriod / 2) % 2 != 0;
        Fill(run, QRect(x, 0, 1, 1), second ? light : dark);
    }
    for (int y = 0; y < height; ++y) {
        std::memcpy(image.scanLine(y), run.constScanLine(0) + 3 * (y % kStripePeriod),
                    static_cast<std::size_t>(3 * width));
    }
    const int scene = height - kLiveBandHeight;
    // A disc going round once a loop.
    const double angle = 2 * std::numbers::pi * index / kLiveLoopLength;
    // The centre moves at most 0.34 of the scene up or down and the radius is a tenth of it, so
    // the disc stays clear of the band.
    const int radius = scene / 10;
    const int cx = width / 2 + static_cast<int>(std::lround(0.38 * width * std::cos(angle)));
    const int cy = scene / 2 + static_cast<int>(std::lround(0.34 * scene * std::sin(angle)));
    for (int y = cy - radius; y <= cy + radius; ++y) {
        // Half the chord of the circle at this row, by Pythagoras.
        const int half = static_cast<int>(std::sqrt(radius * radius - (y - cy) * (y - cy)));
        Fill(image, QRect(cx - half, y, 2 * half + 1, 1), qRgb(255, 230, 90));
    }
    // The camera's number, large, in the middle.
    const std::string text = std::to_string(number);
    const FigureSize size{scene / 4, scene / 2, scene / 14};
    const int gap = size.width / 4;
    DrawText(image, text,
             QPoint((width - TextWidth(text, size, gap)) / 2, (scene - size.height) / 2), size, gap,
             size.stroke / 4, qRgb(255, 255, 255));
    Fill(image, QRect(0, scene, width, kLiveBandHeight), qRgb(24, 24, 24));
    return image;
}

QImage LiveBandPicture(int width, std::string_view clock) {
    QImage image(width, kLiveBandHeight, QImage::Format_RGB888);
    Fill(image, image.rect(), qRgb(24, 24, 24));
    const FigureSize size{22, 40, 6};
    const int gap = 8;
    DrawText(image, clock,
             QPoint(width - 16 - TextWidth(clock, size, gap), (kLiveBandHeight - 40) / 2), size,
             gap, 0, qRgb(255, 255, 255));
    return image;
}

std::string ClockText(std::chrono::system_clock::time_point when) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
    std::tm local{};
    ::localtime_r(&seconds, &local);
    char text[16];
    std::strftime(text, sizeof text, "%H:%M:%S", &local);
    return text;
}

LiveClockBand::LiveClockBand(int width, Clock clock) : width_(width), clock_(std::move(clock)) {
    if (width <= 0 || width % kBlock != 0) {
        throw std::invalid_argument("a live picture is whole blocks of 16 pixels wide");
    }
}

// The returned rows stay valid for a caller even after a later second replaces them. The lock is
// held while encoding, so cameras asking together wait for one encoding instead of each making
// their own.
std::shared_ptr<const LiveClockBand::Rows> LiveClockBand::Current() {
    const std::time_t second = std::chrono::system_clock::to_time_t(clock_());
    std::lock_guard lock(mutex_);
    // Compares for any difference, so a clock set back also gets a new band.
    if (!rows_ || second != second_) {
        const std::string clock = ClockText(std::chrono::system_clock::from_time_t(second));
        const JpegIntervals cut =
            CutAtRestarts(EncodeJpeg(LiveBandPicture(width_, clock), false, kLiveQuality, 1));
        if (cut.intervals.size() != static_cast<std::size_t>(kLiveBandHeight / kBlock)) {
            throw std::runtime_error("the clock band's JPEG has not one interval a row");
        }
        rows_ = std::make_shared<const Rows>(Rows{clock, cut.intervals});
        // Set only after the rows, so an encoding that threw is tried again on the next call.
        second_ = second;
    }
    return rows_;
}

LivePictures::LivePictures(int number, int height, std::shared_ptr<LiveClockBand> band)
    : band_(std::move(band)) {
    const int width = band_->Width();
    if (height <= kLiveBandHeight || height % kBlock != 0) {
        throw std::invalid_argument("a live picture is whole blocks of 16 pixels high");
    }
    const std::size_t rows = static_cast<std::size_t>(height / kBlock);
    // A height of 480 gives 30 rows, of which the band replaces the last four, from row 26 on.
    bandFirstRow_ = rows - kLiveBandHeight / kBlock;
    for (int index = 0; index < kLiveLoopLength; ++index) {
        JpegIntervals cut = CutAtRestarts(
            EncodeJpeg(LiveLoopPicture(number, index, width, height), false, kLiveQuality, 1));
        if (cut.intervals.size() != rows) {
            throw std::runtime_error("a live picture's JPEG has not one interval a row");
        }
        loop_.push_back(std::move(cut));
    }
}

std::shared_ptr<const std::string> LivePictures::Picture(int index) const {
    // An index outside the loop throws std::out_of_range; a negative one becomes a huge unsigned
    // value and does too.
    const JpegIntervals& picture = loop_.at(static_cast<std::size_t>(index));
    // Held until the join is done, because the row list below points into these strings.
    const std::shared_ptr<const LiveClockBand::Rows> band = band_->Current();
    std::vector<const std::string*> rows;
    rows.reserve(picture.intervals.size());
    for (std::size_t row = 0; row < bandFirstRow_; ++row) {
        rows.push_back(&picture.intervals[row]);
    }
    for (const std::string& row : band->intervals) {
        rows.push_back(&row);
    }
    return std::make_shared<const std::string>(JoinIntervals(picture.header, rows));
}

}  // namespace pv::testkit
