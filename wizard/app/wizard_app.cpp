#include "wizard/app/wizard_app.h"

#include <QCheckBox>
#include <QTimer>

#include "platform/ui/entry_point.h"
#include "wizard/access/write_camera_config.h"

namespace pv::wizard {

WizardApp::WizardApp(WizardAppSetup setup)
    : setup_(std::move(setup)),
      form_(std::make_unique<FrmMain>()),
      controls_(std::make_unique<WizardControls>(setup_.controls)) {
    controlProblems_ = controls_->CreateAll(form_->ControlPark(), form_->CamWebSite());
    if (!controls_->Complete()) {
        return;
    }
    context_ = std::make_unique<WizardContext>(WizardContext{setup_.runtime,
                                                             *form_,
                                                             controls_->cam(),
                                                             controls_->camWeb(),
                                                             controls_->ZelViewer1(),
                                                             {},
                                                             {},
                                                             {},
                                                             {},
                                                             {}});
    flow_ = std::make_unique<PageFlow>(*context_);
    flow_->Connect();
    flow_->SetCameraWrite([this] {
        WriteCameraConfig({context_->cam, context_->settings, form_->ChkPassword->isChecked()});
    });
    start_ = std::make_unique<WizardStart>(*context_,
                                           StartSetup{setup_.programFolder, setup_.lockFolder});
}

WizardApp::~WizardApp() {
    start_.reset();
    if (form_) {
        // The window's handlers reach the flow: none may run from here on.
        form_->OnActivate = nullptr;
        form_->OnQueryUnload = nullptr;
        form_->OnUnload = nullptr;
    }
    flow_.reset();
    context_.reset();
    controls_.reset();
    form_.reset();
}

AppOutcome WizardApp::Start() {
    if (!context_) {
        std::string text = "Calderin cannot start:";
        for (const std::string& problem : controlProblems_) {
            text += "\n" + problem;
        }
        setup_.runtime.MsgBox(text, ui::vbCritical, "Calderin");
        return AppOutcome::ControlsMissing;
    }
    if (start_->Load() == StartOutcome::AlreadyRunning) {
        return AppOutcome::AlreadyRunning;
    }
    form_->show();
    form_->activateWindow();
    // A window that the window system never activates (no window manager)
    // still gets its first activation once it is shown.
    QTimer::singleShot(0, form_.get(), [this] {
        ui::RunGuarded("first activation", [this] { flow_->Form_Activate(); });
    });
    return AppOutcome::Running;
}

}  // namespace pv::wizard
