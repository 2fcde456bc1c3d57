// The data folder as a program finds it: NAME in XDG_DATA_HOME when that is
// set, else in .local/share of the home folder from the password database;
// made private (0700); and, when XDG_DATA_HOME is not absolute or the folder
// is shared, cannot be made or cannot be written, an error that says why,
// never another folder.
#include "pv/base/data_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>

#include "environment_guard.h"
#include "small_disk.h"
#include "temp_folder.h"

namespace pv::base {
namespace {

namespace stdfs = std::filesystem;
using testkit::TempFolder;

mode_t ModeOf(const stdfs::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

TEST(DataFolder, ChosenFromXdgDataHomeOrThePasswordHomeElseAClearError) {
    TempFolder folder;
    const stdfs::path xdg = folder / "xdg";
    const stdfs::path home = folder / "home";
    stdfs::create_directories(home);
    const stdfs::path open = folder / "open";
    stdfs::create_directories(open);
    ::chmod(open.c_str(), 0777);
    // A disk that refuses every write, root's too: one data folder on it
    // exists already, the other would have to be made.
    testkit::SmallDisk disk(1 << 20);
    stdfs::create_directories(disk.path() / "made" / "pelorixpro");
    disk.makeReadOnly();

    struct Case {
        const char* what;
        SettingsSources sources;
        std::optional<stdfs::path> chosen;  // else an error holding `error`
        const char* error = "";
    };
    const Case cases[] = {
        {"XDG_DATA_HOME set", {.passwordHome = home, .xdgDataHome = xdg}, xdg / "pelorixpro"},
        {"XDG_DATA_HOME unset", {.passwordHome = home}, home / ".local" / "share" / "pelorixpro"},
        {"XDG_DATA_HOME not absolute",
         {.passwordHome = home, .xdgDataHome = "relative/data"},
         std::nullopt,
         "XDG_DATA_HOME is \"relative/data\", which is not an absolute folder"},
        {"no XDG_DATA_HOME and no home",
         {.userName = "someone"},
         std::nullopt,
         "password database names no home folder for someone"},
        {"a folder every user may write", {.xdgDataHome = open}, std::nullopt, "is not private"},
        {"not writable",
         {.xdgDataHome = disk.path() / "made"},
         std::nullopt,
         "cannot be written: Read-only file system"},
        {"cannot be made",
         {.xdgDataHome = disk.path() / "new"},
         std::nullopt,
         "cannot make the data folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const PathResult found = DataFolderFrom(c.sources, "pelorixpro");
        if (c.chosen) {
            ASSERT_TRUE(found) << found.error;
            EXPECT_EQ(found.path, *c.chosen);
            EXPECT_EQ(ModeOf(found.path), 0700u);
        } else {
            EXPECT_FALSE(found);
            EXPECT_NE(found.error.find(c.error), std::string::npos) << found.error;
        }
    }
    // The folders above a new data folder are private too, and nothing was
    // made in the shared folders.
    EXPECT_EQ(ModeOf(home / ".local"), 0700u);
    EXPECT_EQ(ModeOf(home / ".local" / "share"), 0700u);
    EXPECT_FALSE(stdfs::exists(open / "pelorixpro"));
}

TEST(DataFolder, XdgDataHomeIsTakenFromTheEnvironmentAndEachProgramHasItsOwn) {
    TempFolder folder;
    testkit::EnvironmentGuard env;
    env.set("XDG_DATA_HOME", folder.path().string());
    const PathResult viewer = DataFolder("pelorixpro");
    const PathResult wizard = DataFolder("calderin");
    ASSERT_TRUE(viewer) << viewer.error;
    ASSERT_TRUE(wizard) << wizard.error;
    EXPECT_EQ(viewer.path, folder / "pelorixpro");
    EXPECT_EQ(wizard.path, folder / "calderin");
    env.set("XDG_DATA_HOME", "data");
    EXPECT_NE(DataFolder("pelorixpro").error.find("not an absolute folder"), std::string::npos);
}

}  // namespace
}  // namespace pv::base
