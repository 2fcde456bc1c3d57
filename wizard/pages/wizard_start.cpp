/*
 * Brings the wizard to its starting state: title, single-instance lock, fresh variables, centred
 * window and the texts of Config.ini. When another instance holds the lock, Load returns before
 * any of the wizard's variables are reset. The program folder must be set before LoadConfigIni,
 * which builds the file path from it.
 */
#include "wizard/pages/wizard_start.h"

#include "platform/ui/entry_point.h"
#include "wizard/pages/frm_main.h"
#include "wizard/pages/language_texts.h"

namespace pv::wizard {

WizardStart::WizardStart(WizardContext& context, StartSetup setup)
    : c_(context), setup_(std::move(setup)) {}

StartOutcome WizardStart::Load() {
    frmMain& form = c_.form;
    c_.runtime.SetAppTitle(std::string(kProgramTitle));
    form.setWindowTitle(
        QString::fromUtf8(kProgramTitle.data(), static_cast<qsizetype>(kProgramTitle.size())));

    // Kept in a member so that the lock object outlives this call.
    instance_ = std::make_unique<ui::SingleInstance>(kProgramTitle, setup_.lockFolder);
    if (instance_->Result() == ui::SingleInstance::Outcome::HeldElsewhere) {
        return StartOutcome::AlreadyRunning;
    }
    if (instance_->Result() == ui::SingleInstance::Outcome::Failed) {
        // Without a lock the wizard still serves the operator.
        ui::LogUiProblem("single instance", instance_->Error());
    }

    form.camWeb->move(form.camWeb->x(), wizard_geometry::kOutOfSightTop);

    c_.window = WindowVariables{};
    c_.state.SelectedCamera = 0;
    c_.state.IpRepairChoice = kRepairNone;
    c_.state.RebootAnswered = false;
    c_.state.AppFolder = setup_.programFolder;

    const ui::ScreenSize screen = c_.runtime.Screen();
    // Centres the form: 800 pixels on a screen 1920 wide gives a left edge of 560.
    form.move((screen.width - form.width()) / 2, (screen.height - form.height()) / 2);

    LoadConfigIni();
    return StartOutcome::Running;
}

void WizardStart::LoadConfigIni() {
    const std::filesystem::path file = c_.state.AppFolder / kConfigFileName;
    std::error_code error;
    // With the error argument a failed lookup returns false instead of throwing, so a path that
    // cannot be examined counts as no file.
    if (!std::filesystem::exists(file, error)) {
        c_.state.ConfigIniPresent = false;
        return;
    }
    c_.configIni.SetFileName(file);
    if (const ini::LoadResult loaded = c_.configIni.Load(); !loaded) {
        // A file that cannot be read counts as none: the designed texts
        // stay, rather than every text turning empty.
        ui::LogUiProblem("Config.ini", loaded.error);
        c_.state.ConfigIniPresent = false;
        return;
    }
    // Set only after a successful load, because other code reads texts from the file whenever this
    // flag is true.
    c_.state.ConfigIniPresent = true;
    LoadLanguageTexts(c_);
}

}  // namespace pv::wizard
