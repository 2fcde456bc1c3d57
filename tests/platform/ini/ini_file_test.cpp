/*
 * Tests the file side of INI handling: an IniFile keeps its content in memory, and only Load and
 * Save exchange it with the file it names. Values may be written with a value key, which hides
 * them in the saved text and is needed again to read them. Other tests make loading or saving fail
 * and check that neither stale content in memory nor a damaged file on disk results.
 */
#include "pv/ini/ini_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "temp_folder.h"

namespace pv::ini {
namespace {

using test::FolderEntries;
using test::ReadText;
using test::TempFolder;
using test::WriteText;

TEST(IniFile, SavesAndLoadsValuesWithAndWithoutValueKey) {
    TempFolder dir;
    IniFile out(dir / "Data.lp");
    ASSERT_TRUE(out.Write("1", "1a", "operator-secret", "7k31"));
    ASSERT_TRUE(out.Write("1", "1b", "admin", "7k31"));
    ASSERT_TRUE(out.Write("General", "Plain", "visible"));
    ASSERT_TRUE(out.Save());

    // Looks at the raw file, since reading through IniFile would open the values again and could
    // not show whether they were stored in clear text.
    const std::string text = ReadText(dir / "Data.lp");
    EXPECT_EQ(text.find("operator-secret"), std::string::npos);
    EXPECT_EQ(text.find("admin"), std::string::npos);
    EXPECT_NE(text.find("Plain=visible\r\n"), std::string::npos);

    // A second object proves that the values come from the file and not from the writer's memory.
    IniFile in;
    in.SetFileName(dir / "Data.lp");
    ASSERT_TRUE(in.Load());
    EXPECT_EQ(in.Read("1", "1a", "7k31"), "operator-secret");
    EXPECT_EQ(in.Read("1", "1b", "7k31"), "admin");
    EXPECT_EQ(in.Read("1", "1a", "abcd"), "");  // another key does not open it
    EXPECT_EQ(in.Read("General", "Plain"), "visible");
    EXPECT_EQ(in.Read("General", "Plain", "7k31"), "visible");  // clear text still reads
    EXPECT_EQ(in.Read("General", "Missing"), "");
}

TEST(IniFile, LoadFailsForWhatIsNotAReadableFile) {
    TempFolder dir;
    std::filesystem::create_directory(dir / "folder");
    WriteText(dir / "big.ini", "");
    // Growing the file with resize_file puts it one byte over the limit without having to write
    // that much data.
    std::filesystem::resize_file(dir / "big.ini", kMaxFileSize + 1);

    for (const char* name : {"missing.ini", "folder", "big.ini"}) {
        IniFile ini(dir / name);
        // Gives the object content beforehand, so that a failed Load has something to clear.
        ini.LoadFromText("[A]\nk=stale\n");
        EXPECT_FALSE(ini.Load()) << name;
        EXPECT_EQ(ini.Read("A", "k"), "") << name << ": old content must not stay";
    }
}

// Opening a pipe for reading normally blocks until some process opens it for writing, which would
// hang a program whose settings file is a pipe. Load runs on the test's own thread, while a second
// thread watches the time.
TEST(IniFile, LoadTurnsANamedPipeAwayWithoutWaitingForAWriter) {
    TempFolder dir;
    const auto pipe = dir / "pelorixpro.ini";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);

    // Should Load() wait for a writer, this thread frees it after a generous
    // bound by opening the write end, so the test ends either way.
    std::atomic<bool> loaded{false};
    // Tells a Load that returned by itself from one the guard had to release, which the result of
    // Load alone would not show.
    std::atomic<bool> had_to_free_it{false};
    std::thread guard([&] {
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!loaded && std::chrono::steady_clock::now() < give_up) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // Repeats because a single attempt could come while no reader has the pipe open.
        // O_NONBLOCK makes such an attempt fail at once instead of blocking the guard as well.
        while (!loaded) {
            had_to_free_it = true;
            const int fd = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
                ::close(fd);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    IniFile ini(pipe);
    const auto result = ini.Load();
    // Must be set before join(), as the guard leaves its loops only when it sees this flag.
    loaded = true;
    guard.join();
    EXPECT_FALSE(result);
    EXPECT_FALSE(had_to_free_it) << "Load() waited for a writer of the pipe";
}

// Lookup returns no value both for a missing key and for a value that the given key does not open;
// Read flattens both to "". Only Lookup can therefore tell them from a value that is really empty,
// sealed or not.
TEST(IniFile, LookupTellsEmptyValuesFromMissingKeys) {
    IniFile ini;
    ini.LoadFromText("[A]\nempty=\nclear=x\n");
    ASSERT_TRUE(ini.Write("A", "sealed-empty", "", "7k31"));
    ASSERT_TRUE(ini.Write("A", "sealed", "pw", "7k31"));
    EXPECT_EQ(ini.Lookup("A", "empty"), "");
    EXPECT_EQ(ini.Lookup("A", "missing"), std::nullopt);
    EXPECT_EQ(ini.Lookup("A", "clear", "7k31"), "x");
    EXPECT_EQ(ini.Lookup("A", "sealed-empty", "7k31"), "");
    EXPECT_EQ(ini.Lookup("A", "sealed", "7k31"), "pw");
    EXPECT_EQ(ini.Lookup("A", "sealed", "abcd"), std::nullopt);  // does not open
    EXPECT_EQ(ini.Read("A", "sealed", "abcd"), "");
}

// Save replaces the file instead of merging into it. Load is not called here, so Old=1 was never
// in memory and disappears; callers who want to keep existing keys must load first.
TEST(IniFile, SaveWritesExactlyTheComponentsContent) {
    TempFolder dir;
    WriteText(dir / "main.ini", "[General]\r\nOld=1\r\n");
    IniFile ini(dir / "main.ini");
    ini.Write("General", "New", "2");
    ASSERT_TRUE(ini.Save());
    EXPECT_EQ(ReadText(dir / "main.ini"), "[General]\r\nNew=2\r\n");
    EXPECT_EQ(FolderEntries(dir.path()).size(), 1u);
}

TEST(IniFile, FailedSaveIsReportedAndLeavesTheOldFileWhole) {
    TempFolder dir;
    const std::string old_text = "[General]\r\nID=PelorixPro\r\nCamCount=0\r\n";

    // The target folder is a regular file: nothing can be created in it.
    WriteText(dir / "not-a-folder", "x");
    // The parent path is a regular file, so the save fails before any content can be written.
    IniFile blocked(dir / "not-a-folder" / "main.ini");
    blocked.Write("General", "k", "v");
    const auto result = blocked.Save();
    EXPECT_FALSE(result);
    EXPECT_FALSE(result.error.empty());

    // A full disk in the middle of the write: the old file stays as it was
    // and no temporary file is left behind.
    WriteText(dir / "cfg" / "main.ini", old_text);
    IniFile big(dir / "cfg" / "main.ini");
    // 65536 characters far exceed the 4096-byte limit set below, so the write is cut off partway.
    big.Write("General", "Huge", std::string(64 * 1024, 'x'));
    {
        test::FileSizeLimit limit(4096);
        EXPECT_FALSE(big.Save());
    }
    EXPECT_EQ(ReadText(dir / "cfg" / "main.ini"), old_text);
    EXPECT_EQ(FolderEntries(dir / "cfg"), std::vector<std::string>{"main.ini"});

    // Once the space is there again the same save succeeds.
    EXPECT_TRUE(big.Save());
    EXPECT_NE(ReadText(dir / "cfg" / "main.ini"), old_text);
}

}  // namespace
}  // namespace pv::ini
