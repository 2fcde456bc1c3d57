// The region a drag on the 320 x 240 editor draws: the corners ordered,
// clamped into the picture, widened to whole 8 x 8 blocks; and its list text.
#include <gtest/gtest.h>

#include "viewer/settings/region_drag.h"

namespace pv::viewer {
namespace {

TEST(RegionDrag, ADragBecomesWholeBlocksInsideThePicture) {
    struct Row {
        const char* what;
        DragRect drag;
        MotionRegion region;
    };
    const Row rows[] = {
        {"a click without movement: one block", {5, 5, 5, 5}, {0, 0, 7, 7}},
        {"drawn up and to the left", {100, 50, 20, 10}, {16, 8, 103, 55}},
        {"beyond the right and bottom edges", {300, 230, 400, 300}, {296, 224, 319, 239}},
        {"the whole picture", {0, 0, 319, 239}, {0, 0, 319, 239}},
        {"beyond the left and top edges", {-40, -9, 9, 17}, {0, 0, 15, 23}},
        {"on block edges", {8, 16, 15, 23}, {8, 16, 15, 23}},
        // Wholly outside: the nearest blocks inside, never a rectangle whose
        // left lies right of its right.
        {"wholly right of the picture", {400, 10, 500, 20}, {312, 8, 319, 23}},
        {"wholly below the picture", {30, 260, 50, 900}, {24, 232, 55, 239}},
        {"wholly above and left", {-50, -50, -10, -20}, {0, 0, 7, 7}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(RegionOfDrag(row.drag), row.region);
    }
}

TEST(RegionDrag, TheListTextJoinsTheCornersWithCommas) {
    EXPECT_EQ(RegionListText({8, 16, 103, 95}), "8 , 16 , 103 , 95");
    EXPECT_EQ(RegionListText({0, 0, 319, 239}), "0 , 0 , 319 , 239");
}

}  // namespace
}  // namespace pv::viewer
