/*
 * Shows an arrow cursor while the mouse is over an edge zone of a zoomed picture, and the default
 * cursor elsewhere on it. A timer drives it: each tick reads the current camera, picture size,
 * zoom level and cursor position afresh, then calls Show or ShowDefault. Cursor pictures are
 * loaded on first use and kept in cursors_.
 */
#include "viewer/commands/zoom_edge_cursors.h"

#include <QPixmap>
#include <QWidget>

#include <stdexcept>

#include "platform/ui/entry_point.h"
#include "pv/viewer/core/zoom_geometry.h"
#include "viewer/core/forms/camera_slots.h"
#include "viewer/core/forms/frm_main.h"
#include "viewer/core/forms/shown_picture_size.h"

namespace pv::viewer {

namespace {

bool Contains(const QWidget& widget, QPoint global) {
    return widget.rect().contains(widget.mapFromGlobal(global));
}

}  // namespace

// A lasting failure brings up one message, not one per tick. failing_ is set before the box opens,
// so ticks that run while it is open do not open another. The first tick without a problem arms
// the message again.
void ZoomEdgeCursors::tmrZoom_Timer() {
    const std::string problem = ui::RunGuarded("tmrZoom_Timer", [this] { Tick(); });
    if (problem.empty()) {
        failing_ = false;
        return;
    }
    if (!failing_) {
        failing_ = true;
        c_.runtime.MsgBox("ErrtmrZoom_Timer", ui::vbOKOnly);
    }
}

void ZoomEdgeCursors::Tick() {
    const int slot = c_.state.CurrentCamera;
    if (slot < 1 || slot > CameraSlots::kSlots) {
        return;
    }
    const PictureSize picture =
        ShownPictureSize(c_.cameraSlots, c_.state.Cameras(slot).Protocol, slot);
    // Edge zones matter only when the picture at this zoom level is larger than the viewport.
    if (!ZoomedPictureSize(picture.width, picture.height, c_.window.ZoomLevel)
             .LargerThanViewport()) {
        return;
    }
    const ui::Point at = c_.runtime.CursorPosition();
    const QPoint global(at.x, at.y);
    const QWidget& zoom = *c_.form.picZoom().widget();
    // The viewport clips the zoom picture: only its visible part counts.
    const QWidget& viewport = c_.form.picZoomParent();
    if (!zoom.isVisible() || !Contains(zoom, global) || !Contains(viewport, global)) {
        ShowDefault();
        return;
    }
    // Measured from the viewport, where the click bands are measured, so
    // each arrow shows exactly over its band.
    const QPoint inViewport = viewport.mapFromGlobal(global);
    const EdgeZone zone = EdgeZoneAt(inViewport.x(), inViewport.y());
    if (zone == EdgeZone::None) {
        ShowDefault();
        return;
    }
    Show(EdgeCursorFile(zone));
}

void ZoomEdgeCursors::ShowDefault() {
    c_.form.picZoom().widget()->unsetCursor();
    shown_.clear();
}

// A picture that cannot be read throws before anything is stored, so the next tick over that zone
// tries the file again. The exception ends up in the guarded call of tmrZoom_Timer.
void ZoomEdgeCursors::Show(const std::string& file) {
    auto found = cursors_.find(file);
    if (found == cursors_.end()) {
        const std::filesystem::path path = c_.state.LanguageFolder / file;
        const QPixmap picture(QString::fromStdString(path.string()));
        if (picture.isNull()) {
            throw std::runtime_error("cannot read the cursor file " + path.string());
        }
        found = cursors_.emplace(file, QCursor(picture)).first;
    }
    c_.form.picZoom().widget()->setCursor(found->second);
    shown_ = file;
}

}  // namespace pv::viewer
