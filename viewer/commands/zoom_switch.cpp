/*
 * Switches the main window into the zoom view of the current camera and back to the view used
 * before. Both ways first park the camera displays, so that no control draws into a window whose
 * layout is changing. ModeBeforeZoom links the two halves: Enter stores the old mode there and
 * Leave returns to it.
 */
#include "viewer/commands/zoom_switch.h"

#include <QWidget>

#include "pv/viewer/core/view_modes.h"
#include "pv/viewer/core/zoom_geometry.h"
#include "viewer/core/forms/camera_slots.h"
#include "viewer/core/forms/frm_lock.h"
#include "viewer/core/forms/frm_main.h"
#include "viewer/core/forms/record_menu_marks.h"

namespace pv::viewer {

namespace {

constexpr ui::Milliseconds kParkSettle{200};

bool IsSlot(int slot) {
    return slot >= 1 && slot <= CameraSlots::kSlots;
}

}  // namespace

bool ZoomSwitch::Allowed() const {
    const int slot = c_.state.CurrentCamera;
    // The slot is tested here because Cameras is called with it just below. A set EventGuard,
    // which ZoomCommand holds while it works, also refuses the command.
    if (c_.window.UiState != kUiLive || c_.window.EventGuard || !IsSlot(slot)) {
        return false;
    }
    const CameraRecord& camera = c_.state.Cameras(slot);
    return camera.Assign && camera.Connected;
}

void ZoomSwitch::ZoomCommand() {
    const BusyScope busy(c_.window.EventGuard);
    ParkDisplays();
    // Gives the controls 200 ms to let go of their old windows before the layout changes.
    c_.runtime.Sleep(kParkSettle);
    if (c_.state.ViewMode == kViewZoom) {
        Leave();
    } else {
        Enter();
    }
    services_.commands->RefreshStatusPanel();
}

void ZoomSwitch::EnterFromMenu() {
    // Unlike ZoomCommand this does not toggle. Entering twice would store kViewZoom as the mode
    // before zoom, and Leave would then have no other view to return to.
    if (c_.state.ViewMode == kViewZoom) {
        return;
    }
    ParkDisplays();
    Enter();
}

// Points the displays at a picture on the lock form, with a size of 1 by 1 where the control takes
// one. The first two kinds of control are touched only if the slot already has one.
void ZoomSwitch::ParkDisplays() {
    const window::Handle park = c_.lock.Picture1().handle();
    CameraSlots& cameras = c_.cameraSlots;
    for (int position = 1; position <= c_.state.CamCount; ++position) {
        const int slot = c_.state.CameraOrder(position);
        if (!IsSlot(slot)) {
            continue;
        }
        if (cameras.HasZelViewer(slot)) {
            cameras.ZelViewer(slot).SetImageSizeEx(park, 1, 1);
        }
        if (cameras.HasCIM4V(slot)) {
            cameras.CIM4V(slot).DrawInto(park, 1, 1);
        }
        cameras.Cam(slot).PreviewhWnd(park);
        cameras.Cam(slot).DrawImage(false);
    }
}

void ZoomSwitch::Enter() {
    frmMain& form = c_.form;
    form.tmrZoom.SetEnabled(true);
    // Must be saved before the next line overwrites ViewMode.
    c_.window.ModeBeforeZoom = c_.state.ViewMode;
    c_.state.ViewMode = kViewZoom;
    c_.window.ZoomLevel = 0;
    const int slot = c_.state.CurrentCamera;
    QWidget* zoom = form.picZoom().widget();
    if (IsSlot(slot) && c_.state.Cameras(slot).Protocol != 3) {
        zoom->setGeometry(0, 0, kZoomViewportWidth, kZoomViewportHeight);
    }
    services_.mainWindow->LayoutZoomView(0, 0, 0, 0, 0);
    zoom->update();
}

void ZoomSwitch::Leave() {
    // Back to the page that holds the current camera's display position.
    std::int16_t position = 1;
    // The first match wins: if the current camera stands at position 6, position becomes 6. With
    // no match it stays 1.
    for (int p = 1; p <= kDisplayPositions; ++p) {
        if (c_.state.CameraOrder(p) == c_.state.CurrentCamera) {
            position = static_cast<std::int16_t>(p);
            break;
        }
    }
    const std::int32_t before = c_.window.ModeBeforeZoom;
    services_.mainWindow->ChangeViewMode(before, position, false);
    // Set after ChangeViewMode, so the restored mode holds whatever that call left in ViewMode.
    c_.state.ViewMode = before;
}

}  // namespace pv::viewer
