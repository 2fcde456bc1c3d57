/*
 * Moves the general settings between two ini files and the shared GlobalState, driven by key
 * tables whose accessors return a reference to the field. Both readers go through one helper that
 * counts a missing file as success and leaves the state alone. ReadVersionIni has to run before
 * LoadMainIni and SaveMainIni, because it sets the ValueKey under which the mail password is read
 * and written.
 */
#include "pv/viewer/core/general_settings.h"

#include <algorithm>
#include <string>
#include <utility>

#include "general_settings_keys.h"
#include "pv/ini/ini_file.h"
#include "pv/viewer/core/app_files.h"

namespace pv::viewer {

namespace {

using field_text::SetFromText;
using field_text::TextOf;
using field_text::WhenMissing;

constexpr std::string_view kGeneral = "General";

std::string StoragePathKey(int i) {
    return "Storage" + std::to_string(i) + "Path";
}
std::string StorageCheckedKey(int i) {
    return "Storage" + std::to_string(i) + "Checked";
}

// Reads an ini file through `read`: true when it was read or is missing
// (then nothing is read), false when it is unreadable.
template <class Path, class Read>
bool ReadIni(const Path& path, Read read) {
    ini::IniFile ini(path);
    std::error_code ec;
    // exists() also returns false when the check itself fails, so ec is tested too: just a file
    // known to be missing counts as success, and in doubt Load decides.
    if (!std::filesystem::exists(ini.FileName(), ec) && !ec) {
        return true;
    }
    if (!ini.Load()) {
        return false;
    }
    read(std::as_const(ini));
    return true;
}

void ReadStorage(const ini::IniFile& ini, GlobalState& state) {
    const auto count =
        field_text::GivenValue<std::int32_t>(ini.Read(kGeneral, "StorageCount"), kStorageEntries);
    // Without a usable count the list falls back to one default entry, and Storage1Path is not
    // looked at.
    if (!count) {
        state.StorageList(1) = DefaultStorageEntry(state);
        state.StorageCount = 1;
        return;
    }
    // A count of 0 or below becomes 1, so the loop reads at least entry 1; the limit given above
    // keeps it within the table.
    state.StorageCount = std::max<std::int32_t>(*count, 1);
    for (int i = 1; i <= state.StorageCount; ++i) {
        StorageEntry& entry = state.StorageList(i);
        SetFromText(entry.Path, ini.Read(kGeneral, StoragePathKey(i)), WhenMissing::kUnchanged);
        SetFromText(entry.Checked, ini.Read(kGeneral, StorageCheckedKey(i)), WhenMissing::kClear);
    }
}

}  // namespace

bool ReadVersionIni(GlobalState& state) {
    return ReadIni(VersionIniPath(state.AppFolder), [&](const ini::IniFile& ini) {
        for (const auto& key : general_keys::VersionIniKeys()) {
            std::visit(
                [&](auto access) {
                    auto& field = access(state);
                    using T = std::decay_t<decltype(field)>;
                    const std::string text = ini.Read(kGeneral, key.key);
                    if (auto value = field_text::GivenValue<T>(text)) {
                        field = *value;
                    } else {
                        // The field is overwritten even when the key gives no value, so nothing
                        // from an earlier read survives: a missing FontSize becomes 10.
                        field = field_text::Convert<T>(key.default_text).value_or(T{});
                    }
                },
                key.field);
        }
    });
}

bool LoadMainIni(GlobalState& state) {
    return ReadIni(MainIniPath(state.DataFolder), [&](const ini::IniFile& ini) {
        for (const auto& key : general_keys::MainIniKeys()) {
            switch (key.row) {
                case general_keys::Row::kProfileName: {
                    const std::string text = ini.Read(kGeneral, key.key);
                    state.CfgFileName =
                        text.empty() ? DefaultProfilePath(state.DataFolder).string() : text;
                    break;
                }
                case general_keys::Row::kStorage:
                    ReadStorage(ini, state);
                    break;
                case general_keys::Row::kField: {
                    const std::string text =
                        ini.Read(kGeneral, key.key, key.protect ? state.ValueKey : std::string());
                    // The accessor's return type selects the conversion of the text.
                    std::visit([&](auto access) { SetFromText(access(state), text, key.missing); },
                               key.field);
                    break;
                }
            }
        }
        // Runs whether or not the key was present, so the index fits StorageList, which counts
        // from 1: 0 becomes 1 and 99 becomes 16.
        state.ActiveStorage = std::clamp<std::int32_t>(state.ActiveStorage, 1, kStorageEntries);
        // The scan delay is an index into the 20 delays of 1 to 20 seconds.
        state.ScanDelay = std::clamp<std::int32_t>(state.ScanDelay, 0, kScanDelays - 1);
    });
}

fs::WriteResult SaveMainIni(GlobalState& state) {
    // Refused before anything is written, since the loop below indexes StorageList, which has no
    // entry above the limit.
    if (state.StorageCount > kStorageEntries) {
        return {false, "storage count above " + std::to_string(kStorageEntries)};
    }
    // The old file is not loaded first, so keys outside the table do not survive a save.
    ini::IniFile ini(MainIniPath(state.DataFolder));
    for (const auto& key : general_keys::MainIniKeys()) {
        if (key.row == general_keys::Row::kStorage) {
            ini.Write(kGeneral, key.key, std::to_string(state.StorageCount));
            for (int i = 1; i <= state.StorageCount; ++i) {
                ini.Write(kGeneral, StoragePathKey(i), state.StorageList(i).Path);
                ini.Write(kGeneral, StorageCheckedKey(i), TextOf(state.StorageList(i).Checked));
            }
            continue;
        }
        std::visit(
            [&](auto access) {
                ini.Write(kGeneral, key.key, TextOf(access(state)),
                          key.protect ? state.ValueKey : std::string());
            },
            key.field);
    }
    // It holds protected passwords: only its owner reads it.
    return ini.Save(kPrivateFileMode);
}

}  // namespace pv::viewer
