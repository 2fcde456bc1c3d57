// The SSE2 count of changed pixels against the portable one on random and
// edge-case runs: lengths around the 16- and 48-byte blocks, differences at
// the threshold, thresholds at their limits, and buffers exactly as long as
// the run (a read past it fails under the address sanitizer).
#include "viewercontrol/motion/changed_pixels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace pv::viewercontrol {
namespace {

enum class Fill { Random, Equal, AllChanged, OneByteAtThreshold, LastPixelOnly };

// What the count must be besides the same in both versions.
enum class Expect { Same, Every, None, OddPixels, One };

struct CountCase {
    const char* name;
    Fill fill;
    int threshold;
    Expect expect;
};

std::pair<std::vector<uint8_t>, std::vector<uint8_t>> Runs(Fill fill, std::size_t pixels,
                                                           int threshold, std::mt19937& random) {
    std::vector<uint8_t> current(pixels * 3), reference(pixels * 3);
    std::uniform_int_distribution<int> byte(0, 255);
    for (std::size_t i = 0; i < current.size(); ++i) {
        current[i] = static_cast<uint8_t>(byte(random));
        reference[i] = fill == Fill::Random ? static_cast<uint8_t>(byte(random)) : current[i];
    }
    for (std::size_t p = 0; p < pixels; ++p) {
        const std::size_t at = p * 3 + p % 3;  // a different byte of each pixel
        if (fill == Fill::AllChanged) {
            current[at] = 0;
            reference[at] = 255;
        } else if (fill == Fill::OneByteAtThreshold) {
            // Even pixels differ by exactly the threshold, odd ones by one more.
            const int by = threshold + static_cast<int>(p % 2);
            current[at] = 0;
            reference[at] = static_cast<uint8_t>(std::min(by, 255));
        }
    }
    if (fill == Fill::LastPixelOnly && pixels > 0) {
        current.back() = 0;
        reference.back() = 255;
    }
    return {current, reference};
}

TEST(ChangedPixels, Sse2CountsAsThePortableVersion) {
    const CountCase cases[] = {
        {"random, threshold 0", Fill::Random, 0, Expect::Same},
        {"random, threshold 69", Fill::Random, 69, Expect::Same},
        {"random, threshold 200", Fill::Random, 200, Expect::Same},
        {"random, threshold -1: every pixel", Fill::Random, -1, Expect::Every},
        {"random, threshold 255: none", Fill::Random, 255, Expect::None},
        {"equal runs", Fill::Equal, 0, Expect::None},
        {"equal runs, threshold -1", Fill::Equal, -1, Expect::Every},
        {"every pixel by 255, threshold 254", Fill::AllChanged, 254, Expect::Every},
        {"every pixel by 255, threshold 255", Fill::AllChanged, 255, Expect::None},
        {"at the threshold and one above, 0", Fill::OneByteAtThreshold, 0, Expect::OddPixels},
        {"at the threshold and one above, 69", Fill::OneByteAtThreshold, 69, Expect::OddPixels},
        {"at the threshold and one above, 127", Fill::OneByteAtThreshold, 127, Expect::OddPixels},
        {"at the threshold and one above, 128", Fill::OneByteAtThreshold, 128, Expect::OddPixels},
        {"at the threshold and one above, 254", Fill::OneByteAtThreshold, 254, Expect::OddPixels},
        {"only the last byte", Fill::LastPixelOnly, 100, Expect::One},
    };
    std::mt19937 random(46);
    for (const CountCase& c : cases) {
        for (std::size_t pixels = 0; pixels <= 70; ++pixels) {
            SCOPED_TRACE(std::string(c.name) + ", pixels " + std::to_string(pixels));
            const auto [current, reference] = Runs(c.fill, pixels, c.threshold, random);
            const int portable =
                CountChangedPixelsPortable(current.data(), reference.data(), pixels, c.threshold);
            EXPECT_EQ(CountChangedPixelsSse2(current.data(), reference.data(), pixels, c.threshold),
                      portable);
            const auto n = static_cast<int>(pixels);
            switch (c.expect) {
                case Expect::Same:
                    break;
                case Expect::Every:
                    EXPECT_EQ(portable, n);
                    break;
                case Expect::None:
                    EXPECT_EQ(portable, 0);
                    break;
                case Expect::OddPixels:
                    EXPECT_EQ(portable, n / 2);
                    break;
                case Expect::One:
                    EXPECT_EQ(portable, n > 0 ? 1 : 0);
                    break;
            }
        }
    }
}

// A square's count, and that of each kernel, against the portable count of
// its rows, for every square size and row count, on pictures whose rows hold other pixels before
// and after the square (which must not count) and that end with the square's last byte (a read past
// it fails under the address sanitizer).
TEST(ChangedPixels, SquareCountsAsThePortableRows) {
    struct SquareCase {
        const char* name;
        int changedOneIn;  // a byte of one pixel in this many differs
        int threshold;
    };
    const SquareCase cases[] = {
        {"every byte random, threshold 69", 1, 69},
        {"every byte random, threshold 0", 1, 0},
        {"every byte random, threshold 254", 1, 254},
        {"sparse changes by the threshold or one more, 69", 5, 69},
        {"sparse changes, threshold 255: none", 3, 255},
        {"sparse changes, threshold -1: every pixel", 3, -1},
    };
    std::mt19937 random(4646);
    std::uniform_int_distribution<int> byte(0, 255);
    for (const SquareCase& c : cases) {
        for (const int size : {2, 4, 8}) {
            for (int rows = 1; rows <= size; ++rows) {
                SCOPED_TRACE(std::string(c.name) + ", size " + std::to_string(size) + ", rows " +
                             std::to_string(rows));
                // Rows of 3 x size pixels; the square starts at pixel `size`.
                const std::size_t stride = static_cast<std::size_t>(9 * size);
                const std::size_t start = static_cast<std::size_t>(3 * size);
                const std::size_t length = (rows - 1) * stride + start + 3 * size;
                std::vector<uint8_t> current(length), reference(length);
                for (std::size_t i = 0; i < length; ++i) {
                    current[i] = static_cast<uint8_t>(byte(random));
                    reference[i] = current[i];
                    if (c.changedOneIn == 1) {
                        reference[i] = static_cast<uint8_t>(byte(random));
                    } else if ((i / 3) % c.changedOneIn == 0 && i % 3 == (i / 3) % 3) {
                        const int by = std::max(c.threshold, 0) + static_cast<int>(i / 3 % 2);
                        current[i] = 0;
                        reference[i] = static_cast<uint8_t>(std::min(by, 255));
                    }
                }
                int expected = 0;
                for (int row = 0; row < rows; ++row) {
                    const std::size_t at = row * stride + start;
                    expected += CountChangedPixelsPortable(
                        current.data() + at, reference.data() + at, size, c.threshold);
                }
                EXPECT_EQ(
                    CountChangedPixelsInSquare(current.data() + start, reference.data() + start,
                                               stride, rows, size, c.threshold),
                    expected);
                // Each kernel this build and processor have, for the
                // thresholds the kernels take.
                if (c.threshold < 0 || c.threshold > 255)
                    continue;
                for (const SquareCounter count :
                     {Sse2SquareCounter(size), Avx2SquareCounter(size)}) {
                    if (count != nullptr) {
                        EXPECT_EQ(count(current.data() + start, reference.data() + start, stride,
                                        rows, c.threshold),
                                  expected);
                    }
                }
            }
        }
    }
}

}  // namespace
}  // namespace pv::viewercontrol
