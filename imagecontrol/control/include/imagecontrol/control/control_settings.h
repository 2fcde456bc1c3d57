// Settings of the image control that are not properties: the camera account
// that a new control starts with, and the bounds of its waits for workers.
// They come from a settings file so that no account is built into the code;
// without the file the factory values below hold.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>

#include "pv/base/settings_folder.h"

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

    static constexpr std::string_view kFileName = "pictavox.ini";

    // The settings file: $PV_PICTAVOX_SETTINGS, else "pictavox.ini" in the
    // settings folder (pv/base/settings_folder.h); an error when there is no
    // settings folder.
    static base::PathResult DefaultPath();
    // Reads [Camera] DefaultUserName and DefaultPassword, and [Workers]
    // StopBoundMs and RunRestartWaitMs. A missing file or key keeps the value
    // above; a bound that is not a number from 0 to 600000 is ignored. A file
    // in a folder that other users can change is not read (the values above
    // hold, and the debug output says why).
    static ControlSettings Load(const std::filesystem::path& file);
    static ControlSettings Load();
};

}  // namespace pv::imagecontrol
