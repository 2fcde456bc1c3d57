// The view modes' layouts as data: the places of each multi-panel layout
// (panel rectangle and the image size its control draws at), the page size
// of each mode and the page rule. Pure logic, no widgets.
#pragma once

#include <cstdint>
#include <span>

#include "pv/viewer/core/view_modes.h"

namespace pv::viewer {

struct PanelRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool operator==(const PanelRect&) const = default;
};

struct LayoutPlace {
    PanelRect panel;
    int imageWidth = 0;
    int imageHeight = 0;
};

struct Layout {
    // The unit every place is first given, and its image size.
    int unitWidth = 0;
    int unitHeight = 0;
    std::span<const LayoutPlace> places;
    // False for the sixteen-panel layout, which keeps the panels' order.
    bool raisePanels = true;
};

// The layout of a multi-panel mode (2 to 8); null for any other mode.
const Layout* MultiPanelLayout(std::int32_t mode);

struct PageChoice {
    int page = 1;       // from 1
    int pageStart = 1;  // display position of the page's first panel
};
// The page of a multi-panel mode that shows display position `position`;
// mode 8 and the modes without pages give page 1 from position 1.
PageChoice PageOf(std::int32_t mode, int position);

// Where a panel the shown page does not use is kept: 1 x 1 at (325, 245).
inline constexpr PanelRect kParkedPanel{325, 245, 1, 1};
// The single view: the current camera's panel and its image.
inline constexpr PanelRect kSingleViewPanel{5, 5, 640, 480};

}  // namespace pv::viewer
