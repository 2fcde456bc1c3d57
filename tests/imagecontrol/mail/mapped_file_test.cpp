/*
 * Takes a byte source whose data lives in a mapped file through its life, from construction over
 * opening for write, read or append to close and destruction. Files named by the test must outlast
 * the source. Temporary ones are made in the folder that TMPDIR names and must vanish with the
 * source, so the override has to be in place before a source is constructed. Results are checked
 * against the file on disk as well as against what the source reports.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <array>
#include <filesystem>
#include <string>

#include "imagecontrol/mail/mapped_file_byte_source.h"
#include "temp_folder.h"

namespace pv::mail {
namespace {

using pv::testkit::FolderEntries;
using pv::testkit::ReadText;
using pv::testkit::TempFolder;

// TMPDIR pointed at a folder of the test's own while alive.
class TemporaryFolderOverride {
public:
    explicit TemporaryFolderOverride(const std::filesystem::path& folder) {
        const char* old = std::getenv("TMPDIR");
        // The value is copied into a string because the pointer from getenv may stop being valid
        // once setenv runs.
        if (old != nullptr) {
            old_ = old;
        }
        ::setenv("TMPDIR", folder.c_str(), 1);
    }
    ~TemporaryFolderOverride() {
        if (old_) {
            ::setenv("TMPDIR", old_->c_str(), 1);
        } else {
            ::unsetenv("TMPDIR");
        }
    }

private:
    // Empty when TMPDIR was not set, so that the destructor removes the variable instead of
    // leaving an empty one.
    std::optional<std::string> old_;
};

TEST(MappedFileByteSource, GrowsWhileWrittenAndIsCutToItsData) {
    TempFolder dir;
    const std::string name = (dir / "encoded.bin").string();
    std::string expected;
    {
        MappedFileByteSource source(4096, "Attachments", name);
        ASSERT_EQ(source.Open(kSourceWrite), 0);
        for (int i = 0; i < 25000; ++i) {
            // The letter changes with i, so a block lost or misplaced while the mapping grows
            // shows up in the comparison with the file.
            const std::array<char, 4> block = {static_cast<char>('a' + i % 26), '.', '\r', '\n'};
            ASSERT_EQ(source.Write(block), 4) << i;
            expected.append(block.data(), block.size());
        }
        EXPECT_EQ(source.DataLength(), 100000);
        // While open, the mapping runs ahead of the 25000 * 4 = 100000 bytes written; Close cuts
        // it back to them.
        EXPECT_GT(source.MappedSize(), 100000);
        ASSERT_EQ(source.Close(), 0);
        EXPECT_EQ(source.MappedSize(), 100000);
        EXPECT_FALSE(source.IsTemporary());
    }
    EXPECT_EQ(std::filesystem::file_size(name), 100000u);  // a named file is kept
    EXPECT_EQ(ReadText(name), expected);
}

TEST(MappedFileByteSource, ReadsBackWhatWasWritten) {
    TempFolder dir;
    MappedFileByteSource source(0, "Attachments", (dir / "m.bin").string());
    ASSERT_EQ(source.Open(kSourceRead), -1);  // read needs the file
    ASSERT_EQ(source.Open(kSourceWrite), 0);
    EXPECT_EQ(source.WriteLine("line one"), 8);
    EXPECT_EQ(source.Write(std::string_view("tail")), 4);
    ASSERT_EQ(source.Close(), 0);

    ASSERT_EQ(source.Open(kSourceRead), 0);
    // Ten bytes for the line with its CR LF, which WriteLine leaves out of its result of 8, and
    // four for the tail.
    EXPECT_EQ(source.DataLength(), 14);
    EXPECT_EQ(source.Write(std::string_view("x")), -1);  // not open for writing
    EXPECT_EQ(source.WriteLine("x"), -1);
    std::array<char, 64> line{};
    EXPECT_EQ(source.ReadLine(line), 10);
    EXPECT_STREQ(line.data(), "line one\r\n");
    EXPECT_EQ(source.Seek(15, kSeekStart), -1);
    // The offset counts back from the end: 14 - 2 = 12, which leaves the last two letters of
    // "tail" to read.
    EXPECT_EQ(source.Seek(2, kSeekEnd), 12);
    EXPECT_EQ(source.Read(line), 2);
    EXPECT_EQ(std::string_view(line.data(), 2), "il");
    EXPECT_EQ(source.Read(line), 0);
    ASSERT_EQ(source.Close(), 0);

    ASSERT_EQ(source.Open(kSourceAppend), 0);
    EXPECT_EQ(source.Seek(0, kSeekCurrent), 14);
    EXPECT_EQ(source.Write(std::string_view("+more")), 5);
    ASSERT_EQ(source.Close(), 0);
    EXPECT_EQ(ReadText(dir / "m.bin"), "line one\r\ntail+more");
}

TEST(MappedFileByteSource, TemporaryFileIsPrivateExclusiveAndDeleted) {
    TempFolder dir;
    // Has to come before the sources, which create their files on construction, not in Open.
    TemporaryFolderOverride tmp(dir.path());
    std::string first;
    {
        MappedFileByteSource a(100, "Attachments");
        MappedFileByteSource b(100, "Attachments");
        ASSERT_TRUE(a.IsTemporary());
        first = a.FileName();
        EXPECT_NE(a.FileName(), b.FileName());
        EXPECT_EQ(std::filesystem::path(first).parent_path(), dir.path());
        EXPECT_EQ(std::filesystem::path(first).filename().string().substr(0, 3), "Map");
        struct stat info {};
        ASSERT_EQ(::stat(first.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u);
        EXPECT_EQ(info.st_uid, ::geteuid());

        ASSERT_EQ(a.Open(kSourceWrite), 0);
        EXPECT_EQ(a.Write(std::string_view("picture data")), 12);
        ASSERT_EQ(a.Close(), 0);
        EXPECT_EQ(std::filesystem::file_size(first), 12u);

        // A clone of a temporary source has a file of its own.
        auto clone = a.Clone();
        ASSERT_EQ(clone->Open(kSourceRead), 0);
        std::array<char, 32> bytes{};
        EXPECT_EQ(clone->Read(bytes), 12);
        EXPECT_EQ(std::string_view(bytes.data(), 12), "picture data");
        // One file each for a, b and the clone, which are all still alive here.
        EXPECT_EQ(FolderEntries(dir.path()).size(), 3u);
    }
    EXPECT_TRUE(FolderEntries(dir.path()).empty()) << "temporary files left behind";
}

TEST(MappedFileByteSource, NoTemporaryFileMeansNoOpen) {
    TempFolder dir;
    TemporaryFolderOverride tmp(dir / "missing-folder");
    MappedFileByteSource source(100, "Attachments");
    // The missing folder shows up here and not in the constructor; Close succeeds even though
    // nothing was opened.
    EXPECT_EQ(source.Open(kSourceWrite), -1);
    EXPECT_EQ(source.Write(std::string_view("x")), -1);
    EXPECT_EQ(source.Close(), 0);
}

}  // namespace
}  // namespace pv::mail
