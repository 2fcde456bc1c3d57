/*
 * Checks the layout lookups that need nothing but numbers: how many cameras a page holds, which
 * page a display position falls on, and where the panels of a multi-panel mode go. The functions
 * depend on each other's figures, since PageOf has to cut positions into pages of the size
 * CamerasPerPage gives, and that size has to match the places in MultiPanelLayout. Expected values
 * are written out as literals, so a changed rectangle or mode number must be changed here as well.
 */
#include <gtest/gtest.h>

#include <QRect>
#include <QRegion>

#include "viewer/mainwindow/layout_tables.h"

namespace pv::viewer {
namespace {

// The page size the paging commands use, and for the multi-panel modes that
// page, the number of places their layouts have.
TEST(CamerasPerPage, ByModeAndAsManyAsTheLayoutsPlaces) {
    const std::pair<std::int32_t, int> cases[] = {{0, 0}, {1, 1},  {2, 4},  {3, 6}, {4, 8},
                                                  {5, 9}, {6, 10}, {7, 13}, {8, 0}, {9, 0}};
    for (const auto& [mode, n] : cases) {
        EXPECT_EQ(CamerasPerPage(mode), n) << mode;
        // Mode 8 stays out of this comparison because its page size is 0 although its layout has
        // 16 places; mode 1 has a page size but no multi-panel layout.
        if (mode >= kViewFour && mode <= kViewThirteen) {
            ASSERT_NE(MultiPanelLayout(mode), nullptr) << mode;
            EXPECT_EQ(static_cast<int>(MultiPanelLayout(mode)->places.size()), n) << mode;
        }
    }
}

TEST(PageOf, PageAndFirstPosition) {
    struct Case {
        std::int32_t mode;
        int position, page, start;
    };
    // Positions and pages count from 1. Mode 2 at position 16 gives page (16 - 1) / 4 + 1 = 4,
    // which starts at 3 * 4 + 1 = 13. Modes 1 and 8 stay on page 1 with start 1 whatever the
    // position.
    const Case cases[] = {
        {2, 1, 1, 1},   {2, 4, 1, 1},   {2, 5, 2, 5},  {2, 16, 4, 13},
        {5, 9, 1, 1},   {5, 10, 2, 10}, {7, 13, 1, 1}, {7, 14, 2, 14},
        {3, 13, 3, 13}, {8, 11, 1, 1},  {8, 16, 1, 1}, {1, 7, 1, 1},
    };
    for (const Case& c : cases) {
        const PageChoice page = PageOf(c.mode, c.position);
        EXPECT_EQ(page.page, c.page) << c.mode << " " << c.position;
        EXPECT_EQ(page.pageStart, c.start) << c.mode << " " << c.position;
    }
}

// Each layout's places tile the area the layout covers, without gaps or
// overlaps, and every image is its panel less 4 pixels.
TEST(MultiPanelLayout, PlacesTileTheirAreaWithoutGaps) {
    struct Area {
        std::int32_t mode;
        QRect covered;
        std::size_t places;
    };
    const Area areas[] = {
        {2, {1, 1, 648, 488}, 4},  {3, {4, 5, 642, 480}, 6},  {4, {5, 5, 640, 480}, 8},
        {5, {4, 5, 642, 480}, 9},  {6, {1, 3, 648, 484}, 10}, {7, {3, 3, 644, 484}, 13},
        {8, {4, 4, 640, 480}, 16},
    };
    for (const Area& area : areas) {
        const Layout* layout = MultiPanelLayout(area.mode);
        ASSERT_NE(layout, nullptr) << area.mode;
        ASSERT_EQ(layout->places.size(), area.places);
        QRegion covered;
        // The united region alone would hide an overlap, so the panel areas are also summed and
        // compared with the area covered.
        long long sum = 0;
        for (const LayoutPlace& place : layout->places) {
            const QRect rect(place.panel.left, place.panel.top, place.panel.width,
                             place.panel.height);
            EXPECT_FALSE(covered.intersects(rect)) << area.mode;
            covered += rect;
            sum += static_cast<long long>(rect.width()) * rect.height();
            EXPECT_EQ(place.imageWidth, place.panel.width - 4);
            EXPECT_EQ(place.imageHeight, place.panel.height - 4);
        }
        EXPECT_EQ(covered, QRegion(area.covered)) << area.mode;
        EXPECT_EQ(sum, static_cast<long long>(area.covered.width()) * area.covered.height());
        EXPECT_EQ(layout->raisePanels, area.mode != 8);
    }
    EXPECT_EQ(MultiPanelLayout(1), nullptr);
    EXPECT_EQ(MultiPanelLayout(9), nullptr);
}

// Places that differ from the unit, as the tables give them.
TEST(MultiPanelLayout, SpanningAndWidenedPlaces) {
    // Places are indexed from 0, so place 1 is index 0. Here it spans two by two units of 214 by
    // 160, giving 428 by 320.
    const LayoutPlace& six1 = MultiPanelLayout(3)->places[0];
    EXPECT_EQ(six1.panel, (PanelRect{4, 5, 428, 320}));
    EXPECT_EQ(six1.imageWidth, 424);
    const LayoutPlace& eight1 = MultiPanelLayout(4)->places[0];
    EXPECT_EQ(eight1.panel, (PanelRect{5, 5, 480, 360}));
    const LayoutPlace& ten2 = MultiPanelLayout(6)->places[1];
    EXPECT_EQ(ten2.panel, (PanelRect{325, 3, 324, 244}));
    const LayoutPlace& thirteen2 = MultiPanelLayout(7)->places[1];
    EXPECT_EQ(thirteen2.panel, (PanelRect{327, 3, 160, 122}));
    EXPECT_EQ(thirteen2.imageHeight, 118);
    const LayoutPlace& thirteen10 = MultiPanelLayout(7)->places[9];
    EXPECT_EQ(thirteen10.panel, (PanelRect{3, 367, 162, 120}));
    EXPECT_EQ(thirteen10.imageWidth, 158);
    // Place 6 of nine is row 2, column 3: left 4 + 2 * 214 = 432, top 5 + 160 = 165.
    const LayoutPlace& nine6 = MultiPanelLayout(5)->places[5];
    EXPECT_EQ(nine6.panel, (PanelRect{432, 165, 214, 160}));
    const LayoutPlace& sixteen7 = MultiPanelLayout(8)->places[6];
    EXPECT_EQ(sixteen7.panel, (PanelRect{324, 124, 160, 120}));
}

}  // namespace
}  // namespace pv::viewer
