// Where the viewer's files lie. What the program ships is only read, from
// beside the program file (GlobalState::AppFolder): the version file and the
// language folders below Lang, and CfgPage.ini. What it writes lies in the
// operator's data folder (GlobalState::DataFolder), which ViewerDataFolder()
// chooses once at the start: main.ini, the camera profile, the login file
// Data/Data.lp, the event-log folders Log/Cam<n>Log, the snapshot folder tmp,
// the pictures for mail and for the motion editor, the firmware copy, and
// recordings unless the operator names other storage folders.
#pragma once

#include <filesystem>
#include <string_view>

#include "pv/base/data_folder.h"

namespace pv::viewer {

// The one spelling of the folder that holds Version.ini and the language
// folders; on a case-sensitive file system both must be the same folder.
inline constexpr std::string_view kLangFolderName = "Lang";

inline constexpr std::string_view kDefaultProfileName = "pelorixpro.ini";
inline constexpr std::string_view kMainIniName = "main.ini";
// The mode of the files the program writes that hold passwords (main.ini,
// camera profiles, the login file): their owner's only.
inline constexpr unsigned kPrivateFileMode = 0600;
inline constexpr std::string_view kVersionIniName = "Version.ini";
inline constexpr std::string_view kCfgPageIniName = "CfgPage.ini";
inline constexpr std::string_view kMainSkinIniName = "MainSkin.ini";
inline constexpr std::string_view kProfileId = "PelorixPro";

// The name of the viewer's folder in the operator's data folders.
inline constexpr std::string_view kDataFolderName = "pelorixpro";

// The operator's data folder of the viewer: $XDG_DATA_HOME/pelorixpro, else
// ~/.local/share/pelorixpro, made private when missing; or why there is none
// (pv/base/data_folder.h). Never the program folder or a shared folder.
base::PathResult ViewerDataFolder();

// Files the program writes, in the data folder.
std::filesystem::path DefaultProfilePath(const std::filesystem::path& data_folder);
std::filesystem::path MainIniPath(const std::filesystem::path& data_folder);
// The copy of a firmware file made before it is sent to a camera.
std::filesystem::path FirmwareCopyPath(const std::filesystem::path& data_folder);

// Files the program ships, beside the program file.
std::filesystem::path VersionIniPath(const std::filesystem::path& app_folder);
std::filesystem::path CfgPageIniPath(const std::filesystem::path& app_folder);

// The language folder: Lang/<language>/ under the program folder; with an
// empty language name it is the Lang folder itself.
std::filesystem::path LanguageFolderFor(const std::filesystem::path& app_folder,
                                        std::string_view language);

std::filesystem::path MainSkinIniPath(const std::filesystem::path& language_folder);

// The folder recordings go to until the operator lists storage folders of
// their own: "Recordings" in the data folder.
inline constexpr std::string_view kRecordingsFolderName = "Recordings";
std::filesystem::path DefaultStorageFolder(const std::filesystem::path& data_folder);

}  // namespace pv::viewer
