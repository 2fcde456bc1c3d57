// The settings folder as the suite finds it: XDG_CONFIG_HOME when it is an
// absolute folder, else the home folder that the password database names
// (HOME is not consulted), and never a folder that other users can change;
// without a usable folder, an error that says why.
#include "pv/base/settings_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "environment_guard.h"
#include "temp_folder.h"

namespace pv::base {
namespace {

namespace stdfs = std::filesystem;
using test::EnvironmentGuard;
using test::TempFolder;

// The effective user's home folder as the system's own tool reports it.
std::string PasswordHome() {
    const std::string command = "getent passwd " + std::to_string(::geteuid());
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return {};
    }
    char line[4096] = {};
    const bool read = std::fgets(line, sizeof line, pipe) != nullptr;
    ::pclose(pipe);
    std::string entry = read ? line : "";
    // name:password:uid:gid:gecos:home:shell
    for (int field = 0; field < 5; ++field) {
        const std::size_t colon = entry.find(':');
        if (colon == std::string::npos) {
            return {};
        }
        entry.erase(0, colon + 1);
    }
    return entry.substr(0, entry.find(':'));
}

stdfs::path MakeFolder(const stdfs::path& path, mode_t mode) {
    stdfs::create_directories(path);
    ::chmod(path.c_str(), mode);
    return path;
}

TEST(SettingsFolder, XdgConfigHomeWhenItIsAnAbsoluteFolder) {
    TempFolder folder;
    EnvironmentGuard env;
    env.set("XDG_CONFIG_HOME", folder.path().string());
    const PathResult found = SettingsFolder();
    ASSERT_TRUE(found) << found.error;
    EXPECT_EQ(found.path, folder.path() / "pelorix");
    EXPECT_EQ(SettingsFile("classes.reg").path, folder.path() / "pelorix" / "classes.reg");
}

TEST(SettingsFolder, OtherwiseTheHomeFromThePasswordDatabaseWhateverHomeSays) {
    const std::string home = PasswordHome();
    ASSERT_FALSE(home.empty()) << "getent names no home folder for this user";
    TempFolder decoy;
    EnvironmentGuard env;
    env.set("HOME", decoy.path().string());
    // Unset, empty and relative values of XDG_CONFIG_HOME do not count.
    for (const std::optional<std::string>& xdg :
         {std::optional<std::string>(), std::optional<std::string>(""),
          std::optional<std::string>("relative/config")}) {
        SCOPED_TRACE(xdg.value_or("(unset)"));
        env.set("XDG_CONFIG_HOME", xdg);
        const PathResult found = SettingsFolder();
        EXPECT_EQ(found.path, (stdfs::path(home) / ".config" / "pelorix").lexically_normal());
        EXPECT_EQ(found.path.string().find(decoy.path().string()), std::string::npos);
    }
}

TEST(SettingsFolder, NeverAFolderThatOtherUsersCanChange) {
    TempFolder folder;
    const stdfs::path open = MakeFolder(folder / "open", 0777);
    const stdfs::path sticky = MakeFolder(folder / "sticky", 01777);
    const stdfs::path mineInSticky = MakeFolder(sticky / "mine", 0700);
    const stdfs::path mineInOpen = MakeFolder(open / "mine", 0700);
    const stdfs::path privateFolder = MakeFolder(folder / "private", 0700);
    struct Case {
        stdfs::path xdg;
        bool usable;
    };
    const Case cases[] = {
        {"/tmp", false},                    // the shared folder itself
        {"/tmp/pv-no-such-folder", false},  // to be made in it
        {open, false},                      // writable by every user
        {open / "missing", false},          // to be made in such a folder
        {mineInOpen, false},                // can be renamed away by anyone
        {mineInSticky, true},               // the sticky bit keeps it ours
        {privateFolder, true},              //
        {privateFolder / "missing", true},  // made later in a private folder
    };
    EnvironmentGuard env;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xdg.string());
        env.set("XDG_CONFIG_HOME", c.xdg.string());
        const PathResult found = SettingsFolder();
        EXPECT_EQ(static_cast<bool>(found), c.usable) << found.error;
        if (!c.usable) {
            EXPECT_NE(found.error.find("is not private"), std::string::npos) << found.error;
            EXPECT_NE(found.error.find("XDG_CONFIG_HOME"), std::string::npos) << found.error;
        }
    }
}

TEST(SettingsFolder, AFolderOfAnotherUserOrGroupIsRefused) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "giving a folder to another user needs root";
    }
    TempFolder folder;
    const stdfs::path theirs = MakeFolder(folder / "theirs", 0700);
    ASSERT_EQ(::chown(theirs.c_str(), 65534, 65534), 0);
    const stdfs::path sharedGroup = MakeFolder(folder / "group", 0770);
    ASSERT_EQ(::chown(sharedGroup.c_str(), 0, 65534), 0);
    EnvironmentGuard env;
    env.set("XDG_CONFIG_HOME", theirs.string());
    EXPECT_NE(SettingsFolder().error.find("belongs to another user"), std::string::npos);
    env.set("XDG_CONFIG_HOME", sharedGroup.string());
    EXPECT_NE(SettingsFolder().error.find("group 65534"), std::string::npos);
}

TEST(SettingsFolder, WithoutAnyUsableFolderAClearError) {
    struct Case {
        SettingsSources sources;
    };
    const Case cases[] = {
        {{"", "", "someone"}},
        {{"relative", "also/relative", "someone"}},
    };
    for (const Case& c : cases) {
        const PathResult found = SettingsFolderFrom(c.sources);
        EXPECT_FALSE(found);
        EXPECT_TRUE(found.path.empty());
        EXPECT_NE(found.error.find("XDG_CONFIG_HOME"), std::string::npos) << found.error;
        EXPECT_NE(found.error.find("password database"), std::string::npos) << found.error;
        EXPECT_NE(found.error.find("someone"), std::string::npos) << found.error;
    }
    // A home from the password database that is the shared /tmp is no way out.
    const PathResult tmpHome = SettingsFolderFrom({"", "/tmp", "someone"});
    EXPECT_FALSE(tmpHome);
}

TEST(SettingsFolder, NewFoldersArePrivateAndAPlantedFileIsRefused) {
    TempFolder folder;
    const stdfs::path settings = folder / "a" / "b" / "pelorix";
    ASSERT_EQ(CreatePrivateFolder(settings), "");
    for (const stdfs::path& level : {folder / "a", folder / "a" / "b", settings}) {
        struct stat info {};
        ASSERT_EQ(::stat(level.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0700u) << level;
    }
    const stdfs::path file = settings / "classes.reg";
    EXPECT_EQ(PrivateFileProblem(file), "");  // not there yet
    test::WriteText(file, "[x]\n");
    ::chmod(file.c_str(), 0644);
    EXPECT_EQ(PrivateFileProblem(file), "");
    ::chmod(file.c_str(), 0666);
    EXPECT_NE(PrivateFileProblem(file).find("every user"), std::string::npos);
}

}  // namespace
}  // namespace pv::base
