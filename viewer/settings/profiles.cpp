/*
 * Lets the user open another camera profile or save the present one under a new name, from two
 * buttons of the main form. Opening checks the counts in the file and loads it into a copy of the
 * state; once that has worked, it stops the cameras, takes over the new records, starts the
 * cameras again and refreshes page and panel. Both ways end by storing the chosen file name in the
 * state and saving the main settings.
 */
#include "viewer/settings/profiles.h"

#include <QPushButton>

#include <chrono>

#include "platform/ui/entry_point.h"
#include "pv/ini/ini_file.h"
#include "pv/viewer/core/camera_profile.h"
#include "pv/viewer/core/general_settings.h"
#include "pv/viewer/core/setting_values.h"
#include "viewer/core/forms/frm_main.h"
#include "viewer/settings/busy_flag.h"
#include "viewer/settings/camera_choice.h"
#include "viewer/settings/page_table.h"
#include "viewer/settings/settings_window.h"

namespace pv::viewer {

namespace {

constexpr std::size_t kStopRecordingQuestion = 32;  // [frmSetting] Message33
constexpr std::chrono::milliseconds kSettleTime{3000};
constexpr std::array<int, 4> kPanelColumnWidths = {70, 50, 70, 70};

// A count that is there must be a number within 0..limit.
bool CountFits(const ini::IniFile& file, const std::string& section, std::string_view key,
               std::int64_t limit) {
    // An absent or empty count passes. Text that ParseWhole cannot turn into a number, a negative
    // number or one above the limit fails.
    const std::optional<std::string> text = file.Lookup(section, key);
    if (!text || text->empty()) {
        return true;
    }
    const std::optional<std::int64_t> value = ParseWhole(*text);
    return value && *value >= 0 && *value <= limit;
}

}  // namespace

// The camera count is tested first, because it decides how many Cam sections are looked at for
// their schedule and region counts. With CamCount 2, Cam1 and Cam2 are tested and a Cam3 section
// is ignored. A file that cannot be loaded fails.
bool ProfileCountsFit(const std::filesystem::path& path) {
    ini::IniFile file(path);
    if (!file.Load() || !CountFits(file, "General", "CamCount", kCameraSlots)) {
        return false;
    }
    const auto cameras = ParseCount(file.Read("General", "CamCount"), kCameraSlots).value_or(0);
    for (int n = 1; n <= cameras; ++n) {
        const std::string section = "Cam" + std::to_string(n);
        if (!CountFits(file, section, "ScheduleCount", kScheduleEntries) ||
            !CountFits(file, section, "DetectRegionCount", kMotionRegions)) {
            return false;
        }
    }
    return true;
}

Profiles::Profiles(PageContext& context) : p_(context) {
    frmMain& form = p_.c.form;
    connections_.push_back(
        QObject::connect(&form.ControlAs<QPushButton>("cmdOpen"), &QPushButton::clicked,
                         [this] { ui::RunGuarded("cmdOpen_Click", [&] { Open(); }); }));
    connections_.push_back(
        QObject::connect(&form.ControlAs<QPushButton>("cmdSaveAs"), &QPushButton::clicked,
                         [this] { ui::RunGuarded("cmdSaveAs_Click", [&] { SaveAs(); }); }));
}

// The click handlers capture this, so they are cut off here; a click after the object is gone
// would otherwise call into a destroyed one.
Profiles::~Profiles() {
    for (const QMetaObject::Connection& connection : connections_) {
        QObject::disconnect(connection);
    }
}

bool Profiles::AnyCameraRecording() const {
    const GlobalState& state = p_.c.state;
    // Walks positions and maps each to its slot. Slot 0 means there is none, and it is ruled out
    // before Cameras is asked.
    for (int position = 1; position <= std::min<int>(state.CamCount, kCameraSlots); ++position) {
        const int slot = SlotAtPosition(state, position);
        if (slot != 0 && state.Cameras(slot).Assign && state.Cameras(slot).IsRecording) {
            return true;
        }
    }
    return false;
}

// The returns all come before the cameras are stopped, so a refusal or a cancelled dialog leaves
// the running setup unchanged. A new check belongs above that point too.
void Profiles::Open() {
    GlobalState& state = p_.c.state;
    ui::Runtime& runtime = p_.c.runtime;
    if (AnyCameraRecording() &&
        runtime.MsgBox(p_.c.texts.SettingMessages[kStopRecordingQuestion],
                       ui::vbYesNo | ui::vbExclamation, state.AppTitle) != ui::vbYes) {
        return;
    }
    ui::FileDialogOptions dialog;
    dialog.title = "Open Profile";
    dialog.filter = "*.plx|*.plx";
    dialog.initialFolder = state.DataFolder;
    const std::optional<std::filesystem::path> chosen = runtime.OpenFileDialog(dialog);
    if (!chosen) {
        return;
    }
    // The profile is read into a set apart: a file that is refused leaves
    // every camera as it was.
    std::error_code missing;
    if (!std::filesystem::is_regular_file(*chosen, missing) || !ProfileCountsFit(*chosen)) {
        return;
    }
    // The copy starts from the present state, and just CamCount and Cameras are taken from it
    // further down; whatever else the load changes in it is dropped.
    GlobalState profile = state;
    if (!LoadCameraConfig(profile, *chosen)) {
        return;
    }
    // Runs over all slots, so that cameras beyond the new profile's count are stopped as well.
    for (int slot = 1; slot <= kCameraSlots; ++slot) {
        p_.services.cameras->CamStop(slot);
    }
    runtime.SetPointer(ui::PointerShape::Hourglass);
    // The wait lies between the last stop and the change of the records, so the cameras still have
    // their old records while they settle.
    runtime.Sleep(kSettleTime);
    state.CamCount = profile.CamCount;
    state.Cameras = profile.Cameras;
    for (int slot = 1; slot <= state.CamCount; ++slot) {
        p_.services.cameras->PutSettingToCamera(slot);
        p_.services.cameras->CamStart(slot, true);
    }
    state.CfgFileName = chosen->string();
    SaveMainIni(state);
    p_.window.Page(kPageCameraList).Load();
    RebuildCameraPanel();
    p_.services.commands->RefreshStatusPanel();
    runtime.SetPointer(ui::PointerShape::Default);
}

// The old rows must go first, or the new ones would pile up behind them. Rows count from 0, while
// slots count from 1.
void Profiles::RebuildCameraPanel() {
    ui::ListPanel& panel = p_.c.form.pvlbPanel();
    panel.Clear();
    for (std::size_t column = 0; column < kPanelColumnWidths.size(); ++column) {
        panel.SetColumnWidth(static_cast<int>(column), kPanelColumnWidths[column]);
    }
    for (int row = 0; row < p_.c.state.CamCount; ++row) {
        panel.AddRow(row);
    }
}

void Profiles::SaveAs() {
    GlobalState& state = p_.c.state;
    ui::FileDialogOptions dialog;
    dialog.title = "Save Setting";
    dialog.filter = "Pelorix Pro Setting (*.plx)|*.plx";
    dialog.initialFolder = state.DataFolder;
    dialog.fileName = "Temp.plx";
    dialog.askOverwrite = true;
    const std::optional<std::filesystem::path> chosen = p_.c.runtime.SaveFileDialog(dialog);
    if (!chosen) {
        return;
    }
    // Raised after the dialog, so a cancelled save does not touch the flag, and held until the
    // method ends, a failed write included.
    const BusyFlag busy(p_.c.window.ApplyBusy);
    // A profile that could not be written does not become the one in use.
    if (!SaveCameraConfig(state, *chosen)) {
        return;
    }
    state.CfgFileName = chosen->string();
    SaveMainIni(state);
}

}  // namespace pv::viewer
