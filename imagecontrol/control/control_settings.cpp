#include "imagecontrol/control/control_settings.h"

#include <charconv>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>

#include "pv/ini/ini_document.h"

namespace pv::imagecontrol {
namespace {

std::optional<std::chrono::milliseconds> ParseBound(std::string_view text) {
    int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < 0 || value > 600000) {
        return std::nullopt;
    }
    return std::chrono::milliseconds(value);
}

}  // namespace

std::filesystem::path ControlSettings::DefaultPath() {
    if (const char* file = std::getenv("PV_PICTAVOX_SETTINGS"); file != nullptr && *file != 0) {
        return file;
    }
    std::filesystem::path base;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg != nullptr && *xdg != 0) {
        base = xdg;
    } else if (const char* home = std::getenv("HOME"); home != nullptr && *home != 0) {
        base = std::filesystem::path(home) / ".config";
    } else {
        return {};
    }
    return base / "pelorix" / "pictavox.ini";
}

ControlSettings ControlSettings::Load(const std::filesystem::path& file) {
    ControlSettings settings;
    if (file.empty()) {
        return settings;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return settings;
    }
    std::ostringstream text;
    text << in.rdbuf();
    const ini::IniDocument doc = ini::IniDocument::Parse(text.str());
    if (auto user = doc.Find("Camera", "DefaultUserName")) {
        settings.defaultUserName = std::string(*user);
    }
    if (auto password = doc.Find("Camera", "DefaultPassword")) {
        settings.defaultPassword = std::string(*password);
    }
    if (auto bound = doc.Find("Workers", "StopBoundMs")) {
        settings.workerStopBound = ParseBound(*bound).value_or(settings.workerStopBound);
    }
    if (auto wait = doc.Find("Workers", "RunRestartWaitMs")) {
        settings.runRestartWait = ParseBound(*wait).value_or(settings.runRestartWait);
    }
    return settings;
}

}  // namespace pv::imagecontrol
