/*
 * Builds the viewer's parts, starts them and takes them down. The five subsystems are constructed
 * with the same context_ and services_, through which they reach the windows, the slots and each
 * other. Start passes the main window to ProgramStart together with a callback to CreateControls.
 */
#include "viewer/app/viewer_app.h"

#include "platform/ui/entry_point.h"

namespace pv::viewer {

// Members are initialised in the order the class declares them: context_ needs *form_ and *lock_,
// so both must stay declared before it.
ViewerApp::ViewerApp(ViewerAppSetup setup)
    : setup_(std::move(setup)),
      lock_(std::make_unique<frmLock>()),
      form_(std::make_unique<frmMain>(setup_.runtime)),
      slots_(setup_.controls, router_),
      context_{state_, {}, {}, *form_, *lock_, slots_, router_, setup_.runtime} {
    router_.SetIgnoreFlag(&context_.window.IgnoreCameraEvents);
    cameras_ = std::make_unique<Cameras>(context_, services_);
    recording_ = std::make_unique<Recording>(context_, services_);
    commands_ = std::make_unique<Commands>(context_, services_);
    settings_ = std::make_unique<Settings>(context_, services_, setup_.webPage);
    mainWindow_ = std::make_unique<MainWindow>(context_, services_, setup_.unloadWait);
    // Filled in last, so a subsystem's constructor cannot yet reach the others through services_.
    services_ = {cameras_.get(), recording_.get(), commands_.get(), settings_.get(),
                 mainWindow_.get()};
}

ViewerApp::~ViewerApp() {
    // The subsystems first: no timer of the window ticks into them any more.
    for (FormTimer* timer : {&form_->tmrMotionLed, &form_->tmrMusicLed, &form_->tmrTrig,
                             &form_->tmrTime, &form_->tmrStart, &form_->tmrCheck,
                             &form_->tmrSchedule, &form_->tmrScan, &form_->tmrZoom}) {
        timer->SetEnabled(false);
        timer->SetHandler(nullptr);
    }
    // Camera slots count from 1 to 16, not from 0.
    for (int slot = 1; slot <= 16; ++slot) {
        form_->tmrMotion(slot).SetEnabled(false);
        form_->tmrMotion(slot).SetHandler(nullptr);
    }
    // Emptied before the subsystems are destroyed, so that it never holds pointers to deleted
    // objects.
    services_ = {};
    mainWindow_.reset();
    settings_.reset();
    commands_.reset();
    recording_.reset();
    cameras_.reset();
    // Then the controls, then the windows.
    slots_.ReleaseAll();
    form_.reset();
    lock_.reset();
}

void ViewerApp::CreateControls() {
    // Each call replaces the list of problems from the one before.
    controlProblems_ = slots_.CreateAll(form_->ControlPark());
    for (const std::string& problem : controlProblems_) {
        ui::LogUiProblem("controls", problem);
    }
}

StartOutcome ViewerApp::Start() {
    start_ =
        std::make_unique<ProgramStart>(setup_.runtime, state_, setup_.display, *mainWindow_,
                                       StartSetup{setup_.programFolder, setup_.dataFolder,
                                                  setup_.lockFolder, [this] { CreateControls(); }});
    return start_->StartUp();
}

}  // namespace pv::viewer
