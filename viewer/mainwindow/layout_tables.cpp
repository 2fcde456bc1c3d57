/*
 * Holds the fixed panel places of the multi-panel view modes and the arithmetic for their pages.
 * MultiPanelLayout looks a mode up in one table that follows the order of the mode numbers, and
 * PageOf works out which page shows a display position and where that page starts. The tables are
 * constant, and nothing here touches a window.
 */
#include "viewer/mainwindow/layout_tables.h"

#include <array>

namespace pv::viewer {

namespace {

// The two sizes after the rectangle are 4 less than the panel's own: a panel of 324 by 244 gives
// 320 by 240.
constexpr LayoutPlace P(int left, int top, int width, int height) {
    return {{left, top, width, height}, width - 4, height - 4};
}

constexpr std::array kFour = {P(1, 1, 324, 244), P(325, 1, 324, 244), P(1, 245, 324, 244),
                              P(325, 245, 324, 244)};

constexpr std::array kSix = {P(4, 5, 428, 320),   P(432, 5, 214, 160),   P(432, 165, 214, 160),
                             P(4, 325, 214, 160), P(218, 325, 214, 160), P(432, 325, 214, 160)};

constexpr std::array kEight = {P(5, 5, 480, 360),     P(485, 5, 160, 120),  P(485, 125, 160, 120),
                               P(485, 245, 160, 120), P(5, 365, 160, 120),  P(165, 365, 160, 120),
                               P(325, 365, 160, 120), P(485, 365, 160, 120)};

constexpr std::array kNine = {P(4, 5, 214, 160),   P(218, 5, 214, 160),   P(432, 5, 214, 160),
                              P(4, 165, 214, 160), P(218, 165, 214, 160), P(432, 165, 214, 160),
                              P(4, 325, 214, 160), P(218, 325, 214, 160), P(432, 325, 214, 160)};

constexpr std::array kTen = {P(1, 3, 324, 244),     P(325, 3, 324, 244),   P(1, 247, 162, 120),
                             P(163, 247, 162, 120), P(325, 247, 162, 120), P(487, 247, 162, 120),
                             P(1, 367, 162, 120),   P(163, 367, 162, 120), P(325, 367, 162, 120),
                             P(487, 367, 162, 120)};

constexpr std::array kThirteen = {
    P(3, 3, 324, 244),     P(327, 3, 160, 122), P(487, 3, 160, 122),   P(327, 125, 160, 122),
    P(487, 125, 160, 122), P(3, 247, 162, 120), P(165, 247, 162, 120), P(327, 247, 160, 120),
    P(487, 247, 160, 120), P(3, 367, 162, 120), P(165, 367, 162, 120), P(327, 367, 160, 120),
    P(487, 367, 160, 120)};

constexpr std::array kSixteen = {
    P(4, 4, 160, 120),   P(164, 4, 160, 120),   P(324, 4, 160, 120),   P(484, 4, 160, 120),
    P(4, 124, 160, 120), P(164, 124, 160, 120), P(324, 124, 160, 120), P(484, 124, 160, 120),
    P(4, 244, 160, 120), P(164, 244, 160, 120), P(324, 244, 160, 120), P(484, 244, 160, 120),
    P(4, 364, 160, 120), P(164, 364, 160, 120), P(324, 364, 160, 120), P(484, 364, 160, 120)};

// Ordered by view mode from kViewFour up, since MultiPanelLayout uses the mode's distance from
// kViewFour as the index; a layout must stand at its mode's place.
const std::array kLayouts = {
    Layout{324, 244, kFour, true},     Layout{214, 160, kSix, true},
    Layout{160, 120, kEight, true},    Layout{214, 160, kNine, true},
    Layout{162, 120, kTen, true},      Layout{160, 120, kThirteen, true},
    Layout{160, 120, kSixteen, false},
};

}  // namespace

// Null for a mode below kViewFour or above kViewSixteen, so a caller has to test the result before
// use.
const Layout* MultiPanelLayout(std::int32_t mode) {
    if (mode < kViewFour || mode > kViewSixteen) {
        return nullptr;
    }
    return &kLayouts[static_cast<std::size_t>(mode - kViewFour)];
}

PageChoice PageOf(std::int32_t mode, int position) {
    const int n = mode >= kViewFour ? CamerasPerPage(mode) : 0;
    if (n == 0 || position < 1) {
        return {};
    }
    // Positions count from 1 and the division drops the remainder: with 4 cameras a page, position
    // 6 gives k = 1, hence page 2, which starts at position 5.
    const int k = (position - 1) / n;
    return {k + 1, n * k + 1};
}

}  // namespace pv::viewer
