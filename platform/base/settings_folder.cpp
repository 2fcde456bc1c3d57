/*
 * Works out where a per-user folder lies and whether other users could change it.
 * CurrentSettingsSources gathers the environment and the password entry, SettingsFolderFrom turns
 * them into a rule, and UserFolderFrom picks a base, appends the name and has PrivateFolderProblem
 * judge the result. Choosing and checking only read the file system; CreatePrivateFolder makes
 * folders and is a separate call. Problems travel as text, so an empty string means success.
 */
#include "pv/base/settings_folder.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace pv::base {

namespace stdfs = std::filesystem;

namespace {

// Who may change a file or folder besides the user and root; empty when
// nobody.
std::string OthersWhoMayWrite(const stdfs::path& path, const struct stat& info) {
    const uid_t user = ::geteuid();
    if (info.st_uid != user && info.st_uid != 0) {
        return path.string() + " belongs to another user (uid " + std::to_string(info.st_uid) + ")";
    }
    if ((info.st_mode & S_IWOTH) != 0) {
        return path.string() + " can be written by every user";
    }
    // Group write is accepted for the effective group of this process: with group 1000, a folder
    // of mode 0775 and group 1000 passes, while one of group 27 is refused.
    if ((info.st_mode & S_IWGRP) != 0 && info.st_gid != ::getegid()) {
        return path.string() + " can be written by the users of group " +
               std::to_string(info.st_gid);
    }
    return {};
}

// Dots are removed from the text alone, without following symbolic links. If making the path
// absolute fails, it is used as given instead of throwing.
stdfs::path Absolute(const stdfs::path& path) {
    std::error_code ec;
    stdfs::path absolute = stdfs::absolute(path, ec);
    return (ec ? path : absolute).lexically_normal();
}

}  // namespace

SettingsSources CurrentSettingsSources() {
    SettingsSources sources;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg != nullptr) {
        sources.xdgConfigHome = xdg;
    }
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr) {
        sources.xdgDataHome = xdg;
    }
    const uid_t user = ::geteuid();
    sources.userName = "uid " + std::to_string(user);
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    // The entry's strings live in the buffer, so one that is too small gives ERANGE and is
    // doubled. From 16384 bytes that takes at most six rounds, up to 1 MiB.
    while (::getpwuid_r(user, &entry, buffer.data(), buffer.size(), &found) == ERANGE &&
           buffer.size() < (1u << 20)) {
        buffer.resize(buffer.size() * 2);
    }
    if (found != nullptr) {
        if (found->pw_dir != nullptr) {
            sources.passwordHome = found->pw_dir;
        }
        if (found->pw_name != nullptr && *found->pw_name != '\0') {
            sources.userName = found->pw_name;
        }
    }
    return sources;
}

std::string PrivateFolderProblem(const stdfs::path& folder) {
    stdfs::path current = Absolute(folder);
    // The folder itself, or the nearest existing folder above it.
    struct stat info {};
    while (::stat(current.c_str(), &info) != 0) {
        // A missing part, or a plain file in the middle of the path, sends the search one level
        // up. Such a file then ends the loop and fails the folder test.
        if (errno != ENOENT && errno != ENOTDIR) {
            return "cannot examine " + current.string() + ": " + std::strerror(errno);
        }
        // The root is its own parent, so without this stop the climb would never end.
        if (!current.has_relative_path()) {
            return "no folder of " + folder.string() + " exists";
        }
        current = current.parent_path();
    }
    if (!S_ISDIR(info.st_mode)) {
        return current.string() + " is not a folder";
    }
    if (std::string who = OthersWhoMayWrite(current, info); !who.empty()) {
        return who;
    }
    // A folder above that every user may write, without the sticky bit that
    // keeps them from renaming what others own, lets anybody replace the
    // whole path.
    while (current.has_relative_path()) {
        // The root is examined too, in the last round. A /tmp of mode 1777 passes here through its
        // sticky bit, but is refused as the folder itself.
        current = current.parent_path();
        if (::stat(current.c_str(), &info) == 0 && (info.st_mode & S_IWOTH) != 0 &&
            (info.st_mode & S_ISVTX) == 0) {
            return current.string() + " above it can be written by every user";
        }
    }
    return {};
}

std::string PrivateFileProblem(const stdfs::path& file) {
    const stdfs::path absolute = Absolute(file);
    if (std::string problem = PrivateFolderProblem(absolute.parent_path()); !problem.empty()) {
        return problem;
    }
    struct stat info {};
    if (::stat(absolute.c_str(), &info) != 0) {
        return {};  // not there (yet): the folder decides
    }
    return OthersWhoMayWrite(absolute, info);
}

std::string CreatePrivateFolder(const stdfs::path& folder) {
    const stdfs::path absolute = Absolute(folder);
    stdfs::path partial;
    for (const stdfs::path& part : absolute) {
        partial /= part;
        if (::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) {
            return "cannot create " + partial.string() + ": " + std::strerror(errno);
        }
    }
    struct stat info {};
    // mkdir reports EEXIST for a plain file as well, so this test is what proves that the last
    // part is a folder.
    if (::stat(absolute.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        return absolute.string() + " is not a folder";
    }
    return {};
}

PathResult UserFolderFrom(const UserFolderRule& rule, const SettingsSources& sources,
                          std::string_view name) {
    const std::string kind(rule.kind);
    const std::string variable(rule.variable);
    const stdfs::path xdg(rule.xdgValue);
    stdfs::path base;
    // An absolute value wins. A relative one such as "conf" is an error under relativeIsError,
    // else it counts as unset: with home /home/u, settings land in /home/u/.config/pelorix.
    if (!xdg.empty() && xdg.is_absolute()) {
        base = xdg;
    } else if (!xdg.empty() && rule.relativeIsError) {
        return {{},
                "no " + kind + " folder: " + variable + " is \"" + xdg.string() +
                    "\", which is not an absolute folder (set it to one, or unset it)"};
    } else if (!sources.passwordHome.empty() && stdfs::path(sources.passwordHome).is_absolute()) {
        base = stdfs::path(sources.passwordHome) / rule.homeFolder;
    } else {
        return {{},
                "no " + kind + " folder: " + variable +
                    " is not set to an absolute folder and the password database names no "
                    "home folder for " +
                    sources.userName};
    }
    const stdfs::path folder = (base / name).lexically_normal();
    if (std::string problem = PrivateFolderProblem(folder); !problem.empty()) {
        // The refused path is returned along with the error, so callers must test the result, not
        // whether path is empty.
        return {folder, "the " + kind + " folder " + folder.string() + " is not private: " +
                            problem + " (set " + variable + " to a folder of your own)"};
    }
    return {folder, {}};
}

PathResult SettingsFolderFrom(const SettingsSources& sources) {
    return UserFolderFrom({"settings", "XDG_CONFIG_HOME", sources.xdgConfigHome, ".config", false},
                          sources, kSettingsFolderName);
}

PathResult SettingsFolder() {
    return SettingsFolderFrom(CurrentSettingsSources());
}

PathResult SettingsFile(std::string_view name) {
    PathResult folder = SettingsFolder();
    if (!folder) {
        return folder;
    }
    // The name must be relative, since operator/ drops the left side for an absolute right side.
    // The file itself is not examined here.
    return {folder.path / name, {}};
}

}  // namespace pv::base
