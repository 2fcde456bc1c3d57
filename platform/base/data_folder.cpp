#include "pv/base/data_folder.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace pv::base {

namespace stdfs = std::filesystem;

PathResult DataFolderFrom(const SettingsSources& sources, std::string_view name) {
    stdfs::path base;
    if (!sources.xdgDataHome.empty()) {
        if (!stdfs::path(sources.xdgDataHome).is_absolute()) {
            return {{},
                    "no data folder: XDG_DATA_HOME is \"" + sources.xdgDataHome +
                        "\", which is not an absolute folder (set it to one, or unset it)"};
        }
        base = sources.xdgDataHome;
    } else if (!sources.passwordHome.empty() && stdfs::path(sources.passwordHome).is_absolute()) {
        base = stdfs::path(sources.passwordHome) / ".local" / "share";
    } else {
        return {{},
                "no data folder: XDG_DATA_HOME is not set and the password database names no "
                "home folder for " +
                    sources.userName};
    }
    const stdfs::path folder = (base / name).lexically_normal();
    if (std::string problem = PrivateFolderProblem(folder); !problem.empty()) {
        return {folder, "the data folder " + folder.string() + " is not private: " + problem +
                            " (set XDG_DATA_HOME to a folder of your own)"};
    }
    if (std::string problem = CreatePrivateFolder(folder); !problem.empty()) {
        return {folder, "cannot make the data folder: " + problem};
    }
    if (::access(folder.c_str(), W_OK | X_OK) != 0) {
        return {folder, "the data folder " + folder.string() +
                            " cannot be written: " + std::strerror(errno)};
    }
    return {folder, {}};
}

PathResult DataFolder(std::string_view name) {
    return DataFolderFrom(CurrentSettingsSources(), name);
}

}  // namespace pv::base
