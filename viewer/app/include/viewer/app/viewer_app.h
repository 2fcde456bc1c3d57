// The composition root of Pelorix Pro: the Runtime it is given, the global
// state, the event router, the lock window, the main window's design, the
// camera slots, the context of variables, the five subsystems joined through
// their services, and the program start. Teardown runs the other way: the
// subsystems go (the timers stop), then the camera slots (each control ends
// its threads within its bound), then the windows.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/dispatch/control_factory.h"
#include "platform/ui/display_modes.h"
#include "platform/ui/runtime.h"
#include "viewer/cameras/cameras.h"
#include "viewer/commands/commands.h"
#include "viewer/core/forms/camera_slots.h"
#include "viewer/core/forms/control_event_router.h"
#include "viewer/core/forms/frm_lock.h"
#include "viewer/core/forms/frm_main.h"
#include "viewer/core/forms/program_start.h"
#include "viewer/core/forms/viewer_context.h"
#include "viewer/mainwindow/main_window.h"
#include "viewer/recording/recording.h"
#include "viewer/settings/settings.h"

namespace pv::viewer {

using dispatch::ControlFactory;
using dispatch::RegistryControlFactory;

struct ViewerAppSetup {
    ui::Runtime& runtime;
    ControlFactory& controls;
    ui::DisplayModes& display;
    std::filesystem::path programFolder;  // what the program ships, only read
    std::filesystem::path dataFolder;     // the operator's data folder (app_files.h)
    std::filesystem::path lockFolder;
    UnloadWait unloadWait{};
    // The browser of the settings' web page; none keeps only its addresses.
    WebPageMaker webPage = nullptr;
};

class ViewerApp {
public:
    explicit ViewerApp(ViewerAppSetup setup);
    ~ViewerApp();
    ViewerApp(const ViewerApp&) = delete;
    ViewerApp& operator=(const ViewerApp&) = delete;

    // The program start; Running when the main window is shown.
    StartOutcome Start();

    GlobalState& State() { return state_; }
    ViewerContext& Context() { return context_; }
    frmMain& Form() { return *form_; }
    frmLock& Lock() { return *lock_; }
    CameraSlots& Slots() { return slots_; }
    ControlEventRouter& Router() { return router_; }
    // The services as the subsystems see them; a test may replace one.
    ViewerServices& Services() { return services_; }
    MainWindow& Main() { return *mainWindow_; }
    Settings& SettingsPages() { return *settings_; }
    // What the control factory could not make, one line each.
    const std::vector<std::string>& ControlProblems() const { return controlProblems_; }
    // Makes the camera slots' controls, as the start does before the main
    // window loads.
    void CreateControls();

private:
    ViewerAppSetup setup_;
    // Holds the instance lock until the very end.
    std::unique_ptr<ProgramStart> start_;
    GlobalState state_;
    ControlEventRouter router_;
    std::unique_ptr<frmLock> lock_;
    std::unique_ptr<frmMain> form_;
    CameraSlots slots_;
    ViewerContext context_;
    ViewerServices services_;
    std::unique_ptr<Cameras> cameras_;
    std::unique_ptr<Recording> recording_;
    std::unique_ptr<Commands> commands_;
    std::unique_ptr<Settings> settings_;
    std::unique_ptr<MainWindow> mainWindow_;
    std::vector<std::string> controlProblems_;
};

}  // namespace pv::viewer
