// The language file Language.ini of the language folder: every text the
// viewer shows is looked up in it by section and key. A missing file or key
// gives an empty text; only the pop-up menu entries have built-in fall-backs.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pv/ini/ini_file.h"
#include "pv/viewer/core/global_state.h"

namespace pv::viewer {

inline constexpr std::string_view kLanguageFileName = "Language.ini";

std::filesystem::path LanguageFilePath(const std::filesystem::path& language_folder);

// One text of the file, read anew on every call (nothing is cached); empty
// when the file, the section or the key is missing or cannot be read.
std::string GetLanguageText(const GlobalState& state, std::string_view section,
                            std::string_view key);

// The file loaded once, for loaders that read many keys.
class LanguageFile {
public:
    // False when the file is missing or cannot be read.
    bool Load(const std::filesystem::path& language_folder);
    // The text of the key; empty when it is missing.
    std::string Text(std::string_view section, std::string_view key) const;
    // The text, or `fallback` when the key is missing.
    std::string TextOr(std::string_view section, std::string_view key,
                       std::string_view fallback) const;

private:
    ini::IniFile ini_;
};

// "Message" and 3 give "Message3".
std::string NumberedKey(std::string_view stem, int number);

// The text tables of the main window (those of GlobalState live there).
struct MainWindowTexts {
    // Entry 0 the application title, entries 1 to 14 the settings page keys.
    std::array<std::string, 30> SettingPageKeys;
    // Entry k-1 = [frmSetting] Message<k> (also named MessageTexts).
    std::array<std::string, 40> SettingMessages;
    // Entry k-1 = [frmMain] Message<k>, the event-log texts.
    std::array<std::string, 20> EventTexts;
    // Entry i-1 = [General] String<i>, i = 1 to TotalString; absent when
    // TotalString is missing or 0.
    std::optional<std::vector<std::string>> StatusPanelStrings;
};

// The language keys of the settings pages 1 to 14, in page order.
inline constexpr std::array<std::string_view, 14> kSettingPageLanguageKeys = {"NodeCameraSetting",
                                                                              "NodeCameraConfig",
                                                                              "NodeMotionSetting",
                                                                              "NodeMotionFunction",
                                                                              "NodeTools",
                                                                              "NodeMailServer",
                                                                              "NodeProxyServer",
                                                                              "NodeRecordSetting",
                                                                              "NodeRecordSchedule",
                                                                              "NodeOthers",
                                                                              "NodeAbout",
                                                                              "NodePT",
                                                                              "NodeLog",
                                                                              "NodeAccount"};

// The rows of section [PopupMenu]: a key, the tool it captions ("" for the
// six toggle texts, which are only stored) or the toggle entry it fills, and
// its fall-back.
struct PopupMenuText {
    std::string_view key;
    std::string_view tool;
    int toggle = -1;  // index into GlobalState::PopupToggleTexts, -1 for a tool
    std::string_view fallback;
};
const std::vector<PopupMenuText>& PopupMenuTexts();

// Index of the toggle texts in GlobalState::PopupToggleTexts.
enum PopupToggle : int { kConnect, kDisconnect, kTrig1On, kTrig1Off, kTrig2On, kTrig2Off };

// Steps of the loader that fill tables and no captions, each ending the load
// (false) on a value it cannot take, as a run-time error would:
// the camera labels, the message tables, the status panel strings, the
// general messages, the skin tool tips and the HTTP error texts.
void LoadSettingPageKeys(const LanguageFile& file, GlobalState& state, MainWindowTexts& texts);
void LoadCameraIDTexts(const LanguageFile& file, GlobalState& state);
bool LoadMessageTables(const LanguageFile& file, GlobalState& state, MainWindowTexts& texts);

}  // namespace pv::viewer
