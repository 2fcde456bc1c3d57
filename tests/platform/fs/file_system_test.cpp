/*
 * Exercises the file and folder helpers against a real temporary directory tree. The tests settle
 * the cases where such helpers tend to differ: symbolic links, targets that already exist or are
 * already gone, and a file given where a folder is expected. Queries that can fail return an empty
 * optional, which keeps "cannot be measured" apart from a size of zero.
 */
#include "pv/fs/file_system.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "pv/fs/program_folder.h"
#include "temp_folder.h"

namespace pv::fs {
namespace {

using test::ReadText;
using test::TempFolder;
using test::WriteText;
namespace stdfs = std::filesystem;

TEST(FileSystem, TellsFilesFromFolders) {
    TempFolder dir;
    WriteText(dir / "file.txt", "x");
    stdfs::create_directory(dir / "sub");
    stdfs::create_symlink(dir / "file.txt", dir / "link-to-file");
    stdfs::create_symlink(dir / "sub", dir / "link-to-sub");
    stdfs::create_symlink(dir / "nowhere", dir / "dangling");

    struct Case {
        const char* name;
        bool file;
        bool folder;
    };
    // Links are judged by what they point to, so a dangling link counts as neither file nor
    // folder, just like a missing name.
    for (const Case& c : {Case{"file.txt", true, false}, Case{"sub", false, true},
                          Case{"link-to-file", true, false}, Case{"link-to-sub", false, true},
                          Case{"dangling", false, false}, Case{"missing", false, false}}) {
        EXPECT_EQ(FileExists(dir / c.name), c.file) << c.name;
        EXPECT_EQ(FolderExists(dir / c.name), c.folder) << c.name;
    }
}

TEST(FileSystem, CreatesCopiesAndDeletes) {
    TempFolder dir;
    EXPECT_TRUE(CreateFolder(dir / "a" / "b" / "c"));
    EXPECT_TRUE(CreateFolder(dir / "a" / "b" / "c"));  // already there
    WriteText(dir / "plain", "x");
    EXPECT_FALSE(CreateFolder(dir / "plain" / "sub"));

    WriteText(dir / "src", "new");
    WriteText(dir / "dst", "old");
    // Without the overwrite flag an existing target is a failure, and its content must stay.
    EXPECT_FALSE(CopyFile(dir / "src", dir / "dst", false));
    EXPECT_EQ(ReadText(dir / "dst"), "old");
    EXPECT_TRUE(CopyFile(dir / "src", dir / "dst", true));
    EXPECT_EQ(ReadText(dir / "dst"), "new");
    // Leaves a file in "a" beside the nested folders, so the DeleteFolder call below has to remove
    // a filled tree.
    EXPECT_TRUE(CopyFile(dir / "src", dir / "a" / "copy", false));
    EXPECT_FALSE(CopyFile(dir / "missing", dir / "x", true));
    EXPECT_FALSE(CopyFile(dir / "a", dir / "x", true));  // a folder is not copied

    EXPECT_TRUE(DeleteFile(dir / "dst"));
    EXPECT_FALSE(stdfs::exists(dir / "dst"));
    // Deleting states the wanted end result, so a file that is already gone counts as success.
    EXPECT_TRUE(DeleteFile(dir / "dst"));  // gone already
    EXPECT_FALSE(DeleteFile(dir / "a"));   // folders need DeleteFolder
    EXPECT_TRUE(stdfs::exists(dir / "a"));
    EXPECT_TRUE(DeleteFolder(dir / "a"));
    EXPECT_FALSE(stdfs::exists(dir / "a"));
    EXPECT_FALSE(DeleteFolder(dir / "src"));  // a file is not a folder
}

// The three files give 1000 + 234 + 66 = 1300 bytes. Following link.bin would add 5000, and
// following "loop", which leads back to the parent of "rec", would walk the same tree again.
TEST(FileSystem, FolderSizeCountsRegularFilesBelowTheFolder) {
    TempFolder dir;
    WriteText(dir / "rec" / "a.avi", std::string(1000, 'a'));
    WriteText(dir / "rec" / "day" / "b.avi", std::string(234, 'b'));
    WriteText(dir / "rec" / "day" / "deep" / "c.sub", std::string(66, 'c'));
    WriteText(dir / "outside.bin", std::string(5000, 'o'));
    stdfs::create_symlink(dir / "outside.bin", dir / "rec" / "link.bin");
    stdfs::create_directory_symlink(dir.path(), dir / "rec" / "loop");

    EXPECT_EQ(FolderSize(dir / "rec"), 1300u);
    stdfs::create_directory(dir / "empty");
    // An empty folder has the known size 0, whereas a missing folder or a plain file yields no
    // size at all.
    EXPECT_EQ(FolderSize(dir / "empty"), 0u);
    EXPECT_EQ(FolderSize(dir / "missing"), std::nullopt);
    EXPECT_EQ(FolderSize(dir / "outside.bin"), std::nullopt);
}

TEST(FileSystem, LastModifiedIsTheFilesTime) {
    TempFolder dir;
    WriteText(dir / "log", "x");
    // An age of 49 hours cannot be confused with the time the file was created a moment ago.
    const auto when = std::chrono::system_clock::now() - std::chrono::hours(49);
    stdfs::last_write_time(dir / "log", stdfs::file_time_type::clock::from_sys(when));
    const auto read = LastModified(dir / "log");
    ASSERT_TRUE(read.has_value());
    // The time passes through a clock conversion and the file system's own resolution, so a small
    // tolerance replaces exact equality.
    EXPECT_LT(std::chrono::abs(*read - when), std::chrono::milliseconds(1));
    EXPECT_EQ(LastModified(dir / "missing"), std::nullopt);
}

TEST(FileSystem, ProgramFolderHoldsTheRunningProgram) {
    const stdfs::path folder = ProgramFolder();
    EXPECT_TRUE(folder.is_absolute());
    // Ties the test to the name of its own executable: renaming the test program requires changing
    // this string.
    EXPECT_TRUE(FileExists(folder / "profile_fs_tests"));
    EXPECT_EQ(JoinFolder(folder, "main.ini"), folder / "main.ini");
}

}  // namespace
}  // namespace pv::fs
