/*
 * Checks how the general settings in GlobalState travel to and from main.ini, and how the version
 * file supplies titles, fonts and the key setting. The tests work in temporary folders, which
 * FreshState makes both the program and the data folder, so a state and the files it reads belong
 * together. Some save one state and load it into a second; others write the text by hand to
 * control missing, malformed or out-of-range keys. Where the version file sets its own key,
 * ReadVersionIni has to run before LoadMainIni, because the mail password can only be read back
 * with the key it was saved with.
 */
#include "pv/viewer/core/general_settings.h"

#include <gtest/gtest.h>

#include "profile_fixtures.h"
#include "pv/viewer/core/app_files.h"
#include "temp_folder.h"

namespace pv::viewer {
namespace {

using test::FreshState;
using testkit::FolderEntries;
using testkit::ReadText;
using testkit::TempFolder;
using testkit::WriteText;

// Every field of main.ini set to a value other than its start value.
void FillGeneralSettings(GlobalState& state) {
    state.CfgFileName = "/data/profiles/site b.plx";
    // This flag starts true, so false is the value that shows it was stored.
    state.BypassProxyServer = false;
    state.EnableProxy = true;
    state.ProxyServerAddress = "proxy.local";
    state.ProxyServerPort = 3128;
    state.ReserveSpace = 4;
    state.SplitFileMode = 1;
    state.FileSize = 7;
    state.FileTimeLimited = 2;
    // The count has to cover the whole table, since saving writes only the entries in use and the
    // round trip would lose the rest.
    state.StorageCount = kStorageEntries;
    for (int i = 1; i <= kStorageEntries; ++i) {
        // Even entries are marked and odd ones are not, so entry 1 differs from its marked start
        // value and entry 16 is stored as True.
        state.StorageList(i) = StorageEntry{"/rec/disk " + std::to_string(i), i % 2 == 0};
    }
    state.ActiveStorage = 9;
    state.UseRecycleFlag = 1;
    state.RecycleMode = 1;
    state.RecycleSpaceValue = 6;
    state.RecycleTime = 11;
    state.MailTo = "ops@example.org";
    state.MailFrom = "viewer@example.org";
    state.MailServer = "mail.example.org";
    // Blanks at both ends and square brackets have to survive a format in which brackets open a
    // section.
    state.MailSubject = " Motion [alarm] ";
    state.MailUserName = "viewer";
    state.MailPassword = "m@il=pw;";
    state.MailIntervalTime = 0;  // a stored 0 must read back as 0
    state.RestoreRecordStatus = 1;
    state.ScanDelay = 19;
}

TEST(GeneralSettings, MainIniRoundTripsEveryField) {
    TempFolder dir;
    GlobalState saved = FreshState(dir.path());
    FillGeneralSettings(saved);
    ASSERT_TRUE(SaveMainIni(saved));

    // Loading into a second state shows that the values came from the file. Both states get the
    // same folder and the fixed time kNow, so the comparison of whole states is not upset by time
    // stamps.
    GlobalState loaded = FreshState(dir.path());
    ASSERT_TRUE(LoadMainIni(loaded));
    EXPECT_EQ(loaded, saved);

    const std::string text = ReadText(MainIniPath(dir.path()));
    EXPECT_EQ(text.find("m@il=pw;"), std::string::npos) << "mail password in clear text";
    // With 0 as its last argument, rfind can match only at the very start, so nothing may precede
    // the section line.
    EXPECT_EQ(text.rfind("[General]\r\nCfgFileName=", 0), 0u);
    // This fixes the order of the keys and the CRLF line ends as well: the last storage entry is
    // followed directly by ActiveStorage.
    EXPECT_NE(text.find("\r\nStorage16Checked=True\r\nActiveStorage=9\r\n"), std::string::npos);
    EXPECT_NE(text.find("\r\nRestoreRecordStatus=1\r\nScanDelay=19\r\n"), std::string::npos);
}

TEST(GeneralSettings, HandWrittenMainIniWithMissingKeysAndClearPassword) {
    TempFolder dir;
    WriteText(MainIniPath(dir.path()),
              "[General]\r\nEnableProxy=-1\r\nMailPassword=plain secret\r\n"
              "MailIntervalTime=0\r\nProxyServerPort=\r\nScanDelay=x\r\n");
    GlobalState state = FreshState(dir.path());
    // Filling the state first separates a kept value from a reset one: a kept proxy port is 3128,
    // while the start value would be 8080.
    FillGeneralSettings(state);
    const GlobalState before = state;
    ASSERT_TRUE(LoadMainIni(state));

    // A missing profile name does not keep the filled one but falls back to the default profile in
    // the data folder.
    EXPECT_EQ(state.CfgFileName, (dir / "pelorixpro.ini").string());
    EXPECT_FALSE(state.BypassProxyServer);  // missing: false, although it starts true
    // The stored -1 counts as true, as other non-zero numbers do.
    EXPECT_TRUE(state.EnableProxy);
    // A password typed in by hand as clear text is taken as it stands.
    EXPECT_EQ(state.MailPassword, "plain secret");
    EXPECT_EQ(state.MailIntervalTime, 0);
    EXPECT_EQ(state.ProxyServerPort, before.ProxyServerPort);  // empty: unchanged
    EXPECT_EQ(state.ScanDelay, before.ScanDelay);              // not a number: unchanged
    // Missing keys are not all treated alike: the proxy address and the file size keep their
    // values, while the mail address below is emptied.
    EXPECT_EQ(state.ProxyServerAddress, before.ProxyServerAddress);
    EXPECT_EQ(state.FileSize, before.FileSize);
    EXPECT_EQ(state.MailTo, "");  // missing: empty
    EXPECT_EQ(state.RestoreRecordStatus, 0);
    // No StorageCount: one storage, the recordings folder, marked.
    EXPECT_EQ(state.StorageCount, 1);
    // The filled state had 16 entries and an unmarked first one, so both the path and the mark are
    // set anew by the load.
    EXPECT_EQ(state.StorageList(1), (StorageEntry{(dir.path() / "Recordings").string(), true}));
}

// A main.ini without the proxy and mail keys leaves them as a first start
// sets them: the proxy off on its usual port, the mail interval at five,
// and the recordings in the program folder's Recordings folder.
TEST(GeneralSettings, KeysMissingFromMainIniGiveTheFirstStartSetUp) {
    TempFolder dir;
    WriteText(MainIniPath(dir.path()), "[General]\r\nScanDelay=4\r\n");
    // This state holds the start values, unlike the filled one in the test before, so the checks
    // describe what a user sees after a first start.
    GlobalState state = FreshState(dir.path());
    ASSERT_TRUE(LoadMainIni(state));

    EXPECT_EQ(state.ScanDelay, 4);
    EXPECT_EQ(state.ProxyServerPort, 8080);
    EXPECT_FALSE(state.EnableProxy);
    EXPECT_EQ(state.MailIntervalTime, 5);
    EXPECT_EQ(state.ActiveStorage, 1);
    EXPECT_EQ(state.StorageList(1), (StorageEntry{(dir.path() / "Recordings").string(), true}));
}

TEST(GeneralSettings, StorageCountsAreHeldToTheirRange) {
    struct Case {
        const char* count;
        std::int32_t expected;
    };
    // Counts are clamped to 1 to 16 and not rejected: 40 gives 16, 0 and -2 give 1, and 3 stays 3.
    for (const Case& c : {Case{"40", 16}, Case{"0", 1}, Case{"-2", 1}, Case{"3", 3}}) {
        TempFolder dir;
        std::string text =
            "[General]\nActiveStorage=30\nStorageCount=" + std::string(c.count) + "\n";
        // One path more than the table holds, so that a count of 40 meets an entry it must not
        // store.
        for (int i = 1; i <= 17; ++i) {
            text += "Storage" + std::to_string(i) + "Path=/d" + std::to_string(i) + "\n";
        }
        text += "ScanDelay=4\n";
        WriteText(MainIniPath(dir.path()), text);
        GlobalState state = FreshState(dir.path());
        ASSERT_TRUE(LoadMainIni(state)) << c.count;
        EXPECT_EQ(state.StorageCount, c.expected) << c.count;
        // The last entry in use must have its own path, for example /d3 for a count of 3.
        EXPECT_EQ(state.StorageList(c.expected).Path, "/d" + std::to_string(c.expected));
        // No Checked key is written, and a missing one reads as false even for entry 1, which
        // starts marked.
        EXPECT_FALSE(state.StorageList(c.expected).Checked);
        // The active storage is limited by the table size and not by the count, so 30 becomes 16
        // even when only one storage is in use.
        EXPECT_EQ(state.ActiveStorage, 16);
        EXPECT_EQ(state.ScanDelay, 4);  // the read went on after the storages
    }
}

// ScanDelay is the index of one of 20 delays; the settings page and the
// scan take it as such.
TEST(GeneralSettings, ScanDelayIsHeldToItsList) {
    struct Case {
        const char* stored;
        std::int32_t expected;
    };
    // A number outside the list moves to the nearer end, 25 to 19 and -3 to 0, while both ends
    // themselves pass unchanged. Text that is no number is ignored instead, as the hand-written
    // file above shows.
    for (const Case& c : {Case{"25", 19}, Case{"-3", 0}, Case{"19", 19}, Case{"0", 0}}) {
        TempFolder dir;
        WriteText(MainIniPath(dir.path()), "[General]\nScanDelay=" + std::string(c.stored) + "\n");
        GlobalState state = FreshState(dir.path());
        ASSERT_TRUE(LoadMainIni(state)) << c.stored;
        EXPECT_EQ(state.ScanDelay, c.expected) << c.stored;
    }
}

TEST(GeneralSettings, SaveWritesOnlyTheStoragesInUse) {
    TempFolder dir;
    GlobalState state = FreshState(dir.path());
    FillGeneralSettings(state);
    // Entries 2 to 16 stay filled, so their absence from the file is due to the count and not to
    // empty entries.
    state.StorageCount = 1;
    ASSERT_TRUE(SaveMainIni(state));
    const std::string text = ReadText(MainIniPath(dir.path()));
    EXPECT_NE(text.find("Storage1Path="), std::string::npos);
    EXPECT_NE(text.find("Storage1Checked="), std::string::npos);
    EXPECT_EQ(text.find("Storage2"), std::string::npos);
}

TEST(GeneralSettings, FailedSaveLeavesTheOldFile) {
    TempFolder dir;
    GlobalState state = FreshState(dir.path());
    ASSERT_TRUE(SaveMainIni(state));
    const std::string old_text = ReadText(MainIniPath(dir.path()));
    FillGeneralSettings(state);

    // One more than the table holds: the save has to refuse and leave the file as it was.
    state.StorageCount = 17;
    EXPECT_FALSE(SaveMainIni(state));
    EXPECT_EQ(ReadText(MainIniPath(dir.path())), old_text);
    state.StorageCount = 16;
    {
        // The filled settings need more room than the old text, so this save fails while writing.
        // The inner scope ends the limit before the files are examined.
        testkit::FileSizeLimit limit(old_text.size());
        EXPECT_FALSE(SaveMainIni(state));
    }
    EXPECT_EQ(ReadText(MainIniPath(dir.path())), old_text);
    // A failed save must not leave a partly written second file in the folder either.
    EXPECT_EQ(FolderEntries(dir.path()), std::vector<std::string>{"main.ini"});
}

TEST(GeneralSettings, UnreadableFilesAreReportedMissingFilesAreNot) {
    TempFolder dir;
    GlobalState state = FreshState(dir.path());
    const GlobalState before = state;
    // Nothing has been written yet, which is the normal case at a first start, so both reads
    // succeed and change nothing.
    EXPECT_TRUE(LoadMainIni(state));
    EXPECT_TRUE(ReadVersionIni(state));
    EXPECT_EQ(state, before);

    // A folder in place of the file exists but cannot be read as one, which gives a read error
    // without depending on access rights.
    std::filesystem::create_directories(MainIniPath(dir.path()));
    std::filesystem::create_directories(VersionIniPath(dir.path()));
    EXPECT_FALSE(LoadMainIni(state));
    EXPECT_FALSE(ReadVersionIni(state));
    EXPECT_EQ(state, before);
}

TEST(VersionFile, MissingKeysGiveTheirDefaults) {
    TempFolder dir;
    // The key Version is not AboutVersion, so the about text below stays empty.
    WriteText(VersionIniPath(dir.path()), "[General]\r\nFontSize=0\r\nVersion=2.1\r\n");
    GlobalState state = FreshState(dir.path());
    ASSERT_TRUE(ReadVersionIni(state));
    EXPECT_EQ(state.AppTitle, "Pelorix Pro");
    EXPECT_EQ(state.Language, "Standard");
    EXPECT_EQ(state.Font, "MS Sans Serif");
    EXPECT_EQ(state.FontSize, 0.0f);  // a stored 0 is a value
    EXPECT_EQ(state.FontSize1, 8.0f);
    EXPECT_EQ(state.FontSize2, 12.0f);
    EXPECT_EQ(state.FontWeight, 400);
    EXPECT_EQ(state.FontCharSet, 0);
    EXPECT_EQ(state.AboutVersion, "");
    EXPECT_FALSE(state.AddTheSameCamera);
    EXPECT_EQ(state.ValueKey, kBuiltInValueKey);
}

TEST(VersionFile, GivenKeysAreRead) {
    TempFolder dir;
    WriteText(VersionIniPath(dir.path()),
              "[General]\nAddTheSameCamera=True\nAppTitle=Site Viewer\nLanguage=Deutsch\n"
              "Font=DejaVu Sans\nFontSize=9.5\nFontSize1=7\nFontSize2=14\nFontWeight=700\n"
              "FontCharSet=161\nAboutVersion=V 2.0.1\nValueKey=k-91\nHelpFileName=x.chm\n");
    GlobalState state = FreshState(dir.path());
    ASSERT_TRUE(ReadVersionIni(state));
    EXPECT_TRUE(state.AddTheSameCamera);
    EXPECT_EQ(state.AppTitle, "Site Viewer");
    EXPECT_EQ(state.Language, "Deutsch");
    EXPECT_EQ(state.Font, "DejaVu Sans");
    // The sizes used here have exact binary forms, so they can be compared without a tolerance.
    EXPECT_EQ(state.FontSize, 9.5f);
    EXPECT_EQ(state.FontSize1, 7.0f);
    EXPECT_EQ(state.FontSize2, 14.0f);
    EXPECT_EQ(state.FontWeight, 700);
    EXPECT_EQ(state.FontCharSet, 161);
    EXPECT_EQ(state.AboutVersion, "V 2.0.1");
    EXPECT_EQ(state.ValueKey, "k-91");

    // The mail password follows the key setting.
    state.MailPassword = "pw";
    ASSERT_TRUE(SaveMainIni(state));
    // This state skips the version file and keeps the built-in key. The load still succeeds, but
    // the password comes back empty instead of as garbled text.
    GlobalState built_in = FreshState(dir.path());
    ASSERT_TRUE(LoadMainIni(built_in));
    EXPECT_EQ(built_in.MailPassword, "");
    GlobalState same = FreshState(dir.path());
    // Reading the version file first puts the matching key in place; with the two loads swapped,
    // the password would be lost.
    ASSERT_TRUE(ReadVersionIni(same));
    ASSERT_TRUE(LoadMainIni(same));
    EXPECT_EQ(same.MailPassword, "pw");
}

}  // namespace
}  // namespace pv::viewer
