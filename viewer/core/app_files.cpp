/*
 * Builds the paths of the viewer's files and folders from a base folder that the caller passes in,
 * so that each name is joined in one place; apart from finding the data folder, it is plain path
 * joining.
 */
#include "pv/viewer/core/app_files.h"

#include "pv/fs/file_system.h"

namespace pv::viewer {

namespace stdfs = std::filesystem;

base::PathResult ViewerDataFolder() {
    return base::DataFolder(kDataFolderName);
}

stdfs::path DefaultProfilePath(const stdfs::path& data_folder) {
    return fs::JoinFolder(data_folder, kDefaultProfileName);
}

stdfs::path MainIniPath(const stdfs::path& data_folder) {
    return fs::JoinFolder(data_folder, kMainIniName);
}

// The name is fixed, so each firmware copy made for the same data folder goes to the same path.
stdfs::path FirmwareCopyPath(const stdfs::path& data_folder) {
    return fs::JoinFolder(data_folder, "TempFW.BIN");
}

stdfs::path VersionIniPath(const stdfs::path& app_folder) {
    return fs::JoinFolder(fs::JoinFolder(app_folder, kLangFolderName), kVersionIniName);
}

stdfs::path CfgPageIniPath(const stdfs::path& app_folder) {
    return fs::JoinFolder(app_folder, kCfgPageIniName);
}

// The language must be a relative name, because joining an absolute path would discard the folders
// before it.
stdfs::path LanguageFolderFor(const stdfs::path& app_folder, std::string_view language) {
    // The trailing empty element makes the folder end with a separator.
    return fs::JoinFolder(app_folder, kLangFolderName) / stdfs::path(language) / "";
}

// Expects a language folder such as LanguageFolderFor returns, not the application folder.
stdfs::path MainSkinIniPath(const stdfs::path& language_folder) {
    return fs::JoinFolder(language_folder, kMainSkinIniName);
}

stdfs::path DefaultStorageFolder(const stdfs::path& data_folder) {
    return fs::JoinFolder(data_folder, kRecordingsFolderName);
}

}  // namespace pv::viewer
