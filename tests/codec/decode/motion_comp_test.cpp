/*
 * Checks motion-compensated prediction against plain arithmetic on a synthetic plane, chroma
 * vector rounding against small tables, and the fast kernels against their scalar counterparts on
 * random samples. The plane's samples follow from their coordinates, so an expected value can be
 * worked out from the vector alone. The kernel test has no such values: it proves only that both
 * paths agree, and relies on the prediction tests for the arithmetic itself.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "codec/chroma_vector.h"
#include "codec/motion_comp.h"
#include "codec/motion_comp_kernels.h"

namespace pv::codec {
namespace {

// A 32 x 32 reference plane with sample value 4 * x + y (distinct values).
struct Reference {
    // The largest sample is 4 * 31 + 31 = 155, so nothing wraps in a byte. A step right adds 4 and
    // a step down adds 1, which makes swapped axes show up.
    std::vector<uint8_t> samples = std::vector<uint8_t>(32 * 32);
    Reference() {
        for (int y = 0; y < 32; ++y) {
            for (int x = 0; x < 32; ++x)
                samples[y * 32 + x] = static_cast<uint8_t>(4 * x + y);
        }
    }
    PlaneRef Plane() { return {samples.data(), 32, 32, 32}; }
    int At(int x, int y) const { return samples[y * 32 + x]; }
};

TEST(PredictBlock, HalfSampleModesAndRounding) {
    Reference ref;
    uint8_t out[64];
    struct Case {
        int mvx, mvy, rounding;
    };
    const Case cases[] = {{0, 0, 0}, {2, -4, 0}, {1, 0, 0},  {1, 0, 1},
                          {0, 1, 0}, {0, 1, 1},  {3, -1, 0}, {3, -1, 1}};
    for (const auto& tc : cases) {
        PredictBlock(out, 8, ref.Plane(), 8, 8, tc.mvx, tc.mvy, 8, 8, tc.rounding);
        for (int r = 0; r < 8; ++r) {
            for (int c = 0; c < 8; ++c) {
                // Vectors count half samples. The shift rounds down, so -1 becomes whole offset -1
                // with the half bit still set, meaning half a sample up.
                const int x = 8 + c + (tc.mvx >> 1);
                const int y = 8 + r + (tc.mvy >> 1);
                int expected = ref.At(x, y);
                if ((tc.mvx & 1) && (tc.mvy & 1)) {
                    // For vector (3, -1) the first output averages 43, 47, 44 and 48, whose sum is
                    // 182. Rounding 0 gives 184 >> 2 = 46 and rounding 1 gives 183 >> 2 = 45.
                    expected = (ref.At(x, y) + ref.At(x + 1, y) + ref.At(x, y + 1) +
                                ref.At(x + 1, y + 1) + 2 - tc.rounding) >>
                               2;
                } else if (tc.mvx & 1) {
                    expected = (ref.At(x, y) + ref.At(x + 1, y) + 1 - tc.rounding) >> 1;
                } else if (tc.mvy & 1) {
                    expected = (ref.At(x, y) + ref.At(x, y + 1) + 1 - tc.rounding) >> 1;
                }
                ASSERT_EQ(out[r * 8 + c], expected)
                    << tc.mvx << "," << tc.mvy << " r" << tc.rounding << " at " << r << "," << c;
            }
        }
    }
}

TEST(PredictBlock, VectorsOutsideThePictureRepeatEdgeSamples) {
    Reference ref;
    uint8_t out[256];
    // Two samples left of column 0: every column reads column 0.
    PredictBlock(out, 16, ref.Plane(), 0, 0, -4, 0, 16, 16, 0);
    for (int r = 0; r < 16; ++r) {
        EXPECT_EQ(out[r * 16], ref.At(0, r));
        EXPECT_EQ(out[r * 16 + 1], ref.At(0, r));
        EXPECT_EQ(out[r * 16 + 2], ref.At(0, r));
        // Column 3 reads x = 3 - 2 = 1, the first one past the repeated edge.
        EXPECT_EQ(out[r * 16 + 3], ref.At(1, r));
    }
    // Far outside below-right with half samples: the corner sample.
    PredictBlock(out, 16, ref.Plane(), 16, 16, 4001, 3999, 16, 16, 0);
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(out[i], ref.At(31, 31));
    // Hostile vector sizes still read inside the plane.
    PredictBlock(out, 16, ref.Plane(), 16, 16, INT32_MIN / 4, INT32_MAX / 4, 16, 16, 1);
    for (int r = 0; r < 16; ++r)
        EXPECT_EQ(out[r * 16], ref.At(0, 31));
}

TEST(PredictBlock, ChromaVectors) {
    struct Case {
        int v, expected;
    };
    // A chroma fraction of any size becomes a half sample: 5 is 1.25 chroma samples and gives 3,
    // or 1.5. Negative vectors mirror positive ones.
    for (const Case& tc : {Case{0, 0}, Case{1, 1}, Case{2, 1}, Case{3, 1}, Case{4, 2}, Case{5, 3},
                           Case{-1, -1}, Case{-2, -1}, Case{-4, -2}, Case{-5, -3}}) {
        EXPECT_EQ(ChromaVectorFromOne(tc.v), tc.expected) << tc.v;
    }
    // Sum of four vectors: sixteenth-sample rounding table.
    for (const Case& tc : {Case{0, 0}, Case{3, 1}, Case{8, 1}, Case{14, 2}, Case{16, 2},
                           Case{19, 3}, Case{-3, -1}, Case{-14, -2}, Case{-32, -4}}) {
        // Here 16 is one whole chroma sample, or 2 in the result. A remainder of 3 already gives a
        // half and 14 goes up to the next whole, so 19 = 16 + 3 gives 3.
        EXPECT_EQ(ChromaVectorFromSum(tc.v), tc.expected) << tc.v;
    }
}

TEST(MotionKernels, FastPathsEqualScalar) {
    std::mt19937 rng(7);
    std::vector<uint8_t> src(40 * 40);
    for (auto& s : src)
        s = static_cast<uint8_t>(rng());
    for (int mode = 0; mode < 4; ++mode) {
        for (int rounding = 0; rounding < 2; ++rounding) {
            for (int w : {8, 16}) {
                uint8_t a[16 * 16];
                uint8_t b[16 * 16];
                kernels::Interpolate(mode, a, 16, src.data() + 3, 40, w, w, rounding);
                kernels::InterpolateScalar(mode, b, 16, src.data() + 3, 40, w, w, rounding);
                // Only the w x w block is compared, because at width 8 the rest of both arrays is
                // still uninitialised.
                for (int r = 0; r < w; ++r) {
                    for (int c = 0; c < w; ++c)
                        ASSERT_EQ(a[r * 16 + c], b[r * 16 + c]);
                }
                // Averaging reads its destination too, so both start with equal contents. With all
                // 256 bytes set, the full comparison below also catches writes outside an 8 x 8
                // block.
                std::copy(src.begin(), src.begin() + 256, a);
                std::copy(src.begin(), src.begin() + 256, b);
                kernels::Average(a, 16, src.data() + 300, 40, w, w);
                kernels::AverageScalar(b, 16, src.data() + 300, 40, w, w);
                for (int i = 0; i < 256; ++i)
                    ASSERT_EQ(a[i], b[i]);
            }
        }
    }
}

}  // namespace
}  // namespace pv::codec
