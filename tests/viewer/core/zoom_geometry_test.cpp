// The zoom view's arithmetic as tables: enlarged sizes with their rounding,
// the point carried between levels, and the edge zones with their steps and
// cursor files, bounds included.
#include <gtest/gtest.h>

#include <string>

#include "pv/viewer/core/zoom_geometry.h"

namespace pv::viewer {
namespace {

// Checks the zoom arithmetic against tables of literal results, so no expected value is computed
// by the code under test. A level adds a quarter of the original size: 640 at level 21 becomes 640
// * 25 / 4 = 4000. Sizes, carried points and edge zones are tested independently, with no shared
// state. In the last test the zone found for a point is also the input for its step and cursor
// file.
TEST(ZoomGeometry, EnlargedSizeRoundsHalvesToEven) {
    struct Case {
        int width, height, level;
        ZoomedSize expected;
    };
    const Case cases[] = {
        {640, 480, 0, {640, 480}},
        {640, 480, 1, {800, 600}},
        {640, 480, 4, {1280, 960}},
        {320, 240, 4, {640, 480}},
        {320, 240, 5, {720, 540}},
        {640, 360, 1, {800, 450}},
        {640, 480, 21, {4000, 3000}},
        {0, 0, 7, {0, 0}},
        {2, 6, 1, {2, 8}},      // 2.5 to 2, 7.5 to 8
        {10, 14, 3, {18, 24}},  // 17.5 to 18, 24.5 to 24
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ZoomedPictureSize(c.width, c.height, c.level), c.expected)
            << c.width << "x" << c.height << " level " << c.level;
    }
    EXPECT_FALSE(ZoomedPictureSize(640, 480, 0).LargerThanViewport());
    // Level 4 doubles 320 x 240 to exactly 640 x 480, which still counts as fitting; level 5 gives
    // 720 x 540 and no longer does.
    EXPECT_FALSE(ZoomedPictureSize(320, 240, 4).LargerThanViewport());
    EXPECT_TRUE(ZoomedPictureSize(320, 240, 5).LargerThanViewport());
    EXPECT_TRUE(ZoomedPictureSize(640, 360, 1).LargerThanViewport());  // wider only
}

// A point scales by (4 + to) / (4 + from) and is then rounded: 639 from level 20 to 21 is 665.625,
// so 666, while 2 from level 0 to 1 is 2.5 and goes to the even 2.
TEST(ZoomGeometry, PointCarriedBetweenLevels) {
    struct Case {
        float point;
        int from, to;
        std::int32_t expected;
    };
    const Case cases[] = {
        {100, 0, 1, 125}, {125, 1, 0, 100},   {0, 5, 6, 0},       {2, 0, 1, 2},
        {6, 0, 1, 8},     {639, 20, 21, 666}, {480, 21, 20, 461},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ScaleToLevel(c.point, c.from, c.to), c.expected)
            << c.point << " from " << c.from << " to " << c.to;
    }
}

TEST(ZoomGeometry, EdgeZonesStepsAndCursorsWithTheirBounds) {
    struct Case {
        int x, y;
        EdgeZone zone;
        // The vertical step comes first, then the horizontal: Up is {10, 0} and Left is {0, 10}.
        // The UpLeft rows cannot reveal a swap, since both their numbers are 10.
        EdgeStep step;
        std::string cursor;
    };
    // Rows sit one pixel either side of a bound: in the left band y 449 is still Left, 450 is no
    // zone and 451 is DownLeft.
    const Case cases[] = {
        {15, 15, EdgeZone::UpLeft, {10, 10}, "icon/LU.ico"},
        {1, 1, EdgeZone::UpLeft, {10, 10}, "icon/LU.ico"},
        {29, 29, EdgeZone::UpLeft, {10, 10}, "icon/LU.ico"},
        {15, 240, EdgeZone::Left, {0, 10}, "icon/L.ico"},
        {1, 31, EdgeZone::Left, {0, 10}, "icon/L.ico"},
        {1, 449, EdgeZone::Left, {0, 10}, "icon/L.ico"},
        {1, 451, EdgeZone::DownLeft, {-10, 10}, "icon/LD.ico"},
        {29, 479, EdgeZone::DownLeft, {-10, 10}, "icon/LD.ico"},
        {611, 1, EdgeZone::UpRight, {10, -10}, "icon/RU.ico"},
        {639, 240, EdgeZone::Right, {0, -10}, "icon/R.ico"},
        {620, 470, EdgeZone::DownRight, {-10, -10}, "icon/RD.ico"},
        {31, 1, EdgeZone::Up, {10, 0}, "icon/U.ico"},
        {609, 29, EdgeZone::Up, {10, 0}, "icon/U.ico"},
        {300, 470, EdgeZone::Down, {-10, 0}, "icon/D.ico"},
        // The bounds and everything beyond them lie in no zone.
        {15, 30, EdgeZone::None, {}, ""},
        {15, 450, EdgeZone::None, {}, ""},
        {15, 0, EdgeZone::None, {}, ""},
        {15, 480, EdgeZone::None, {}, ""},
        {0, 240, EdgeZone::None, {}, ""},
        {30, 240, EdgeZone::None, {}, ""},
        {30, 15, EdgeZone::None, {}, ""},
        {610, 240, EdgeZone::None, {}, ""},
        {610, 15, EdgeZone::None, {}, ""},
        {640, 240, EdgeZone::None, {}, ""},
        {300, 240, EdgeZone::None, {}, ""},
        {-5, 10, EdgeZone::None, {}, ""},
        {700, 470, EdgeZone::None, {}, ""},
    };
    for (const Case& c : cases) {
        const EdgeZone zone = EdgeZoneAt(c.x, c.y);
        EXPECT_EQ(zone, c.zone) << c.x << "," << c.y;
        EXPECT_EQ(EdgeStepOf(zone), c.step) << c.x << "," << c.y;
        EXPECT_EQ(std::string(EdgeCursorFile(zone)), c.cursor) << c.x << "," << c.y;
    }
}

}  // namespace
}  // namespace pv::viewer
