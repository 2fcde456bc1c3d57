/*
 * Decides whether a picture differs enough from a reference by testing sample squares instead of
 * every pixel. DetectMotion and MotionDetector::Detect both pass their buffers to Examine, which
 * checks the sizes, then scans the whole picture or the given rectangles and stops at the first
 * square over its limit. Only an examined picture becomes the reference, copied by the first and
 * swapped in by the second.
 */
#include "viewercontrol/motion/motion_detect.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <utility>

#include "viewercontrol/motion/changed_pixels.h"

namespace pv::viewercontrol {

namespace {

// Each `cell` holds two squares of `square` pixels a side, on its diagonal. Motion takes more than
// `limit` changed pixels, half the square in each set used here: 32 of 64, 8 of 16, 2 of 4.
struct Sampling {
    int cell;
    int square;
    int limit;
};

Sampling WholePictureSampling(int width) {
    if (width >= 640) {
        return {16, 8, 32};
    }
    if (width >= 320) {
        return {8, 4, 8};
    }
    return {4, 2, 2};
}

constexpr Sampling kRectangleSampling{8, 4, 8};

class Comparison {
public:
    Comparison(std::span<const uint8_t> current, std::span<const uint8_t> reference, int width,
               int height, int threshold)
        : current_(current),
          reference_(reference),
          width_(width),
          height_(height),
          threshold_(threshold) {}

    // Changed pixels of the square of `size` at buffer row `row`, column
    // `column`, counting only the part inside the picture.
    int ChangedPixels(int row, int column, int size) const {
        const int rowEnd = std::min(row + size, height_);
        const int columnEnd = std::min(column + size, width_);
        const int firstColumn = std::max(column, 0);
        // A second-pass square can start past the edge: at width 324 the one at column 324 has no
        // columns left and counts 0.
        if (columnEnd <= firstColumn) {
            return 0;
        }
        const auto pixels = static_cast<std::size_t>(columnEnd - firstColumn);
        const int firstRow = std::max(row, 0);
        if (rowEnd <= firstRow) {
            return 0;
        }
        const std::size_t stride = static_cast<std::size_t>(width_) * 3;
        const std::size_t at =
            static_cast<std::size_t>(firstRow) * stride + static_cast<std::size_t>(firstColumn) * 3;
        // Only the width matters here: a square cut in height just passes fewer rows, while one
        // cut at a side needs shorter runs.
        if (firstColumn == column && columnEnd - column == size) {
            return CountChangedPixelsInSquare(current_.data() + at, reference_.data() + at, stride,
                                              rowEnd - firstRow, size, threshold_);
        }
        return CountChangedPixelsInRows(current_.data() + at, reference_.data() + at, stride,
                                        rowEnd - firstRow, pixels, threshold_);
    }

    int height() const { return height_; }
    int width() const { return width_; }

private:
    std::span<const uint8_t> current_;
    std::span<const uint8_t> reference_;
    int width_, height_, threshold_;
};

// The first row examined: the bottom 8 % of the picture are left out,
// rounded up to whole cells.
int FirstRow(int height, int cell) {
    // For 480 rows and cells of 16, q is 38 and the first row 48. At least one cell is skipped, so
    // a picture no higher than a cell has no rows to compare.
    const int q = static_cast<int>(0.08 * height);
    return cell * (1 + q / cell);
}

// One band of cells at `row`: the squares at each cell's corner, then the
// squares diagonally inside them, for the columns `wanted` accepts.
template <typename Wanted>
bool BandMoves(const Comparison& c, const Sampling& s, int row, Wanted wanted) {
    for (int pass = 0; pass < 2; ++pass) {
        const int offset = pass * s.square;
        for (int x = 0; x < c.width(); x += s.cell) {
            // The limit is not scaled for a square cut at the edge: 2 columns of 8 rows give at
            // most 16 pixels, which cannot exceed 32.
            if (wanted(x) && c.ChangedPixels(row + offset, x + offset, s.square) > s.limit) {
                return true;
            }
        }
    }
    return false;
}

bool WholePictureMoves(const Comparison& c) {
    const Sampling s = WholePictureSampling(c.width());
    for (int y = FirstRow(c.height(), s.cell); y < c.height(); y += s.cell) {
        if (BandMoves(c, s, y, [](int) { return true; })) {
            return true;
        }
    }
    return false;
}

bool RectanglesMove(const Comparison& c, std::span<const MotionRect> rectangles) {
    const Sampling& s = kRectangleSampling;
    for (const MotionRect& r : rectangles) {
        // Rectangle rows turned over: buffer rows count from the bottom.
        const int64_t top = int64_t{c.height()} - 1 - r.bottom;
        const int64_t bottom = int64_t{c.height()} - 1 - r.top;
        for (int y = FirstRow(c.height(), s.cell); y < c.height(); y += s.cell) {
            // With height 240, a rectangle from 40 to 100 admits bands starting at rows 139 to
            // 198. Only the starting row is tested, so squares may reach past the rectangle.
            if (y < top || y >= bottom) {
                continue;
            }
            if (BandMoves(c, s, y, [&r](int x) { return x >= r.left && x < r.right; })) {
                return true;
            }
        }
    }
    return false;
}

// Whether the picture moved, or nothing when it is not examined.
std::optional<bool> Examine(std::span<const uint8_t> current, std::span<const uint8_t> reference,
                            int width, int height, int sensitivity,
                            std::span<const MotionRect> rectangles) {
    if (width <= 0 || height <= 0) {
        return std::nullopt;
    }
    const std::size_t bytes =
        static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3;
    const std::size_t largest = rectangles.empty()
                                    ? kMotionWholePictureBytes
                                    : std::min(kMotionReferenceBytes, reference.size());
    // An empty result, unlike false, makes the callers keep their old reference.
    if (bytes > largest || bytes > reference.size() || current.size() < bytes) {
        return std::nullopt;
    }
    // Sensitivities above 39 make every pixel a changed one.
    const auto threshold =
        static_cast<int>(std::clamp<int64_t>(79 - 2 * int64_t{sensitivity}, -1, 255));
    const Comparison comparison(current, reference, width, height, threshold);
    return rectangles.empty() ? WholePictureMoves(comparison)
                              : RectanglesMove(comparison, rectangles);
}

}  // namespace

bool DetectMotion(std::span<const uint8_t> current, std::span<uint8_t> reference, int width,
                  int height, int sensitivity, std::span<const MotionRect> rectangles) {
    const std::optional<bool> moved =
        Examine(current, reference, width, height, sensitivity, rectangles);
    if (!moved) {
        return false;
    }
    // Copied only after the comparison, which needs the old reference; Examine has checked that
    // both buffers hold this many bytes.
    std::memcpy(reference.data(), current.data(),
                static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
    return *moved;
}

// The first picture is compared with zeros. Equal sizes let the buffers trade places without
// shrinking the room for a capture.
MotionDetector::MotionDetector()
    : picture_(kMotionReferenceBytes, 0), reference_(kMotionReferenceBytes, 0) {}

bool MotionDetector::Detect(int width, int height, int sensitivity,
                            std::span<const MotionRect> rectangles) {
    const std::optional<bool> moved =
        Examine(picture_, reference_, width, height, sensitivity, rectangles);
    if (!moved) {
        return false;
    }
    // No pixels move, so a span taken from picture() earlier now views the reference; take a new
    // one for the next picture.
    std::swap(picture_, reference_);
    return *moved;
}

}  // namespace pv::viewercontrol
