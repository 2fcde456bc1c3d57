// Settings of the image control that are not properties: the camera account
// that a new control starts with, and the bounds of its waits for workers.
// They come from a settings file so that no account is built into the code;
// without the file the factory values below hold.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>

namespace pv::imagecontrol {

struct ControlSettings {
    // The cameras' factory administrator account, the start value of the
    // UserName and Password properties.
    std::string defaultUserName = "admin";
    std::string defaultPassword = "kelpo";
    // How long stopping the workers may take in all (destruction), and how
    // long Run waits for an acquisition thread that is still ending.
    std::chrono::milliseconds workerStopBound{30000};
    std::chrono::milliseconds runRestartWait{1000};

    // The settings file: $PV_PICTAVOX_SETTINGS, else
    // $XDG_CONFIG_HOME/pelorix/pictavox.ini (~/.config when unset).
    static std::filesystem::path DefaultPath();
    // Reads [Camera] DefaultUserName and DefaultPassword, and [Workers]
    // StopBoundMs and RunRestartWaitMs. A missing file or key keeps the value
    // above; a bound that is not a number from 0 to 600000 is ignored.
    static ControlSettings Load(const std::filesystem::path& file);
    static ControlSettings Load() { return Load(DefaultPath()); }
};

}  // namespace pv::imagecontrol
