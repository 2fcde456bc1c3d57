/*
 * Runs the full-screen view from opening to the return to the main window. Opening builds the
 * window, hooks its events and activates it once, which points the cameras' controls at the tiles,
 * takes over a running scan and lays out the current mode. Leaving goes the other way: the
 * controls are bound back to the main window's panels while the old tiles still exist. A set
 * window_ means open, and the view mode, page start and current camera are shared with the main
 * window through the state.
 */
#include "viewer/mainwindow/full_screen_window.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>

#include "platform/ui/entry_point.h"
#include "viewer/core/forms/camera_slots.h"
#include "viewer/core/forms/event_hook.h"
#include "viewer/core/forms/frm_main.h"
#include "viewer/mainwindow/full_screen_grid.h"

namespace pv::viewer {

namespace {

constexpr int kSlots = CameraSlots::kSlots;
constexpr int kEscape = Qt::Key_Escape;

// Slots count from 1, so 0 and numbers past the last slot mean that there is no camera to look up.
bool IsSlot(int slot) {
    return slot >= 1 && slot <= kSlots;
}

}  // namespace

// All three arguments are kept as references, and the destructor still uses the context and the
// layouts, so they must outlive this object.
FullScreenWindow::FullScreenWindow(ViewerContext& context, const ViewerServices& services,
                                   ViewLayouts& layouts)
    : c_(context), services_(services), layouts_(layouts) {}

FullScreenWindow::~FullScreenWindow() {
    if (window_ != nullptr) {
        // The program ends with the window open: the controls outlive this
        // window and must not keep its tiles.
        window_->tmrScan.SetEnabled(false);
        ui::RunGuarded("frmFullScreen_Unload", [this] { BindBackToMainWindow(); });
    }
}

void FullScreenWindow::Open() {
    if (window_ != nullptr) {
        return;
    }
    closed_.reset();
    // Load.
    window_ = std::make_unique<frmFullScreen>(c_.runtime);
    window_->setWindowIcon(c_.form.windowIcon());
    window_->tmrScan.SetHandler([this] { ScanTick(); });
    // Set before the window is shown, because showing it can already deliver the activation event
    // that the hooks pass on to Activate.
    firstActivate_ = true;
    HookEvents();
    // The whole screen that the main window is on.
    if (QScreen* screen = c_.form.screen()) {
        // This is the full screen area, including any part that a task bar or dock reserves.
        window_->setGeometry(screen->geometry());
    }
    window_->show();
    window_->raise();
    window_->activateWindow();
    // Where the windowing system reports no activation, the first one runs
    // all the same.
    c_.runtime.DoEvents();
    // The events just processed may have activated the window already, or even closed it. Activate
    // checks for both and then does nothing.
    Activate();
}

void FullScreenWindow::HookEvents() {
    // The handlers keep this plain pointer only to compare it with window_. Once the window has
    // been left, the two differ, and late events from its widgets are ignored.
    frmFullScreen* window = window_.get();
    auto leaveOnEscape = [this, window](QEvent& event) {
        if (event.type() != QEvent::KeyRelease || static_cast<QKeyEvent&>(event).key() != kEscape ||
            window_.get() != window) {
            return false;
        }
        ui::RunGuarded("frmFullScreen_KeyUp", [this] { Leave(); });
        return true;
    };
    // Each hook lives as long as the widget it watches: a hook may end the
    // window from inside its own handler, which deletes the window later.
    auto hook = [](QWidget& target, std::function<bool(QEvent&)> handler) {
        auto* watcher = new EventHook(target, std::move(handler));
        watcher->setParent(&target);
    };
    hook(*window, [this, window, leaveOnEscape](QEvent& event) {
        if (event.type() == QEvent::WindowActivate && window_.get() == window) {
            ui::RunGuarded("frmFullScreen_Activate", [this] { Activate(); });
            return false;
        }
        return leaveOnEscape(event);
    });
    for (int tile = 1; tile <= frmFullScreen::kTiles; ++tile) {
        hook(*window->PicCam(tile).widget(), [this, window, leaveOnEscape](QEvent& event) {
            if (window_.get() != window) {
                return false;
            }
            if (event.type() == QEvent::MouseButtonRelease) {
                mouseButton_ = static_cast<std::int16_t>(
                    ButtonNumber(static_cast<QMouseEvent&>(event).button()));
                return true;
            }
            if (event.type() == QEvent::MouseButtonDblClick) {
                // The button comes from the release that precedes the double click, not from the
                // double-click event. A left press and release store 1, so the double click that
                // follows leaves; after a right release the value is 2 and nothing happens.
                if (mouseButton_ == 1) {
                    ui::RunGuarded("PicCam_DblClick", [this] { Leave(); });
                }
                return true;
            }
            return leaveOnEscape(event);
        });
    }
}

// Does its work once per opening. The flag is cleared before anything else so that another
// activation arriving meanwhile returns at once.
void FullScreenWindow::Activate() {
    if (window_ == nullptr || !firstActivate_) {
        return;
    }
    firstActivate_ = false;
    AttachPreviews(true);
    if (c_.state.ViewMode == kViewScan) {
        // The scan moves to this window.
        c_.form.tmrScan.SetEnabled(false);
        // The delay counts from zero in whole seconds: a ScanDelay of 0 waits 1000 ms and 4 waits
        // 5000 ms.
        window_->tmrScan.SetInterval(ui::Milliseconds((c_.state.ScanDelay + 1) * 1000));
        window_->tmrScan.SetEnabled(true);
    }
    LayoutFullScreen(c_.state.ViewMode);
    window_->setFocus();
    // Forgets any release seen so far, so a double click leaves only after a new left release on a
    // tile.
    mouseButton_ = 0;
}

// Handles the image controls of all slots, whatever the camera's family. With toTiles true window_
// must be set; with false it is not touched, which lets Unload call this after window_ has been
// emptied.
void FullScreenWindow::AttachPreviews(bool toTiles) {
    for (int slot = 1; slot <= kSlots; ++slot) {
        const window::Panel& panel = toTiles ? window_->PicCam(slot) : c_.form.PicCam(slot);
        ImageControlClient& cam = c_.cameraSlots.Cam(slot);
        cam.PreviewhWnd(panel.handle());
        cam.PreviewDC(window::GetDC(panel.handle()));
    }
}

void FullScreenWindow::BindBackToMainWindow() {
    AttachPreviews(false);
    for (int slot = 1; slot <= kSlots; ++slot) {
        const std::int32_t family = c_.state.Cameras(slot).Protocol;
        // Families 3 and 5 draw through controls of their own, which AttachPreviews does not
        // reach. Slots for which no such control exists are passed over.
        const bool ownWindow = (family == 3 && c_.cameraSlots.HasZelViewer(slot)) ||
                               (family == 5 && c_.cameraSlots.HasCIM4V(slot));
        if (ownWindow) {
            const QWidget* panel = c_.form.PicCam(slot).widget();
            layouts_.HandOver(slot, c_.form.PicCam(slot).handle(), panel->width(), panel->height());
        }
    }
}

void FullScreenWindow::LayoutFullScreen(std::int32_t mode) {
    if (window_ == nullptr) {
        return;
    }
    for (int tile = 1; tile <= frmFullScreen::kTiles; ++tile) {
        // Only ShowTile makes a tile visible again, so tiles that the new page does not use cannot
        // linger from the previous one.
        window_->PicCam(tile).widget()->hide();
    }
    const QRect client = window_->rect();
    clientWidth_ = client.width();
    clientHeight_ = client.height();
    // With an empty client area there is nothing to divide, so all tiles stay hidden until a later
    // layout.
    if (clientWidth_ == 0 || clientHeight_ == 0) {
        return;
    }
    for (int slot = 1; slot <= kSlots; ++slot) {
        ImageControlClient& cam = c_.cameraSlots.Cam(slot);
        const window::Handle tile = window_->PicCam(slot).handle();
        // Clears what an earlier view left on the same controls. Digital zoom, for one, sets
        // scroll offsets and a target position, which would shift the picture inside its tile.
        cam.PreviewWidth(320);
        cam.PreviewHeight(240);
        cam.PreviewTargetLeft(0);
        cam.PreviewTargetTop(0);
        cam.PreviewLeft(0);
        cam.PreviewTop(0);
        cam.PreviewhWnd(tile);
        cam.PreviewDC(window::GetDC(tile));
    }
    if (mode == kViewScan || mode == kViewSingle) {
        LayoutSingle();
    } else {
        LayoutGrid(mode);
    }
}

void FullScreenWindow::ShowTile(int tile, const PanelRect& rect) {
    QWidget* widget = window_->PicCam(tile).widget();
    widget->setGeometry(rect.left, rect.top, rect.width, rect.height);
    widget->show();
}

// Tiles are numbered like slots, so the current camera's own tile is stretched over the client
// area. Without a valid current camera the window stays empty.
void FullScreenWindow::LayoutSingle() {
    const int slot = c_.state.CurrentCamera;
    if (!IsSlot(slot)) {
        return;
    }
    ShowTile(slot, {0, 0, clientWidth_, clientHeight_});
    layouts_.HandOver(slot, window_->PicCam(slot).handle(), clientWidth_, clientHeight_);
}

void FullScreenWindow::LayoutGrid(std::int32_t mode) {
    const FullScreenGrid* grid = FullScreenGridOf(mode);
    if (grid == nullptr) {
        return;
    }
    const GridUnit unit = GridUnitOf(*grid, clientWidth_, clientHeight_);
    for (std::size_t k = 0; k < grid->places.size(); ++k) {
        // Places are filled from the page's first display position: with PageStart 5, the four
        // places of a 2 x 2 grid take positions 5 to 8.
        const int position = c_.state.PageStart + static_cast<int>(k);
        if (position > frmFullScreen::kTiles) {
            break;
        }
        const int tile = c_.state.CameraOrder(position);
        // A tile without a camera still takes its place in the grid, but no control is handed to
        // it.
        const bool camera = position <= kSlots && IsSlot(tile);
        const window::Handle handle = window_->PicCam(tile).handle();
        const PanelRect rect = PlaceRect(grid->places[k], unit);
        // Each tile is first shown and handed over at the size of one unit, and spanning places
        // are enlarged afterwards. On 1920 x 1080 the six-camera grid has units of 640 x 360, so
        // its first tile starts at that size and then grows to 1280 x 720.
        ShowTile(tile, {rect.left, rect.top, unit.width, unit.height});
        if (camera) {
            layouts_.HandOver(tile, handle, unit.width, unit.height);
        }
        if (rect.width == unit.width && rect.height == unit.height) {
            continue;
        }
        ShowTile(tile, rect);
        if (!camera) {
            continue;
        }
        const std::int32_t family = c_.state.Cameras(tile).Protocol;
        // These two families must be handed the tile again with its new size. An image control is
        // already bound to the tile and only needs the new width and height.
        if (family == 3 || family == 5) {
            layouts_.HandOver(tile, handle, rect.width, rect.height);
        } else {
            c_.cameraSlots.Cam(tile).PreviewWidth(rect.width);
            c_.cameraSlots.Cam(tile).PreviewHeight(rect.height);
        }
    }
}

// Steps by display position, not by slot, and wraps after the last camera: with CamCount 4,
// position 4 is followed by 1. CurrentCamera must be set before the layout, because the scan mode
// shows that camera alone.
void FullScreenWindow::ScanTick() {
    GlobalState& state = c_.state;
    std::int16_t next = static_cast<std::int16_t>(state.PageStart + 1);
    if (next > state.CamCount) {
        next = 1;
    }
    state.PageStart = next;
    state.CurrentCamera = state.CameraOrder(next);
    LayoutFullScreen(state.ViewMode);
}

void FullScreenWindow::Leave() {
    if (window_ == nullptr) {
        return;
    }
    window_->hide();
    window_->repaint();
    Unload();
}

// Needs an open window, which Leave checks. Moving it to closed_ empties window_ first, so its
// hooks stop reacting, while the tiles stay alive until the controls have been bound back.
void FullScreenWindow::Unload() {
    window_->tmrScan.SetEnabled(false);
    // The window may be ended from one of its own handlers: it is deleted
    // at the next opening or with this object, never inside the handler.
    closed_ = std::move(window_);
    GlobalState& state = c_.state;
    const int slot = state.CurrentCamera;
    // Position 0 stands for no valid camera: the view mode is then restored from position 1 and
    // the list selection is left alone.
    const int position = IsSlot(slot) ? state.Cameras(slot).CamNo : 0;
    try {
        BindBackToMainWindow();
        if (state.ViewMode != kViewScan) {
            services_.mainWindow->ChangeViewMode(
                state.ViewMode, static_cast<std::int16_t>(position > 0 ? position : 1), true);
        } else {
            c_.form.tmrScan.SetEnabled(true);
        }
    } catch (...) {
        // The operator always gets the main window back.
        c_.form.show();
        // Passed on so that the caller still learns of the failure; the list selection below is
        // then skipped.
        throw;
    }
    c_.form.show();
    ui::ListPanel& list = c_.form.pvlbPanel();
    // Positions count from 1 and rows from 0, so position 3 selects row 2. A position beyond the
    // list changes nothing.
    if (position >= 1 && position <= list.RowCount()) {
        list.SetSelectedRow(position - 1);
    }
}

}  // namespace pv::viewer
