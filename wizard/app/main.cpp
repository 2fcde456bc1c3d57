// Calderin: the camera set-up wizard. It starts (one instance per user),
// shows its window and lives in the window's message loop until the window
// closes.
#include "platform/dispatch/registry.h"
#include "platform/ui/qt_runtime.h"
#include "platform/ui/single_instance.h"
#include "platform/window/qt_host.h"
#include "pv/fs/program_folder.h"
#include "wizard/app/wizard_app.h"

int main(int argc, char** argv) {
    using namespace pv;
    window::Application app(argc, argv);
    ui::QtRuntime runtime;
    // The class registry names the control libraries to load: it is only
    // read from the user's own settings folder, never from a shared one.
    const base::PathResult registry = dispatch::DefaultRegistryPath();
    if (!registry) {
        runtime.MsgBox(registry.error, ui::vbCritical, "Calderin");
        return 1;
    }
    dispatch::RegistryControlFactory controls(registry.path);
    wizard::WizardApp wizard(
        {runtime, controls, fs::ProgramFolder(), ui::SingleInstance::RuntimeFolder()});
    switch (wizard.Start()) {
        case wizard::AppOutcome::AlreadyRunning:
            return 0;
        case wizard::AppOutcome::ControlsMissing:
            return 1;
        case wizard::AppOutcome::Running:
            break;
    }
    return app.exec();
}
