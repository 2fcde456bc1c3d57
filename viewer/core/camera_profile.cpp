/*
 * Loads and saves the camera profile, an INI file with a General section and one section per
 * camera. The table from CameraKeys drives both directions: each row stands for a single field,
 * the schedules or the detection regions, and ReadCamera and WriteCamera walk it the same way.
 * Sections are written in display order and read back by number, so a saved order becomes the slot
 * order on loading. LoadCameraConfig checks the file before it changes the state; SaveCameraConfig
 * collects everything before it writes.
 */
#include "pv/viewer/core/camera_profile.h"

#include <algorithm>
#include <string>
#include <type_traits>

#include "camera_profile_keys.h"
#include "pv/ini/ini_file.h"
#include "pv/viewer/core/app_files.h"
#include "pv/viewer/core/setting_values.h"

namespace pv::viewer {

namespace {

using field_text::SetFromText;
using field_text::TextOf;
using field_text::WhenMissing;
using profile_keys::CameraKey;

constexpr std::string_view kGeneral = "General";

std::string CameraSection(int n) {
    return "Cam" + std::to_string(n);
}

std::string ScheduleKeyName(int j, std::string_view suffix) {
    return "SCHEDULE" + std::to_string(j) + std::string(suffix);
}

std::string RegionKeyName(int k, std::string_view suffix) {
    return "DetectRegion" + std::to_string(k) + std::string(suffix);
}

// Reads one field in one of two ways. For keys where an empty text is a real value, Lookup tells
// missing from empty, and the text is stored unchanged. For the others, SetFromText converts the
// text and applies the key's own rule for a missing value and its limit.
void ReadField(const ini::IniFile& ini, const std::string& section, const CameraKey& key,
               CameraRecord& record, std::string_view value_key) {
    if (key.empty_is_value) {
        // Missing, or protected under another key: the field keeps its value.
        if (auto value = ini.Lookup(section, key.key, key.protect ? value_key : "")) {
            std::visit(
                [&](auto access) {
                    // The visitor is compiled for every field type in the variant, but a plain
                    // text can be moved only into a string. For other types this branch disappears
                    // and the field keeps its value.
                    if constexpr (std::is_same_v<decltype(access(record)), std::string&>) {
                        access(record) = std::move(*value);
                    }
                },
                key.read_into);
        }
        return;
    }
    const std::string text = ini.Read(section, key.key, key.protect ? value_key : "");
    std::visit([&](auto access) { SetFromText(access(record), text, key.missing, key.limit); },
               key.read_into);
}

void ReadCamera(const ini::IniFile& ini, int n, CameraRecord& record, std::string_view value_key) {
    const std::string section = CameraSection(n);
    record.CamNo = static_cast<std::int16_t>(n);
    const auto keys = profile_keys::CameraKeys();
    // Reads Assign and then Enable ahead of everything else, wherever they stand in the table. The
    // main loop skips both, so the correction made in between is not overwritten.
    for (std::string_view first : {"Assign", "Enable"}) {
        for (const CameraKey& key : keys) {
            if (key.key == first) {
                ReadField(ini, section, key, record, value_key);
            }
        }
    }
    // A slot without a camera cannot be enabled, even if the file says so.
    if (!record.Assign) {
        record.Enable = false;
    }
    for (const CameraKey& key : keys) {
        switch (key.row) {
            case profile_keys::Row::kField:
                if (key.readable && key.key != "Assign" && key.key != "Enable") {
                    ReadField(ini, section, key, record, value_key);
                }
                break;
            case profile_keys::Row::kSchedules:
                // Entry 2 is read from keys that begin with SCHEDULE2, followed by the suffix of
                // each part. A missing key clears that part instead of keeping the old one.
                for (int j = 1; j <= kScheduleEntries; ++j) {
                    for (const auto& schedule_key : profile_keys::ScheduleKeys()) {
                        const std::string text =
                            ini.Read(section, ScheduleKeyName(j, schedule_key.suffix));
                        std::visit(
                            [&](auto access) {
                                SetFromText(access(record.Schedules(j)), text, WhenMissing::kClear);
                            },
                            schedule_key.field);
                    }
                }
                break;
            case profile_keys::Row::kRegions:
                // Uses the count the record holds at this point, so a table row that reads
                // DetectRegionCount has to stand before the regions row.
                for (int k = 1; k <= record.DetectRegionCount; ++k) {
                    for (const auto& region_key : profile_keys::RegionKeys()) {
                        SetFromText(record.DetectRegions(k).*region_key.field,
                                    ini.Read(section, RegionKeyName(k, region_key.suffix)),
                                    WhenMissing::kClear);
                    }
                }
                break;
        }
    }
}

// Writes every field row, including those marked as not readable, which ReadCamera skips.
// Protected fields are written with value_key, and the same key is needed to read them again.
void WriteCamera(ini::IniFile& ini, int n, CameraRecord& record, std::string_view value_key) {
    const std::string section = CameraSection(n);
    for (const CameraKey& key : profile_keys::CameraKeys()) {
        switch (key.row) {
            case profile_keys::Row::kField:
                std::visit(
                    [&](auto access) {
                        ini.Write(section, key.key, TextOf(access(record)),
                                  key.protect ? value_key : "");
                    },
                    key.write_from);
                break;
            case profile_keys::Row::kSchedules:
                for (int j = 1; j <= kScheduleEntries; ++j) {
                    for (const auto& schedule_key : profile_keys::ScheduleKeys()) {
                        std::visit(
                            [&](auto access) {
                                ini.Write(section, ScheduleKeyName(j, schedule_key.suffix),
                                          TextOf(access(record.Schedules(j))));
                            },
                            schedule_key.field);
                    }
                }
                break;
            case profile_keys::Row::kRegions: {
                // A count of -1 writes no regions, and one above kMotionRegions stops at the last
                // region the record has.
                const int count = std::clamp<int>(record.DetectRegionCount, 0, kMotionRegions);
                for (int k = 1; k <= count; ++k) {
                    for (const auto& region_key : profile_keys::RegionKeys()) {
                        ini.Write(section, RegionKeyName(k, region_key.suffix),
                                  TextOf(record.DetectRegions(k).*region_key.field));
                    }
                }
                break;
            }
        }
    }
}

// The picture size the control of the slot reports, with the sizes stored
// for a control that has no picture yet.
std::optional<PictureSize> RefreshedSize(LivePictureSizes& live, int slot, std::int32_t protocol) {
    // An empty result is passed on as it is and makes the save fail; the stored sizes replace only
    // a reported width of 0.
    auto size = live.LiveSize(slot, protocol);
    if (size && size->Width == 0) {
        *size = protocol == 3 ? PictureSize{640, 480} : PictureSize{320, 240};
    }
    return size;
}

}  // namespace

// Returns true with the state untouched when there is no file, as on a first start. It returns
// false when the file cannot be loaded or carries another ID, also before any change to the state.
bool LoadCameraConfig(GlobalState& state, const std::filesystem::path& path) {
    std::error_code ec;
    // When the check itself fails, ec is set and the file is not taken as missing; Load then
    // decides.
    if (!std::filesystem::exists(path, ec) && !ec) {
        return true;
    }
    ini::IniFile ini(path);
    if (!ini.Load()) {
        return false;
    }
    if (ini.Read(kGeneral, "ID") != kProfileId) {
        return false;
    }
    // A count that cannot be parsed becomes 0, so no camera is read and the loop below resets
    // every slot.
    state.CamCount = static_cast<std::int16_t>(
        ParseCount(ini.Read(kGeneral, "CamCount"), kCameraSlots).value_or(0));
    for (int n = 1; n <= state.CamCount; ++n) {
        ReadCamera(ini, n, state.Cameras(n), state.ValueKey);
    }
    const DateTime now = std::chrono::system_clock::now();
    // Slots beyond the count get a start record, so no camera of an earlier profile remains. With
    // a count of 5, slot 6 is the first to be reset.
    for (int slot = state.CamCount + 1; slot <= kCameraSlots; ++slot) {
        state.Cameras(slot) = StartCameraRecord(slot, now);
    }
    return true;
}

// With live given, the picture sizes in the records are refreshed from the controls first; with
// null, the stored ones are written. Each error return comes before Save. Records handled before
// the error keep their refreshed sizes.
fs::WriteResult SaveCameraConfig(GlobalState& state, const std::filesystem::path& path,
                                 LivePictureSizes* live) {
    if (state.CamCount < 0 || state.CamCount > kCameraSlots) {
        return {false, "camera count out of range"};
    }
    ini::IniFile ini(path);
    for (int n = 1; n <= state.CamCount; ++n) {
        const int slot = state.CameraOrder(n);
        // Checked before Cameras is called. A single position without a valid slot stops the whole
        // save, so no section is left out silently.
        if (!OneBased<CameraRecord, kCameraSlots>::InRange(slot)) {
            return {false, "display position " + std::to_string(n) + " holds no camera slot"};
        }
        CameraRecord& record = state.Cameras(slot);
        if (live != nullptr) {
            const auto size = RefreshedSize(*live, slot, record.Protocol);
            if (!size) {
                return {false, "camera " + std::to_string(slot) + " reports no picture size"};
            }
            record.ImageWidth = size->Width;
            record.ImageHeight = size->Height;
        }
        // The section number is the display position, not the slot: if position 1 holds slot 7,
        // that camera is written as Cam1 and comes back in slot 1.
        WriteCamera(ini, n, record, state.ValueKey);
    }
    ini.Write(kGeneral, "CamCount", std::to_string(state.CamCount));
    ini.Write(kGeneral, "ID", kProfileId);
    // It holds protected passwords: only its owner reads it.
    return ini.Save(kPrivateFileMode);
}

}  // namespace pv::viewer
