// Pelorix Pro: the multi-camera viewer. It starts (one instance per user),
// shows its main window and lives in the window's message loop until the
// window closes.
#include <QApplication>
#include <QWidget>

#include <cstdio>

#include "platform/dispatch/registry.h"
#include "platform/ui/display_modes.h"
#include "platform/ui/qt_runtime.h"
#include "platform/ui/single_instance.h"
#include "platform/window/qt_host.h"
#include "pv/fs/program_folder.h"
#include "pv/viewer/core/app_files.h"
#include "viewer/app/termination_signals.h"
#include "viewer/app/viewer_app.h"
#include "viewer/settings/web_engine_page.h"

int main(int argc, char** argv) {
    using namespace pv;
    viewer::PrepareWebEngine();
    window::Application app(argc, argv);
    ui::QtRuntime runtime;
    // The class registry names the control libraries to load: it is only
    // read from the user's own settings folder, never from a shared one.
    const base::PathResult registry = dispatch::DefaultRegistryPath();
    if (!registry) {
        runtime.MsgBox(registry.error, ui::vbCritical);
        return 1;
    }
    // Every file the program writes goes to the operator's own data folder;
    // without one it does not start rather than write anywhere else.
    const base::PathResult data = viewer::ViewerDataFolder();
    if (!data) {
        std::fprintf(stderr, "pelorixpro: %s\n", data.error.c_str());
        runtime.MsgBox(data.error, ui::vbCritical);
        return 1;
    }
    viewer::RegistryControlFactory controls(registry.path);
    const std::unique_ptr<ui::DisplayModes> display = ui::SystemDisplayModes();
    viewer::ViewerApp viewer({runtime,
                              controls,
                              *display,
                              fs::ProgramFolder(),
                              data.path,
                              ui::SingleInstance::RuntimeFolder(),
                              {},
                              viewer::MakeEngineWebPage});
    viewer::TerminationSignals termination([&viewer] {
        // A modal window (the login, a message box) runs a loop of its own
        // that the main window's close does not end: close it first, as its
        // close box would, so that the program goes on to its end.
        if (QWidget* modal = QApplication::activeModalWidget()) {
            modal->close();
        }
        viewer.Services().mainWindow->CloseMainWindow();
    });

    switch (viewer.Start()) {
        case viewer::StartOutcome::AlreadyRunning:
            return 1;
        case viewer::StartOutcome::Ended:
            return 0;
        case viewer::StartOutcome::Running:
            break;
    }
    if (viewer.Services().mainWindow->MainWindowClosed()) {
        return 0;
    }
    return app.exec();
}
