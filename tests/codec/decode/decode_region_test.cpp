// The post-filter levels and region a decode rectangle selects.
#include <gtest/gtest.h>

#include "codec/decode_region.h"

namespace pv::codec {
namespace {

// ApplyDecodeRect is run for a picture of 11 by 9 macroblocks, 176x144 pixels. The mode selects
// the luma and chroma levels, and the pixel rectangle selects a macroblock range whose ends are
// inclusive.
TEST(DecodeRegion, ModesSelectTheirLevelPairs) {
    const int pairs[10][2] = {{0, 0}, {1, 0}, {1, 1}, {2, 0}, {2, 1},
                              {2, 2}, {3, 0}, {3, 1}, {3, 2}, {3, 3}};
    for (int8_t mode = 0; mode < 10; ++mode) {
        PostFilterSettings s;
        ApplyDecodeRect({mode, 0, 0, 4096, 4096}, 11, 9, &s);
        EXPECT_EQ(s.lumaLevel, pairs[mode][0]) << int{mode};
        EXPECT_EQ(s.chromaLevel, pairs[mode][1]) << int{mode};
        EXPECT_EQ(s.On(), mode != 0);
    }
    // Other modes keep the pair.
    PostFilterSettings s;
    // Mode 5 first sets a pair other than zero, so a reset by the invalid modes on the same object
    // would show.
    ApplyDecodeRect({5, 0, 0, 4096, 4096}, 11, 9, &s);
    ApplyDecodeRect({10, 0, 0, 4096, 4096}, 11, 9, &s);
    ApplyDecodeRect({-1, 0, 0, 4096, 4096}, 11, 9, &s);
    EXPECT_EQ(s.lumaLevel, 2);
    EXPECT_EQ(s.chromaLevel, 2);
}

TEST(DecodeRegion, RegionCoversAtLeastTwoMacroblocksInsideThePicture) {
    struct Case {
        DecodeRect rect;
        FilterRegion region;
    };
    // Pixels divide by 16: 40..139 gives columns 2..8 and 24..93 gives rows 1..5. A single
    // macroblock is widened towards the inside, so pixel 175 in column 10 gives 9..10.
    const Case cases[] = {
        {{0, 0, 0, 4096, 4096}, {0, 10, 0, 8}},  // the whole picture
        {{0, 0, 0, 1, 1}, {0, 1, 0, 1}},         // one pixel still spans two
        {{0, 40, 24, 100, 70}, {2, 8, 1, 5}},    // pixels 40..139, 24..93
        {{0, 175, 143, 1, 1}, {9, 10, 7, 8}},    // the last pixel
        {{0, -500, -20, 10, 10}, {0, 1, 0, 1}},  // before the picture
        {{0, 9000, 9000, 16, 16}, {9, 10, 7, 8}},
    };
    for (const Case& c : cases) {
        // Fresh settings keep one case's region from hiding a failure in the next.
        PostFilterSettings s;
        ApplyDecodeRect(c.rect, 11, 9, &s);
        EXPECT_EQ(s.region.x0, c.region.x0) << c.rect.x;
        EXPECT_EQ(s.region.x1, c.region.x1) << c.rect.x;
        EXPECT_EQ(s.region.y0, c.region.y0) << c.rect.y;
        EXPECT_EQ(s.region.y1, c.region.y1) << c.rect.y;
    }
}

}  // namespace
}  // namespace pv::codec
