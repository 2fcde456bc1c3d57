// The folder of the suite's per-user settings (the class registry, the image
// control's settings file): "pelorix" inside
//   1. $XDG_CONFIG_HOME, when it is set to an absolute path;
//   2. otherwise ".config" in the home folder that the password database
//      names for the effective user.
// $HOME is not consulted: under sudo and similar tools it may still name the
// invoking user's home, and a program running as another user must not read
// a class registry (which names libraries to load) from a folder that user
// controls.
//
// A settings folder is never a shared one such as /tmp: the folder, or while
// it does not exist the nearest folder above it, must belong to the user (or
// root) and must not be writable by other users, and no folder above it may
// be writable by every user without the sticky bit. When none is usable the
// result says why, instead of falling back to a shared place.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace pv::base {

// A folder or file chosen for settings, or why there is none.
struct PathResult {
    std::filesystem::path path;
    std::string error;  // empty when `path` is usable
    explicit operator bool() const { return error.empty(); }
};

// What the settings folder (and the data folder, data_folder.h) is chosen
// from.
struct SettingsSources {
    std::string xdgConfigHome;  // "" when unset
    std::string passwordHome;   // "" when the password database names none
    std::string userName;       // for messages
    std::string xdgDataHome;    // "" when unset
};

// XDG_CONFIG_HOME and XDG_DATA_HOME from the environment, and the home folder
// and name of the effective user from the password database.
SettingsSources CurrentSettingsSources();

inline constexpr std::string_view kSettingsFolderName = "pelorix";

PathResult SettingsFolderFrom(const SettingsSources& sources);
PathResult SettingsFolder();
// `name` in the settings folder.
PathResult SettingsFile(std::string_view name);

// How a per-user folder is found: `name` inside the folder that the
// environment variable `variable` names (its value `xdgValue`), else inside
// `homeFolder` below the home folder from the password database; never a
// folder other users can change (PrivateFolderProblem). A relative value
// of the variable is passed over, or an error with `relativeIsError`.
// `kind` names the folder in messages ("settings").
struct UserFolderRule {
    std::string_view kind;
    std::string_view variable;
    std::string_view xdgValue;
    std::string_view homeFolder;
    bool relativeIsError = false;
};
PathResult UserFolderFrom(const UserFolderRule& rule, const SettingsSources& sources,
                          std::string_view name);

// Why `folder` is no place for settings that only this user may change; empty
// when it is one (see above). The folder need not exist yet.
std::string PrivateFolderProblem(const std::filesystem::path& folder);
// Why a settings file is not safe to read: the checks of its folder, and an
// existing file must belong to the user or root and not be writable by others.
std::string PrivateFileProblem(const std::filesystem::path& file);
// Creates the folder and the missing folders above it, each new one readable
// only by the user (0700). Empty on success, else what failed.
std::string CreatePrivateFolder(const std::filesystem::path& folder);

}  // namespace pv::base
