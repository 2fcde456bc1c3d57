// The motion pages' values as tables: the region factor from the picture
// height a control reports, the scaled regions with their rounding, and the
// typed output-trigger on-times.
#include <gtest/gtest.h>

#include "viewer/recording/motion_page_values.h"

namespace pv::viewer {
namespace {

// The rows sit on both sides of each border: above 240 gives 2.0, 121 to 240 gives 1.0 and 120 or
// less gives 0.5, a negative height included. Zero stands apart: it gives 2.0 for the viewer
// control and 1.0 otherwise.
TEST(RegionFactorTest, HeightsAndControls) {
    struct Row {
        std::int32_t height;
        bool viewerControl;
        double factor;
    };
    const Row rows[] = {
        {480, false, 2.0}, {241, true, 2.0}, {240, false, 1.0}, {121, true, 1.0}, {120, false, 0.5},
        {1, true, 0.5},    {-5, false, 0.5}, {0, false, 1.0},   {0, true, 2.0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.height);
        // Exact comparison holds because 0.5, 1.0 and 2.0 have exact binary values.
        EXPECT_EQ(RegionFactor(row.height, row.viewerControl), row.factor);
    }
}

// The third row decides the rounding: 5, 7, 9 and 11 halve to 2.5, 3.5, 4.5 and 5.5 and become 2,
// 4, 4 and 6, where rounding halves up would give 3, 4, 5 and 6.
TEST(ScaleRegionTest, RoundsHalvesToEven) {
    struct Row {
        MotionRegion region;
        double factor;
        MotionRegion sent;
    };
    const Row rows[] = {
        {{10, 20, 110, 120}, 2.0, {20, 40, 220, 240}},
        {{10, 20, 110, 120}, 0.5, {5, 10, 55, 60}},
        {{5, 7, 9, 11}, 0.5, {2, 4, 4, 6}},
        {{8, 16, 103, 95}, 1.0, {8, 16, 103, 95}},
        {{0, 0, 319, 239}, 2.0, {0, 0, 638, 478}},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(ScaleRegion(row.region, row.factor), row.sent);
    }
}

// The limit applies before rounding: 9999.4 would round to 9999 and is still refused.
TEST(ParseOnTimeTest, AcceptsZeroTo9999Seconds) {
    struct Row {
        const char* text;
        std::optional<std::int32_t> seconds;
    };
    const Row rows[] = {
        {"0", 0},
        {"15", 15},
        {" 30 ", 30},
        {"9999", 9999},
        {"0009", 9},
        {"7.5", 8},
        {"6.5", 6},
        {"9999.4", std::nullopt},
        {"10000", std::nullopt},
        {"9999.6", std::nullopt},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {".", std::nullopt},
        {"-1", std::nullopt},
        {"+5", std::nullopt},
        {"12a", std::nullopt},
        {"1e3", std::nullopt},
        {"1.2.3", std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(ParseOnTime(row.text), row.seconds);
    }
}

}  // namespace
}  // namespace pv::viewer
