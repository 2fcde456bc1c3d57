/*
 * Turns a multi-camera view mode and a client size into pixel rectangles. A caller first fetches
 * the mode's grid, then derives one rounded unit from the client size, then turns each place into
 * a rectangle with that unit. The tables hold whole units only, so the same data serves every
 * screen size. Nothing here changes after start-up, and the grids point into the place arrays
 * without copying them.
 */
#include "viewer/mainwindow/full_screen_grid.h"

#include <array>

#include "pv/viewer/core/view_modes.h"
#include "pv/viewer/core/zoom_geometry.h"

namespace pv::viewer {

namespace {

// Fills the grid row by row with single-unit places: for Rows<3, 9>, k = 5 gives column 5 % 3 = 2
// and row 5 / 3 = 1. Count must be Units squared, or the grid has gaps or runs past its last row.
template <int Units, int Count>
constexpr std::array<GridPlace, Count> Rows() {
    std::array<GridPlace, Count> places{};
    for (int k = 0; k < Count; ++k) {
        places[static_cast<std::size_t>(k)] = {k % Units, k / Units, 1, 1};
    }
    return places;
}

constexpr std::array<GridPlace, 4> kFour = Rows<2, 4>();
// The places' areas must add up to the whole grid: here 2 x 2 plus five single units make the 9
// units of a 3 x 3 grid. The order matters too, since cameras are assigned to places in sequence
// and the first one gets the large place.
constexpr std::array<GridPlace, 6> kSix = {
    {{0, 0, 2, 2}, {2, 0, 1, 1}, {2, 1, 1, 1}, {0, 2, 1, 1}, {1, 2, 1, 1}, {2, 2, 1, 1}}};
constexpr std::array<GridPlace, 8> kEight = {{{0, 0, 3, 3},
                                              {3, 0, 1, 1},
                                              {3, 1, 1, 1},
                                              {3, 2, 1, 1},
                                              {0, 3, 1, 1},
                                              {1, 3, 1, 1},
                                              {2, 3, 1, 1},
                                              {3, 3, 1, 1}}};
constexpr std::array<GridPlace, 9> kNine = Rows<3, 9>();
constexpr std::array<GridPlace, 10> kTen = {{{0, 0, 2, 2},
                                             {2, 0, 2, 2},
                                             {0, 2, 1, 1},
                                             {1, 2, 1, 1},
                                             {2, 2, 1, 1},
                                             {3, 2, 1, 1},
                                             {0, 3, 1, 1},
                                             {1, 3, 1, 1},
                                             {2, 3, 1, 1},
                                             {3, 3, 1, 1}}};
constexpr std::array<GridPlace, 13> kThirteen = {{{0, 0, 2, 2},
                                                  {2, 0, 1, 1},
                                                  {3, 0, 1, 1},
                                                  {2, 1, 1, 1},
                                                  {3, 1, 1, 1},
                                                  {0, 2, 1, 1},
                                                  {1, 2, 1, 1},
                                                  {2, 2, 1, 1},
                                                  {3, 2, 1, 1},
                                                  {0, 3, 1, 1},
                                                  {1, 3, 1, 1},
                                                  {2, 3, 1, 1},
                                                  {3, 3, 1, 1}}};
constexpr std::array<GridPlace, 16> kSixteen = Rows<4, 16>();

// Indexed by mode minus kViewFour, so the entries must stay in the order of the mode numbers. Each
// unit count must match the grid its places were written for.
const std::array<FullScreenGrid, 7> kGrids = {{
    {2, kFour},
    {3, kSix},
    {4, kEight},
    {3, kNine},
    {4, kTen},
    {4, kThirteen},
    {4, kSixteen},
}};

}  // namespace

const FullScreenGrid* FullScreenGridOf(std::int32_t mode) {
    if (mode < kViewFour || mode > kViewSixteen) {
        return nullptr;
    }
    return &kGrids[static_cast<std::size_t>(mode - kViewFour)];
}

// The division is done in double because integer division would drop the fraction before rounding.
// A width of 1366 on 4 units gives 341.5, rounded to 342, so four units cover 1368 pixels, 2 more
// than the client area.
GridUnit GridUnitOf(const FullScreenGrid& grid, int width, int height) {
    return {RoundHalfEven(static_cast<double>(width) / grid.units),
            RoundHalfEven(static_cast<double>(height) / grid.units)};
}

// Start and size are multiples of the same rounded unit, so neighbouring places meet exactly.
PanelRect PlaceRect(const GridPlace& place, GridUnit unit) {
    return {place.column * unit.width, place.row * unit.height, place.columns * unit.width,
            place.rows * unit.height};
}

}  // namespace pv::viewer
