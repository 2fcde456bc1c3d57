/*
 * Builds the control's start settings from factory values and then overrides them key by key from
 * an ini file. Failure is never reported to the caller: an unusable path, a rejected file or a bad
 * bound leaves the factory values in place, with a debug line for the first two.
 */
#include "imagecontrol/control/control_settings.h"

#include <charconv>
#include <cstdlib>
#include <optional>

#include "pv/base/debug_log.h"
#include "pv/ini/ini_file.h"

namespace pv::imagecontrol {
namespace {

// The whole text must be a number: "1500" gives 1500 ms, but "1500ms" stops at the "m" and gives
// nothing, as do an empty text, a leading space and 600001.
std::optional<std::chrono::milliseconds> ParseBound(std::string_view text) {
    int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < 0 || value > 600000) {
        return std::nullopt;
    }
    return std::chrono::milliseconds(value);
}

}  // namespace

base::PathResult ControlSettings::DefaultPath() {
    // A variable that is set but empty counts as unset.
    if (const char* env = std::getenv("PV_PICTAVOX_SETTINGS"); env != nullptr && *env != 0) {
        return {env, {}};
    }
    return base::SettingsFile(kFileName);
}

ControlSettings ControlSettings::Load(const std::filesystem::path& file) {
    ControlSettings settings;
    // This check comes before the file is parsed, since it can hold a password. The debug line
    // names the file and the problem, not its contents.
    if (std::string problem = base::PrivateFileProblem(file); !problem.empty()) {
        base::DebugLine("Pictavox", "settings file " + file.string() + " not read: " + problem);
        return settings;
    }
    ini::IniFile ini(file);
    if (!ini.Load()) {
        return settings;  // no file: the values above hold
    }
    if (auto user = ini.Lookup("Camera", "DefaultUserName")) {
        settings.defaultUserName = *user;
    }
    if (auto password = ini.Lookup("Camera", "DefaultPassword")) {
        settings.defaultPassword = *password;
    }
    if (auto bound = ini.Lookup("Workers", "StopBoundMs")) {
        settings.workerStopBound = ParseBound(*bound).value_or(settings.workerStopBound);
    }
    if (auto wait = ini.Lookup("Workers", "RunRestartWaitMs")) {
        settings.runRestartWait = ParseBound(*wait).value_or(settings.runRestartWait);
    }
    return settings;
}

ControlSettings ControlSettings::Load() {
    const base::PathResult file = DefaultPath();
    if (!file) {
        base::DebugLine("Pictavox", "no settings file: " + file.error);
        return ControlSettings{};
    }
    return Load(file.path);
}

}  // namespace pv::imagecontrol
