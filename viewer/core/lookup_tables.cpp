/*
 * Fills two tables of GlobalState from ini files, the camera set-up pages and the skin elements of
 * the main window. Each loader first makes sure that its file can be read and only then touches
 * the state. The skin file is read indirectly: its first two sections give names, and these names
 * serve as the section and key of the real values.
 */
#include "pv/viewer/core/lookup_tables.h"

#include <algorithm>
#include <string>

#include "field_text.h"
#include "pv/fs/file_system.h"
#include "pv/ini/ini_file.h"
#include "pv/viewer/core/app_files.h"

namespace pv::viewer {

namespace {

// Loads an existing file; false when it is missing or unreadable.
bool LoadExisting(ini::IniFile& ini) {
    return fs::FileExists(ini.FileName()) && ini.Load();
}

std::string DeviceSection(int n) {
    return "Device" + std::to_string(n);
}

// A value of a named key of a named section; an empty name names nothing.
std::string ReadNamed(const ini::IniFile& ini, std::string_view section, std::string_view key) {
    if (section.empty() || key.empty()) {
        return {};
    }
    return ini.Read(section, key);
}

}  // namespace

bool LoadCfgPageIni(GlobalState& state) {
    ini::IniFile ini(CfgPageIniPath(state.AppFolder));
    if (!LoadExisting(ini)) {
        return false;
    }
    state.DeviceCount =
        field_text::GivenValue<std::int32_t>(ini.Read("General", "DeviceCount"), kMaxCfgPageRows)
            .value_or(0);
    const std::string default_page = ini.Read("General", "DefaultPage");
    state.DefaultPage = default_page.empty() ? std::string(kDefaultCfgPage) : default_page;
    // Sized from the DeviceCount just stored, which drops all rows of an earlier load. Section
    // Device1 fills row 0.
    state.CfgPageTable.assign(static_cast<std::size_t>(state.DeviceCount), CfgPageEntry{});
    for (int n = 1; n <= state.DeviceCount; ++n) {
        CfgPageEntry& row = state.CfgPageTable[static_cast<std::size_t>(n - 1)];
        row.Model = ini.Read(DeviceSection(n), "Model");
        row.Page = ini.Read(DeviceSection(n), "Page");
    }
    return true;
}

bool LoadMainSkinIni(GlobalState& state) {
    ini::IniFile ini(MainSkinIniPath(state.LanguageFolder));
    if (!LoadExisting(ini)) {
        return false;
    }
    // A negative Max describes no element.
    const auto max_text = ini.Read("BtnName", "Max");
    // Limited while still 64 bits wide, so a huge Max cannot wrap. A Max of 50 gives 34, and -1
    // leaves both loops over the elements without a pass.
    const std::int64_t max_id =
        std::min<std::int64_t>(ParseWhole(max_text).value_or(0), kSkinElements - 1);
    for (int id = 0; id <= max_id; ++id) {
        state.SkinButtonTable[static_cast<std::size_t>(id)].ElementName =
            ini.Read("BtnName", std::to_string(id));
    }
    // The state keys are the same for every element, so they are read once, before the elements.
    std::array<std::string, kSkinStateColumns> state_keys;
    for (int s = 0; s < kSkinStateColumns; ++s) {
        state_keys[static_cast<std::size_t>(s)] = ini.Read("BtnStr", std::to_string(s));
    }
    for (int id = 0; id <= max_id; ++id) {
        SkinButtonRecord& record = state.SkinButtonTable[static_cast<std::size_t>(id)];
        for (std::size_t s = 0; s < state_keys.size(); ++s) {
            // If BtnName gives element 0 the name A and BtnStr gives state 2 the key B, column 2
            // of record 0 is the value of B in section [A]. An element or state without a name
            // gets an empty text, which replaces the old one.
            record.StateTexts[s] = ReadNamed(ini, record.ElementName, state_keys[s]);
        }
        field_text::SetFromText(record.EnableGray, ReadNamed(ini, record.ElementName, "EnableGray"),
                                field_text::WhenMissing::kClear);
    }
    return true;
}

}  // namespace pv::viewer
