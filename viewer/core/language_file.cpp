/*
 * Reads the texts of the interface language from one ini file in the language folder and copies
 * them into GlobalState and MainWindowTexts. A LanguageFile has to be loaded before its texts are
 * asked for; the table-filling functions take one the caller has loaded and do not load it
 * themselves. Numbered keys are built from a stem and a counter, and those counted from 1 land one
 * index lower in their zero-based table. GetLanguageText stands apart, as it opens the file anew
 * for a single text.
 */
#include "pv/viewer/core/language_file.h"

#include "pv/fs/file_system.h"
#include "pv/viewer/core/setting_values.h"

namespace pv::viewer {

namespace {

constexpr std::string_view kGeneral = "General";
constexpr std::string_view kFrmSetting = "frmSetting";
constexpr std::string_view kFrmMain = "frmMain";

}  // namespace

std::filesystem::path LanguageFilePath(const std::filesystem::path& language_folder) {
    return fs::JoinFolder(language_folder, kLanguageFileName);
}

std::string GetLanguageText(const GlobalState& state, std::string_view section,
                            std::string_view key) {
    // Loaded afresh at each call, so a change of LanguageFolder takes effect at once. For many
    // texts, one loaded LanguageFile saves the repeated reading.
    LanguageFile file;
    if (!file.Load(state.LanguageFolder)) {
        return {};
    }
    return file.Text(section, key);
}

bool LanguageFile::Load(const std::filesystem::path& language_folder) {
    ini_.SetFileName(LanguageFilePath(language_folder));
    // The existence test comes first, so a missing file gives false without a call to the ini
    // loader.
    return fs::FileExists(ini_.FileName()) && ini_.Load();
}

std::string LanguageFile::Text(std::string_view section, std::string_view key) const {
    return ini_.Read(section, key);
}

std::string LanguageFile::TextOr(std::string_view section, std::string_view key,
                                 std::string_view fallback) const {
    // A key present with an empty value counts as present.
    return ini_.Lookup(section, key).value_or(std::string(fallback));
}

std::string NumberedKey(std::string_view stem, int number) {
    return std::string(stem) + std::to_string(number);
}

const std::vector<PopupMenuText>& PopupMenuTexts() {
    // Built once, on the first call, so the returned reference stays valid for later callers. A
    // row with an ID_ text carries -1 as its number; a row with an empty one carries a constant
    // such as kConnect instead.
    static const std::vector<PopupMenuText> rows = {
        {"mnuExit", "ID_EXIT", -1, "Exit"},
        {"mnuMin", "ID_MINIMIZE", -1, "Minimize"},
        {"mnuManualRecord", "ID_MANUAL_RECORD", -1, "Manual Record"},
        {"mnuScheduleRecord", "ID_SCHEDULE_RECORD", -1, "Schedule Record"},
        {"mnuMotionRecord", "ID_MOTION_RECORD", -1, "Motion Record"},
        {"mnuConnect", "", kConnect, "Connect"},
        {"mnuDisconnect", "", kDisconnect, "Disconnect"},
        {"mnuTrig1ON", "", kTrig1On, "Trig1 ON"},
        {"mnuTrig1OFF", "", kTrig1Off, "Trig1 OFF"},
        {"mnuTrig2ON", "", kTrig2On, "Trig2 ON"},
        {"mnuTrig2OFF", "", kTrig2Off, "Trig2 OFF"},
        {"mnuSnapshot", "ID_SNAPSHOT", -1, "Snapshot"},
        {"mnuRotate", "ID_ROTATE", -1, "Rotate"},
        {"mnuAudio", "ID_AUDIO", -1, "Audio"},
        {"mnuZoomMode", "ID_ZOOMMODE", -1, "Zoom Mode"},
        {"mnuRecord", "ID_RECORDMENU", -1, "Record"},
    };
    return rows;
}

void LoadSettingPageKeys(const LanguageFile& file, GlobalState& state, MainWindowTexts& texts) {
    // Slot 0 takes the program title, so AppTitle must be set before this runs. The file's keys
    // follow one place on: key 0 fills slot 1.
    texts.SettingPageKeys[0] = state.AppTitle;
    for (std::size_t k = 0; k < kSettingPageLanguageKeys.size(); ++k) {
        texts.SettingPageKeys[k + 1] = file.Text(kFrmSetting, kSettingPageLanguageKeys[k]);
    }
}

void LoadCameraIDTexts(const LanguageFile& file, GlobalState& state) {
    for (int n = 1; n <= 16; ++n) {
        state.CameraIDTexts[static_cast<std::size_t>(n - 1)] =
            file.Text(kGeneral, NumberedKey("CameraID", n));
    }
}

// Fills the tables in a fixed order and stops at a TotalString that is no 16-bit number. By then
// SettingMessages and EventTexts are already new, while the tables after them keep their old
// values.
bool LoadMessageTables(const LanguageFile& file, GlobalState& state, MainWindowTexts& texts) {
    for (int k = 1; k <= 40; ++k) {
        texts.SettingMessages[static_cast<std::size_t>(k - 1)] =
            file.Text(kFrmSetting, NumberedKey("Message", k));
    }
    for (int k = 1; k <= 20; ++k) {
        texts.EventTexts[static_cast<std::size_t>(k - 1)] =
            file.Text(kFrmMain, NumberedKey("Message", k));
    }
    const std::string total = file.Text(kGeneral, "TotalString");
    // An empty TotalString leaves the count at 0 and is no error.
    std::int16_t count = 0;
    if (!total.empty()) {
        const std::optional<std::int16_t> parsed = ParseInt16(total);
        if (!parsed) {
            return false;  // not a 16-bit whole number: the load ends here
        }
        count = *parsed;
    }
    // A count of 0 or below keeps the old StatusPanelStrings. Otherwise they are replaced as a
    // whole: a TotalString of 3 reads String1 to String3 into indexes 0 to 2.
    if (count > 0) {
        std::vector<std::string> strings;
        for (int i = 1; i <= count; ++i) {
            strings.push_back(file.Text(kGeneral, NumberedKey("String", i)));
        }
        texts.StatusPanelStrings = std::move(strings);
    }
    for (int k = 1; k <= 10; ++k) {
        state.GeneralMessages[static_cast<std::size_t>(k - 1)] =
            file.Text(kGeneral, NumberedKey("Message", k));
    }
    // Hints are numbered from 0 like the skin records, so Hint7 goes to record 7 with no shift.
    for (int i = 0; i < kSkinElements; ++i) {
        state.SkinButtonTable[static_cast<std::size_t>(i)].StateTexts[5] =
            file.Text(kFrmMain, NumberedKey("Hint", i));
    }
    for (int k = 0; k <= 9; ++k) {
        state.HttpErrorTexts[static_cast<std::size_t>(k)] =
            file.Text(kGeneral, NumberedKey("HttpErrMsg", k));
    }
    return true;
}

}  // namespace pv::viewer
