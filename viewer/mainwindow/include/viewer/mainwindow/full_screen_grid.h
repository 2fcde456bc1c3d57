// The full-screen window's layouts as data: each multi-camera mode places
// its cameras on a grid of n x n units of the client area, some places
// spanning several units, with no gaps. Pure logic, no widgets.
#pragma once

#include <cstdint>
#include <span>

#include "viewer/mainwindow/layout_tables.h"

namespace pv::viewer {

struct GridPlace {
    int column = 0;
    int row = 0;
    int columns = 1;  // units spanned across
    int rows = 1;     // units spanned down
};

struct FullScreenGrid {
    int units = 0;  // n: the client area is n x n units
    std::span<const GridPlace> places;
};

// The grid of a multi-camera mode (2 to 8); null for any other mode.
const FullScreenGrid* FullScreenGridOf(std::int32_t mode);

// The unit of a client area of `width` x `height` on an n x n grid, each
// side rounded to the nearest pixel, an exact half to the even one.
struct GridUnit {
    int width = 0;
    int height = 0;
};
GridUnit GridUnitOf(const FullScreenGrid& grid, int width, int height);

// Where place `place` lies with that unit.
PanelRect PlaceRect(const GridPlace& place, GridUnit unit);

}  // namespace pv::viewer
