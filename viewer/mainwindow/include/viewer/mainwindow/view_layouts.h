// The view modes, paging and the eight layouts of the camera panels: which
// display positions a page shows, where each panel goes, which panels are
// parked, and the hand-over of a panel to the control that shows its camera.
#pragma once

#include <cstdint>

#include "platform/window/window.h"
#include "pv/viewer/services/viewer_services.h"
#include "viewer/core/forms/viewer_context.h"
#include "viewer/mainwindow/layout_tables.h"

namespace pv::viewer {

class ViewLayouts {
public:
    ViewLayouts(ViewerContext& context, const ViewerServices& services)
        : c_(context), services_(services) {}

    // The one entry that switches the layout, turns the page or makes a
    // camera current; `position` is a display position 1 to 26.
    void ChangeViewMode(std::int32_t mode, std::int16_t position, bool force);
    void LayoutSingleView();
    // Lays out the page of a multi-panel mode from PageStart.
    void LayoutMultiView(std::int32_t mode);
    // Makes the control that shows `slot` draw into panel `panel` at that size.
    void PanelHandOver(int slot, int panel, int width, int height);
    // The same into any window that can take a control's pictures.
    void HandOver(int slot, window::Handle handle, int width, int height);

private:
    void Place(int panel, const PanelRect& rect);
    void ParkAll();
    void SelectListRow(int position);

    ViewerContext& c_;
    const ViewerServices& services_;
};

}  // namespace pv::viewer
