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

}  // namespace
}  // namespace pv::viewercontrol
