/*
 * Finds the user's data folder, creates it and checks that it can be used, stopping at the first
 * step that fails. Failures after the lookup return the path together with the message.
 */
#include "pv/base/data_folder.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace pv::base {

PathResult DataFolderFrom(const SettingsSources& sources, std::string_view name) {
    PathResult found = UserFolderFrom(
        {"data", "XDG_DATA_HOME", sources.xdgDataHome, ".local/share", true}, sources, name);
    if (!found) {
        return found;
    }
    if (std::string problem = CreatePrivateFolder(found.path); !problem.empty()) {
        return {found.path, "cannot make the data folder: " + problem};
    }
    // Adding files to a folder takes search permission as well as write permission.
    if (::access(found.path.c_str(), W_OK | X_OK) != 0) {
        return {found.path, "the data folder " + found.path.string() +
                                " cannot be written: " + std::strerror(errno)};
    }
    return found;
}

PathResult DataFolder(std::string_view name) {
    return DataFolderFrom(CurrentSettingsSources(), name);
}

}  // namespace pv::base
