// Names of the viewer's settings files. Every file lies in the program folder
// (GlobalState::AppFolder) or in the language folder below it.
#pragma once

#include <filesystem>
#include <string_view>

namespace pv::viewer {

// The one spelling of the folder that holds Version.ini and the language
// folders; on a case-sensitive file system both must be the same folder.
inline constexpr std::string_view kLangFolderName = "Lang";

inline constexpr std::string_view kDefaultProfileName = "pelorixpro.ini";
inline constexpr std::string_view kMainIniName = "main.ini";
inline constexpr std::string_view kVersionIniName = "Version.ini";
inline constexpr std::string_view kCfgPageIniName = "CfgPage.ini";
inline constexpr std::string_view kMainSkinIniName = "MainSkin.ini";
inline constexpr std::string_view kProfileId = "PelorixPro";

std::filesystem::path DefaultProfilePath(const std::filesystem::path& app_folder);
std::filesystem::path MainIniPath(const std::filesystem::path& app_folder);
std::filesystem::path VersionIniPath(const std::filesystem::path& app_folder);
std::filesystem::path CfgPageIniPath(const std::filesystem::path& app_folder);

// The language folder: Lang/<language>/ under the program folder; with an
// empty language name it is the Lang folder itself.
std::filesystem::path LanguageFolderFor(const std::filesystem::path& app_folder,
                                        std::string_view language);

std::filesystem::path MainSkinIniPath(const std::filesystem::path& language_folder);

// The folder recordings go to until the operator lists storage folders of
// their own: "Recordings" in the folder where the program writes its files.
inline constexpr std::string_view kRecordingsFolderName = "Recordings";
std::filesystem::path DefaultStorageFolder(const std::filesystem::path& written_files_folder);

}  // namespace pv::viewer
