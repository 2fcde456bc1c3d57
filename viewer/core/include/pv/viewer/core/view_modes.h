// The main window's view modes and how many cameras a page of each shows.
// Pure data, shared by the layouts and the paging commands.
#pragma once

#include <cstdint>

namespace pv::viewer {

enum ViewModeValue : std::int32_t {
    kViewScan = 0,
    kViewSingle = 1,
    kViewFour = 2,
    kViewSix = 3,
    kViewEight = 4,
    kViewNine = 5,
    kViewTen = 6,
    kViewThirteen = 7,
    kViewSixteen = 8,
    kViewZoom = 9,
};

// Cameras on one page of a mode that pages: 1 for the single view, then 4,
// 6, 8, 9, 10 and 13 for modes 2 to 7. The sixteen-panel layout, the scan and
// the zoom view do not page: 0.
constexpr int CamerasPerPage(std::int32_t mode) {
    switch (mode) {
        case kViewSingle:
            return 1;
        case kViewFour:
            return 4;
        case kViewSix:
            return 6;
        case kViewEight:
            return 8;
        case kViewNine:
            return 9;
        case kViewTen:
            return 10;
        case kViewThirteen:
            return 13;
        default:
            return 0;
    }
}

}  // namespace pv::viewer
