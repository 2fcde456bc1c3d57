/*
 * Checks that WriteFileAtomically either replaces a file completely or leaves the folder as it
 * was. Each test works in its own temporary folder and lists the entries afterwards, which would
 * reveal a leftover temporary file. Failures are provoked by a file size limit, a folder in the
 * target's place and a missing parent folder.
 */
#include "pv/fs/atomic_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "temp_folder.h"

namespace pv::fs {
namespace {

using test::FolderEntries;
using test::ReadText;
using test::TempFolder;
using test::WriteText;

TEST(AtomicFile, ReplacesTheFileAndKeepsItsPermissions) {
    TempFolder dir;
    const auto path = dir / "pelorixpro.ini";
    ASSERT_TRUE(WriteFileAtomically(path, "first"));
    EXPECT_EQ(ReadText(path), "first");

    ::chmod(path.c_str(), 0640);
    ASSERT_TRUE(WriteFileAtomically(path, "second"));
    EXPECT_EQ(ReadText(path), "second");
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(FolderEntries(dir.path()), std::vector<std::string>{"pelorixpro.ini"});
}

TEST(AtomicFile, FailuresAreReportedAndLeaveNothingBehind) {
    TempFolder dir;
    const std::string old_text(100, 'o');
    WriteText(dir / "main.ini", old_text);
    {
        // The limit lets 1000 of the 5000 bytes through, so the failure comes in mid-write.
        test::FileSizeLimit limit(1000);
        const auto result = WriteFileAtomically(dir / "main.ini", std::string(5000, 'n'));
        EXPECT_FALSE(result);
        EXPECT_NE(result.error.find("write"), std::string::npos) << result.error;
    }
    EXPECT_EQ(ReadText(dir / "main.ini"), old_text);
    EXPECT_EQ(FolderEntries(dir.path()), std::vector<std::string>{"main.ini"});

    // The target is a folder: the rename cannot replace it.
    std::filesystem::create_directory(dir / "folder");
    EXPECT_FALSE(WriteFileAtomically(dir / "folder", "x"));
    EXPECT_TRUE(std::filesystem::is_directory(dir / "folder"));
    // The two entries are main.ini and folder; a third would be a leftover temporary file.
    EXPECT_EQ(FolderEntries(dir.path()).size(), 2u);

    EXPECT_FALSE(WriteFileAtomically(dir / "missing-folder" / "x.ini", "x"));
}

}  // namespace
}  // namespace pv::fs
