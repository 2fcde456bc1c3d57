/*
 * Joins the parts of the main window into one object and passes each service call on to the part
 * that does the work. The constructor hooks the form's events to the life and panel parts, each
 * call inside RunGuarded, and puts a guard on the camera timers; the destructor takes them off
 * again. The parts share one context, through which they see the same form, state and window
 * variables.
 */
#include "viewer/mainwindow/main_window.h"

#include "platform/ui/entry_point.h"
#include "viewer/core/forms/frm_main.h"

namespace pv::viewer {

// The full-screen window and the panel events are given a reference to layouts_, so layouts_ must
// stay declared before them in the class.
MainWindow::MainWindow(ViewerContext& context, const ViewerServices& services, UnloadWait wait)
    : c_(context),
      life_(context, services, wait),
      layouts_(context, services),
      zoom_(context),
      fullScreen_(context, services, layouts_),
      panels_(context, services, layouts_),
      modeSwitches_(context, services) {
    frmMain& form = c_.form;
    form.OnActivate = [this] { ui::RunGuarded("Form_Activate", [this] { life_.Activate(); }); };
    form.OnQueryUnload = [this] {
        ui::RunGuarded("Form_QueryUnload", [this] { life_.QueryUnload(); });
    };
    form.OnUnload = [this] { ui::RunGuarded("Form_Unload", [this] { life_.Unload(); }); };
    form.OnPicCamMouseUp = [this](int index, int button, int shift, int x, int y) {
        ui::RunGuarded("PicCam_MouseUp",
                       [&] { panels_.PicCam_MouseUp(index, button, shift, x, y); });
    };
    form.OnPicCamDblClick = [this](int index) {
        ui::RunGuarded("PicCam_DblClick", [&] { panels_.PicCam_DblClick(index); });
    };
    form.pvlbPanel().SetOnSelectChange([this] {
        ui::RunGuarded("pvlbPanel_SelectChange", [this] { panels_.pvlbPanel_SelectChange(); });
    });
    // The timers that start, check, trigger or record cameras go on ticking
    // during the unload; from its first step on they return at once.
    auto ignoring = [this] { return c_.window.IgnoreCameraEvents; };
    for (FormTimer* timer : {&form.tmrStart, &form.tmrTrig, &form.tmrCheck, &form.tmrSchedule}) {
        timer->SetGuard(ignoring);
    }
    for (int slot = 1; slot <= 16; ++slot) {
        form.tmrMotion(slot).SetGuard(ignoring);
    }
}

// The handlers and guards capture this object, while the form belongs to the context and can
// outlive it, so each one set in the constructor has to be cleared here; a new handler needs its
// line in both places.
MainWindow::~MainWindow() {
    frmMain& form = c_.form;
    form.OnActivate = nullptr;
    form.OnQueryUnload = nullptr;
    form.OnUnload = nullptr;
    form.OnPicCamMouseUp = nullptr;
    form.OnPicCamDblClick = nullptr;
    form.pvlbPanel().SetOnSelectChange(nullptr);
    for (FormTimer* timer : {&form.tmrStart, &form.tmrTrig, &form.tmrCheck, &form.tmrSchedule}) {
        timer->SetGuard(nullptr);
    }
    for (int slot = 1; slot <= 16; ++slot) {
        form.tmrMotion(slot).SetGuard(nullptr);
    }
}

// Loaded is set at the end of Load, so a second call does nothing.
void MainWindow::LoadMainWindow() {
    if (!c_.window.Loaded) {
        life_.Load();
    }
}

void MainWindow::ShowMainWindow() {
    LoadMainWindow();
    frmMain& form = c_.form;
    form.show();
    form.raise();
    form.activateWindow();
    // Showing activates the window; where the windowing system reports no
    // activation (no window manager, no screen), the first activation runs
    // all the same.
    c_.runtime.DoEvents();
    // Does nothing when the activation event has already run it, as Activate clears
    // FirstActivationPending on its first pass.
    life_.Activate();
}

bool MainWindow::MainWindowClosed() const {
    return c_.window.Closed;
}

void MainWindow::CloseMainWindow() {
    c_.form.close();
}

void MainWindow::ChangeViewMode(std::int32_t mode, std::int16_t position, bool force) {
    layouts_.ChangeViewMode(mode, position, force);
}
void MainWindow::LayoutSingleView() {
    layouts_.LayoutSingleView();
}
void MainWindow::LayoutZoomView(std::int16_t level, std::int32_t x, std::int32_t y, std::int32_t dx,
                                std::int32_t dy) {
    zoom_.LayoutZoomView(level, x, y, dx, dy);
}
void MainWindow::ToggleSettingMode() {
    modeSwitches_.ToggleSettingMode();
}
void MainWindow::ToggleStatusPanel() {
    modeSwitches_.ToggleStatusPanel();
}
void MainWindow::ShowFullScreen() {
    fullScreen_.Open();
}

}  // namespace pv::viewer
