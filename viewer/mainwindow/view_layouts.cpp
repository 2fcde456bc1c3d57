/*
 * Arranges the camera panels of the main window for the single and multi-camera views and tells
 * the display controls where and how large to draw. ChangeViewMode is the way in: it leaves the
 * scan or zoom state, settles the page and the current camera, then runs LayoutSingleView or
 * LayoutMultiView. Both size a panel and pass its window through PanelHandOver to HandOver, which
 * picks the control by the camera's Protocol. The layouts read PageStart and CurrentCamera from
 * the shared state, so these must be set before a layout runs.
 */
#include "viewer/mainwindow/view_layouts.h"

#include "platform/window/window.h"
#include "viewer/core/forms/camera_slots.h"
#include "viewer/core/forms/frm_main.h"

namespace pv::viewer {

namespace {

constexpr int kSlots = CameraSlots::kSlots;

}  // namespace

void ViewLayouts::Place(int panel, const PanelRect& rect) {
    c_.form.PicCam(panel).widget()->setGeometry(rect.left, rect.top, rect.width, rect.height);
}

void ViewLayouts::PanelHandOver(int slot, int panel, int width, int height) {
    HandOver(slot, c_.form.PicCam(panel).handle(), width, height);
}

// A family 3 or 5 camera whose own control does not exist falls through to the image control. The
// Has checks therefore come before ZelViewer and CIM4V are asked for.
void ViewLayouts::HandOver(int slot, window::Handle handle, int width, int height) {
    const std::int32_t family = c_.state.Cameras(slot).Protocol;
    if (family == 3 && c_.cameraSlots.HasZelViewer(slot)) {
        c_.cameraSlots.ZelViewer(slot).SetImageSizeEx(handle, static_cast<std::int16_t>(width),
                                                      static_cast<std::int16_t>(height));
        return;
    }
    if (family == 5 && c_.cameraSlots.HasCIM4V(slot)) {
        c_.cameraSlots.CIM4V(slot).DrawInto(handle, static_cast<std::int16_t>(width),
                                            static_cast<std::int16_t>(height));
        return;
    }
    ImageControlClient& cam = c_.cameraSlots.Cam(slot);
    // The image control takes its target piece by piece, so size, zero offsets, window and device
    // context are all in place before DrawImage is called.
    cam.PreviewWidth(width);
    cam.PreviewHeight(height);
    cam.PreviewTargetLeft(0);
    cam.PreviewTargetTop(0);
    cam.PreviewLeft(0);
    cam.PreviewTop(0);
    cam.PreviewhWnd(handle);
    cam.PreviewDC(window::GetDC(handle));
    cam.DrawImage(true);
}

// LayoutMultiView places only the panels of its own page; without this step the panels of the page
// before would stay where they were.
void ViewLayouts::ParkAll() {
    for (int panel = 1; panel <= main_geometry::kCameraPanels; ++panel) {
        Place(panel, kParkedPanel);
    }
    for (int slot = 1; slot <= kSlots; ++slot) {
        ImageControlClient& cam = c_.cameraSlots.Cam(slot);
        cam.PreviewWidth(320);
        cam.PreviewHeight(240);
    }
}

void ViewLayouts::SelectListRow(int position) {
    ui::ListPanel& list = c_.form.pvlbPanel();
    // Positions count from 1 and list rows from 0: position 1 selects row 0, while position 0 or
    // one past the last row leaves the selection alone.
    if (position - 1 >= 0 && position - 1 < list.RowCount()) {
        list.SetSelectedRow(position - 1);
    }
}

void ViewLayouts::LayoutSingleView() {
    const int current = c_.state.CurrentCamera;
    for (int slot = 1; slot <= kSlots; ++slot) {
        if (slot == current) {
            QWidget* panel = c_.form.PicCam(slot).widget();
            panel->resize(kSingleViewPanel.width, kSingleViewPanel.height);
            if (c_.state.Cameras(slot).Protocol == 3 && c_.cameraSlots.HasZelViewer(slot)) {
                c_.cameraSlots.ZelViewer(slot).PreviewhWnd(c_.form.PicCam(slot).handle());
            }
            PanelHandOver(slot, slot, kSingleViewPanel.width, kSingleViewPanel.height);
            panel->move(kSingleViewPanel.left, kSingleViewPanel.top);
        } else {
            Place(slot, kParkedPanel);
            // Only the preview size changes for a parked camera; its control keeps the window it
            // was last given.
            ImageControlClient& cam = c_.cameraSlots.Cam(slot);
            cam.PreviewWidth(kSingleViewPanel.width);
            cam.PreviewHeight(kSingleViewPanel.height);
        }
    }
    // ChangeViewMode sets ViewMode to kViewSingle before it calls this, so the panel is raised on
    // that path. The range check keeps PicCam from being asked for a CurrentCamera that is no
    // slot.
    if (c_.state.ViewMode != kViewScan && current >= 1 && current <= kSlots) {
        c_.form.PicCam(current).widget()->raise();
    }
}

void ViewLayouts::LayoutMultiView(std::int32_t mode) {
    const Layout* layout = MultiPanelLayout(mode);
    if (layout == nullptr) {
        return;
    }
    const int pageStart = c_.state.PageStart;
    for (std::size_t k = 0; k < layout->places.size(); ++k) {
        const LayoutPlace& place = layout->places[k];
        // Entry k shows the camera at position PageStart + k: with PageStart 5, the third entry (k
        // = 2) shows position 7. CameraOrder then turns the position into the panel number, and
        // the loop ends early when the positions run out on the last page.
        const int position = pageStart + static_cast<int>(k);
        if (position > main_geometry::kCameraPanels) {
            break;
        }
        const int panel = c_.state.CameraOrder(position);
        QWidget* widget = c_.form.PicCam(panel).widget();
        // A position above kSlots still has its panel sized and placed, but no control is handed a
        // window for it.
        const bool camera = position <= kSlots;
        widget->resize(layout->unitWidth, layout->unitHeight);
        if (camera) {
            PanelHandOver(panel, panel, layout->unitWidth - 4, layout->unitHeight - 4);
        }
        widget->move(place.panel.left, place.panel.top);
        // An entry that differs from the unit size is resized in a second step. Families 3 and 5
        // take their size together with the window handle, so they are handed over again; the
        // image control already has its window and needs just the new width and height.
        if (place.panel.width != layout->unitWidth || place.panel.height != layout->unitHeight) {
            widget->resize(place.panel.width, place.panel.height);
            if (camera) {
                const std::int32_t family = c_.state.Cameras(panel).Protocol;
                if (family == 3 || family == 5) {
                    PanelHandOver(panel, panel, place.imageWidth, place.imageHeight);
                } else {
                    c_.cameraSlots.Cam(panel).PreviewWidth(place.imageWidth);
                    c_.cameraSlots.Cam(panel).PreviewHeight(place.imageHeight);
                }
            }
        }
        if (layout->raisePanels) {
            widget->raise();
        }
    }
}

// The position is a place in the display order counted from 1, not a camera number. A request for
// kViewScan ends without touching ViewMode, the page or the current camera.
void ViewLayouts::ChangeViewMode(std::int32_t mode, std::int16_t position, bool force) {
    GlobalState& state = c_.state;
    MainWindowVariables& w = c_.window;
    if (state.ViewMode == kViewScan && mode != kViewScan) {
        w.UiState = kUiLive;
        c_.form.tmrScan.SetEnabled(false);
        services_.commands->RefreshButtonStates();
    }
    if (mode == kViewScan) {
        return;
    }
    if (state.ViewMode == kViewZoom) {
        c_.form.tmrZoom.SetEnabled(false);
    }
    if (mode == kViewSingle) {
        c_.form.tabMain().SelectKey("Mask");
        // LayoutSingleView reads both ViewMode and CurrentCamera, so they are set before the call.
        state.ViewMode = kViewSingle;
        state.CurrentCamera = state.CameraOrder(position);
        SelectListRow(position);
        LayoutSingleView();
    } else {
        const PageChoice page = PageOf(mode, position);
        // Within the same page and mode only the current camera moves, unless force is set. This
        // test needs the old ViewMode, which is why the new one is stored after it; PageStart, in
        // turn, must be stored before LayoutMultiView reads it.
        if (page.page != w.m_iPage || mode != state.ViewMode || force) {
            ParkAll();
            w.m_iPage = static_cast<std::int16_t>(page.page);
            state.PageStart = static_cast<std::int16_t>(page.pageStart);
            LayoutMultiView(mode);
        }
        state.CurrentCamera = state.CameraOrder(position);
        state.ViewMode = mode;
        SelectListRow(position);
    }
    services_.commands->PutActiveBorder(state.CurrentCamera);
    c_.form.tabMain().SelectKey("View");
}

}  // namespace pv::viewer
