#include "viewer/core/forms/program_start.h"

#include "platform/ui/entry_point.h"
#include "pv/viewer/core/app_files.h"
#include "pv/viewer/core/camera_profile.h"
#include "pv/viewer/core/general_settings.h"
#include "pv/viewer/core/language_file.h"
#include "pv/viewer/core/lookup_tables.h"
#include "pv/viewer/core/operator_login.h"
#include "pv/viewer/services/main_window_services.h"
#include "viewer/core/forms/frm_login_wnd.h"

namespace pv::viewer {

namespace {

constexpr int kWantedWidth = 1024;
constexpr int kWantedHeight = 768;
constexpr int kWantedBits = 32;

}  // namespace

ProgramStart::ProgramStart(ui::Runtime& runtime, GlobalState& state, ui::DisplayModes& display,
                           MainWindowServices& mainWindow, StartSetup setup)
    : runtime_(runtime),
      state_(state),
      display_(display),
      mainWindow_(mainWindow),
      setup_(std::move(setup)) {}

StartOutcome ProgramStart::StartUp() {
    runtime_.SetAppTitle(std::string(kDefaultAppTitle));
    // 1. One instance per user.
    instance_ = std::make_unique<ui::SingleInstance>(kProgramName, setup_.lockFolder);
    if (instance_->Result() == ui::SingleInstance::Outcome::HeldElsewhere) {
        runtime_.MsgBox(kAlreadyRunningMessage, ui::vbOKOnly);
        return StartOutcome::AlreadyRunning;
    }
    if (!instance_->Acquired()) {
        // Without a lock the program still runs; a second start is then not
        // refused.
        ui::LogUiProblem("StartUp", instance_->Error());
    }
    // 2. The lock window exists with the main window's design; the hosted
    // controls come to be now.
    if (setup_.createControls) {
        setup_.createControls();
    }
    // 3. Start values.
    InitDefaults(state_, setup_.programFolder, setup_.dataFolder, runtime_.Now());
    // 4. The version file.
    if (!ReadVersionIni(state_)) {
        runtime_.MsgBox(kVersionIniFailedMessage, ui::vbOKOnly);
        return StartOutcome::Ended;
    }
    runtime_.SetAppTitle(state_.AppTitle);
    // 5. The language folder.
    state_.LanguageFolder = LanguageFolderFor(state_.AppFolder, state_.Language);
    // 6. The screen.
    if (!ScreenLargeEnough()) {
        return StartOutcome::Ended;
    }
    // 7. The settings; each reader leaves what it could not read as it was.
    LoadMainSkinIni(state_);
    LoadCfgPageIni(state_);
    LoadMainIni(state_);
    LoadCameraConfig(state_, state_.CfgFileName);
    // 8. The operator account.
    if (!LoadLoginData(state_)) {
        state_.OperatorUser.clear();
        state_.OperatorPassword.clear();
        state_.CheckPasswordAtStart = 0;
    }
    // 9. The login, after the main window has loaded (the login window takes
    // its icon).
    if (state_.CheckPasswordAtStart == 1) {
        mainWindow_.LoadMainWindow();
        frmLoginWnd login(state_, runtime_);
        runtime_.ShowModal(login);
        if (!login.m_bSucceed) {
            return StartOutcome::Ended;
        }
    }
    // 10. The main window; its load and first activation do the rest.
    mainWindow_.ShowMainWindow();
    // 11. About a second for the main window's pending messages.
    for (int pass = 0; pass < 100; ++pass) {
        runtime_.Sleep(ui::Milliseconds(10));
        runtime_.DoEvents();
    }
    return StartOutcome::Running;
}

bool ProgramStart::ScreenLargeEnough() {
    const ui::ScreenSize screen = runtime_.Screen();
    if (screen.width >= kWantedWidth && screen.height >= kWantedHeight) {
        return true;
    }
    const std::string question = GetLanguageText(state_, "General", "Message3");
    if (runtime_.MsgBox(question, ui::vbYesNo + ui::vbExclamation) != ui::vbYes) {
        return false;
    }
    const std::vector<ui::DisplayMode> modes = display_.Modes();
    std::optional<std::size_t> chosen;
    for (std::size_t i = 0; i < modes.size() && !chosen; ++i) {
        if (modes[i] == ui::DisplayMode{kWantedWidth, kWantedHeight, kWantedBits}) {
            chosen = i;
        }
    }
    if (!chosen || !display_.TestChange(*chosen)) {
        runtime_.MsgBox(GetLanguageText(state_, "General", "Message4"), ui::vbOKOnly);
        return false;
    }
    if (!display_.Change(*chosen)) {
        runtime_.MsgBox(GetLanguageText(state_, "General", "Message5"), ui::vbOKOnly);
        return false;
    }
    return true;
}

}  // namespace pv::viewer
