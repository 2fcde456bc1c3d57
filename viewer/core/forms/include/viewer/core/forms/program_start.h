// The start of Pelorix Pro: one instance per user, the version file and the
// language folder, the screen of at least 1024 x 768 (offering to switch the
// display), the settings files, the operator login when it is asked for, and
// the main window shown. Every path that cannot go on ends the start at once,
// writing no file.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>

#include "platform/ui/display_modes.h"
#include "platform/ui/runtime.h"
#include "platform/ui/single_instance.h"
#include "pv/viewer/core/global_state.h"

namespace pv::viewer {

class MainWindowServices;

inline constexpr std::string_view kAlreadyRunningMessage = "The Pelorix Pro is already running !!";
inline constexpr std::string_view kVersionIniFailedMessage = "The Version.ini is not exist !!";
inline constexpr std::string_view kProgramName = "Pelorix Pro";

enum class StartOutcome {
    Running,         // the main window is shown
    AlreadyRunning,  // another instance runs
    Ended,           // the start ended (a message said why, or the login was cancelled)
};

struct StartSetup {
    std::filesystem::path programFolder;  // what the program ships, only read
    std::filesystem::path dataFolder;     // what it writes (app_files.h)
    std::filesystem::path lockFolder;     // where the instance lock lives
    // Makes the windows' hosted controls, once this is the one instance.
    std::function<void()> createControls;
};

class ProgramStart {
public:
    ProgramStart(ui::Runtime& runtime, GlobalState& state, ui::DisplayModes& display,
                 MainWindowServices& mainWindow, StartSetup setup);

    StartOutcome StartUp();

private:
    bool ScreenLargeEnough();

    ui::Runtime& runtime_;
    GlobalState& state_;
    ui::DisplayModes& display_;
    MainWindowServices& mainWindow_;
    StartSetup setup_;
    std::unique_ptr<ui::SingleInstance> instance_;
};

}  // namespace pv::viewer
