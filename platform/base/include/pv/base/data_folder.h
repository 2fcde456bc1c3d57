// The folder of a program's per-user data: what a program writes while an
// operator uses it (its settings, profiles, logs, pictures and recordings),
// as opposed to what it ships, which stays beside the program file. The
// folder is NAME inside
//   1. $XDG_DATA_HOME, when it is set and not empty; it must then be an
//      absolute path (a relative one is an error, not a guess);
//   2. otherwise ".local/share" in the home folder that the password database
//      names for the effective user ($HOME is not consulted, for the reason
//      settings_folder.h gives).
// The folder and the missing folders above it are made readable only by the
// user (0700). Like the settings folder it is never a shared one (the rules
// of PrivateFolderProblem), and it must be writable; when it cannot be had,
// the result says why instead of falling back to another place.
#pragma once

#include <string_view>

#include "pv/base/settings_folder.h"

namespace pv::base {

// Chooses, makes and checks the data folder NAME from `sources`.
PathResult DataFolderFrom(const SettingsSources& sources, std::string_view name);
// The same from the environment and the password database.
PathResult DataFolder(std::string_view name);

}  // namespace pv::base
