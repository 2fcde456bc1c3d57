// The full-screen grids on three screen sizes: the unit of every layout,
// named tiles, and that every layout's tiles cover its grid once, with no
// overlap and no gap.
#include <gtest/gtest.h>

#include <vector>

#include "pv/viewer/core/view_modes.h"
#include "viewer/mainwindow/full_screen_grid.h"

namespace pv::viewer {
namespace {

// Checks the full-screen layouts in three stages: the pixel size of one grid unit, the pixel
// rectangles of chosen tiles, and the shape of the grids in whole units. The first two look up a
// grid by view mode, derive its unit from the client area and, for tiles, scale a place by that
// unit. The last needs no screen size, because coverage is a property of the unit cells alone.
struct ClientArea {
    int width, height;
};

TEST(FullScreenGrid, UnitsOnThreeScreens) {
    struct Case {
        ClientArea client;
        std::int32_t mode;
        int unitWidth, unitHeight;
    };
    // A unit is the client side divided by the grid's units per side, with halves going to the
    // even number: 1366 / 4 = 341.5 gives 342, but 1025 / 2 = 512.5 gives 512. Width and height
    // round separately, so a unit need not keep the screen's proportions.
    const Case cases[] = {
        {{1024, 768}, kViewFour, 512, 384},      {{1024, 768}, kViewSix, 341, 256},
        {{1024, 768}, kViewEight, 256, 192},     {{1024, 768}, kViewNine, 341, 256},
        {{1024, 768}, kViewSixteen, 256, 192},   {{1366, 768}, kViewFour, 683, 384},
        {{1366, 768}, kViewSix, 455, 256},       {{1366, 768}, kViewEight, 342, 192},
        {{1366, 768}, kViewTen, 342, 192},       {{1366, 768}, kViewThirteen, 342, 192},
        {{1366, 768}, kViewSixteen, 342, 192},   {{1280, 1024}, kViewSix, 427, 341},
        {{1280, 1024}, kViewNine, 427, 341},     {{1280, 1024}, kViewFour, 640, 512},
        {{1280, 1024}, kViewThirteen, 320, 256}, {{1025, 769}, kViewFour, 512, 384},
    };
    for (const Case& c : cases) {
        const FullScreenGrid* grid = FullScreenGridOf(c.mode);
        // A mode without a grid yields null, so the test has to stop here before the pointer is
        // dereferenced below.
        ASSERT_NE(grid, nullptr) << c.mode;
        const GridUnit unit = GridUnitOf(*grid, c.client.width, c.client.height);
        EXPECT_EQ(unit.width, c.unitWidth) << c.client.width << " mode " << c.mode;
        EXPECT_EQ(unit.height, c.unitHeight) << c.client.height << " mode " << c.mode;
    }
    for (std::int32_t mode : {0, 1, 9, 10}) {
        EXPECT_EQ(FullScreenGridOf(mode), nullptr) << mode;
    }
}

TEST(FullScreenGrid, NamedTiles) {
    struct Case {
        ClientArea client;
        std::int32_t mode;
        int place;  // from 1
        PanelRect rect;
    };
    // Tiles are whole multiples of the rounded unit, so neighbours meet exactly: in the six layout
    // on 1024 x 768, place 1 spans two units, 2 * 341 = 682, and place 3 starts at 682. The
    // leftover pixels of 1024 - 3 * 341 = 1 stay uncovered.
    const Case cases[] = {
        {{1024, 768}, kViewFour, 4, {512, 384, 512, 384}},
        {{1024, 768}, kViewSix, 1, {0, 0, 682, 512}},
        {{1024, 768}, kViewSix, 3, {682, 256, 341, 256}},
        {{1024, 768}, kViewEight, 1, {0, 0, 768, 576}},
        {{1024, 768}, kViewEight, 2, {768, 0, 256, 192}},
        {{1024, 768}, kViewEight, 8, {768, 576, 256, 192}},
        {{1366, 768}, kViewTen, 2, {684, 0, 684, 384}},
        {{1366, 768}, kViewThirteen, 5, {1026, 192, 342, 192}},
        {{1366, 768}, kViewSixteen, 16, {1026, 576, 342, 192}},
        // The third column ends at pixel 1281, one beyond the client area.
        {{1280, 1024}, kViewSix, 6, {854, 682, 427, 341}},
        {{1280, 1024}, kViewNine, 9, {854, 682, 427, 341}},
    };
    for (const Case& c : cases) {
        const FullScreenGrid* grid = FullScreenGridOf(c.mode);
        ASSERT_NE(grid, nullptr);
        const GridUnit unit = GridUnitOf(*grid, c.client.width, c.client.height);
        // Places are numbered from 1 in the table but stored from index 0.
        EXPECT_EQ(PlaceRect(grid->places[static_cast<std::size_t>(c.place - 1)], unit), c.rect)
            << "mode " << c.mode << " place " << c.place;
    }
}

TEST(FullScreenGrid, TilesCoverTheGridOnceWithoutGaps) {
    const std::vector<std::pair<std::int32_t, std::size_t>> modes = {
        {kViewFour, 4}, {kViewSix, 6},       {kViewEight, 8},    {kViewNine, 9},
        {kViewTen, 10}, {kViewThirteen, 13}, {kViewSixteen, 16},
    };
    for (const auto& [mode, tiles] : modes) {
        const FullScreenGrid* grid = FullScreenGridOf(mode);
        ASSERT_NE(grid, nullptr);
        EXPECT_EQ(grid->places.size(), tiles) << mode;
        // Each unit cell of the grid belongs to exactly one place.
        std::vector<int> cover(static_cast<std::size_t>(grid->units * grid->units), 0);
        for (const GridPlace& place : grid->places) {
            for (int row = place.row; row < place.row + place.rows; ++row) {
                for (int column = place.column; column < place.column + place.columns; ++column) {
                    // Both upper bounds must hold before the cell is counted, as a column past the
                    // edge would otherwise be counted in the next row, and a row past the edge
                    // would write outside the vector.
                    ASSERT_LT(row, grid->units) << mode;
                    ASSERT_LT(column, grid->units) << mode;
                    ++cover[static_cast<std::size_t>(row * grid->units + column)];
                }
            }
        }
        for (std::size_t cell = 0; cell < cover.size(); ++cell) {
            // A count of 0 is a gap and 2 or more an overlap. The cell number reads back as row
            // and column: in a grid of 3 units, cell 7 is row 2, column 1.
            EXPECT_EQ(cover[cell], 1) << "mode " << mode << " cell " << cell;
        }
    }
}

}  // namespace
}  // namespace pv::viewer
