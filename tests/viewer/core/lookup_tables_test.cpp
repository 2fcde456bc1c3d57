/*
 * Checks the two loaders that fill tables from shipped INI files: device models with their setup
 * pages, and the names and texts of skin buttons. Both files are indirect. The page file gives a
 * count and then one numbered section per device, while the skin file maps ids to section names
 * and state numbers to key names, which together lead to the texts. Counts in the files are limits
 * to be checked, not sizes to be relied on. Unlike the main settings, a missing file is reported
 * as false here, with the state left as it was.
 */
#include "pv/viewer/core/lookup_tables.h"

#include <gtest/gtest.h>

#include "profile_fixtures.h"
#include "pv/viewer/core/app_files.h"
#include "temp_folder.h"

namespace pv::viewer {
namespace {

using test::FreshState;
using test::TempFolder;
using test::WriteText;

TEST(CfgPageTable, ReadsRowsAndDefaultPage) {
    TempFolder dir;
    WriteText(CfgPageIniPath(dir.path()),
              "[General]\nDeviceCount=3\nDefaultPage=Setup.htm\n"
              "[Device1]\nModel=NC-100\nPage=nc.htm\n[Device2]\nModel=NC-200\n"
              "[Device3]\nPage=only-page.htm\n");
    GlobalState state = FreshState(dir.path());
    ASSERT_TRUE(LoadCfgPageIni(state));
    EXPECT_EQ(state.DeviceCount, 3);
    EXPECT_EQ(state.DefaultPage, "Setup.htm");
    // A row with a missing key is kept with an empty text, so Device3 still lands in the third
    // row.
    const std::vector<CfgPageEntry> expected = {
        {"NC-100", "nc.htm"}, {"NC-200", ""}, {"", "only-page.htm"}};
    EXPECT_EQ(state.CfgPageTable, expected);
}

TEST(CfgPageTable, EdgeCasesOfTheCount) {
    struct Case {
        const char* text;
        std::int32_t rows;
        const char* page;
    };
    // A negative, missing or non-numeric count gives no rows, and a huge one is cut to
    // kMaxCfgPageRows. The default page is read whatever the count is, and falls back to
    // Content.htm.
    const Case cases[] = {
        {"[General]\nDeviceCount=0\n", 0, "Content.htm"},
        {"[General]\n", 0, "Content.htm"},
        {"[General]\nDeviceCount=-5\nDefaultPage=x.htm\n", 0, "x.htm"},
        {"[General]\nDeviceCount=999999999\n", kMaxCfgPageRows, "Content.htm"},
        {"[General]\nDeviceCount=two\n", 0, "Content.htm"},
    };
    for (const Case& c : cases) {
        TempFolder dir;
        WriteText(CfgPageIniPath(dir.path()), c.text);
        GlobalState state = FreshState(dir.path());
        // Seven old rows are put in first, so a load that appended or left rows behind would show
        // in the size.
        state.CfgPageTable.assign(7, CfgPageEntry{"old", "old"});
        EXPECT_TRUE(LoadCfgPageIni(state)) << c.text;
        EXPECT_EQ(state.DeviceCount, c.rows) << c.text;
        EXPECT_EQ(state.CfgPageTable.size(), static_cast<std::size_t>(c.rows)) << c.text;
        EXPECT_EQ(state.DefaultPage, c.page) << c.text;
    }

    TempFolder empty;
    GlobalState state = FreshState(empty.path());
    const GlobalState before = state;
    EXPECT_FALSE(LoadCfgPageIni(state));
    EXPECT_EQ(state, before);
    // The Content.htm fallback applies only once a file has been read.
    EXPECT_EQ(state.DefaultPage, "");
}

// A skin file describing elements 0 to `described`, with Max = `max`.
std::string SkinFile(int max, int described) {
    // Max is the highest id and not a count: 10 covers the eleven elements 0 to 10.
    std::string text = "[BtnName]\nMax=" + std::to_string(max) + "\n";
    for (int id = 0; id <= described; ++id) {
        text += std::to_string(id) + "=Elem" + std::to_string(id) + "\n";
    }
    // These numbers give the place of each text in StateTexts: Over is 2, so its text goes to
    // index 2.
    text += "[BtnStr]\n0=Normal\n1=Down\n2=Over\n3=Gray\n4=Extra\n5=Tip\n";
    for (int id = 0; id <= described; ++id) {
        const std::string n = std::to_string(id);
        text += "[Elem" + n + "]\nNormal=Image " + n + " 0\nDown=Image " + n + " 1\nOver=Image " +
                n + " 2\nGray=Image " + n + " 3\nExtra=Image " + n + " 4\nTip=Tip " + n + "\n";
        // Only even ids get the key, so odd ones show what a missing key gives.
        if (id % 2 == 0) {
            text += "EnableGray=True\n";
        }
    }
    return text;
}

TEST(SkinButtonTable, FillsTheDescribedElements) {
    struct Case {
        int max;
        int described;
        int filled_up_to;
    };
    // The three cases are a full table, a Max that cuts off described elements, and a file that
    // goes past the table: with Max 99 and elements up to 40, filling stops at 34.
    for (const Case& c : {Case{34, 34, 34}, Case{10, 34, 10}, Case{99, 40, 34}}) {
        TempFolder dir;
        GlobalState state = FreshState(dir.path());
        // The loader finds the skin file through this folder, so it has to be set before the load.
        state.LanguageFolder = LanguageFolderFor(dir.path(), "Standard");
        WriteText(MainSkinIniPath(state.LanguageFolder), SkinFile(c.max, c.described));
        ASSERT_TRUE(LoadMainSkinIni(state)) << c.max;
        for (int id = 0; id < kSkinElements; ++id) {
            const SkinButtonRecord& record = state.SkinButtonTable[static_cast<std::size_t>(id)];
            // Elements past the limit must be untouched, not merely without a name.
            if (id > c.filled_up_to) {
                EXPECT_EQ(record, SkinButtonRecord{}) << "max " << c.max << " id " << id;
                continue;
            }
            const std::string n = std::to_string(id);
            EXPECT_EQ(record.ElementName, "Elem" + n);
            const std::array<std::string, 6> states = {"Image " + n + " 0", "Image " + n + " 1",
                                                       "Image " + n + " 2", "Image " + n + " 3",
                                                       "Image " + n + " 4", "Tip " + n};
            EXPECT_EQ(record.StateTexts, states);
            EXPECT_EQ(record.EnableGray, id % 2 == 0) << id;  // missing: false
        }
    }
}

TEST(SkinButtonTable, MissingPiecesGiveEmptyEntries) {
    TempFolder dir;
    GlobalState state = FreshState(dir.path());
    state.LanguageFolder = LanguageFolderFor(dir.path(), "");
    // The copy is taken after the folder is set, so the comparison below shows only what the
    // failed load did.
    const GlobalState before = state;
    EXPECT_FALSE(LoadMainSkinIni(state));  // no file
    EXPECT_EQ(state, before);

    // No Max: element 0 only. A key before any section is no element section.
    WriteText(MainSkinIniPath(state.LanguageFolder),
              "Normal=stray\n[BtnName]\n0=Close\n1=Open\n[BtnStr]\n0=Normal\n2=Over\n"
              "[Close]\nNormal=Image A\nOver=Image C\nEnableGray=0\n");
    ASSERT_TRUE(LoadMainSkinIni(state));
    const SkinButtonRecord& close = state.SkinButtonTable[0];
    EXPECT_EQ(close.ElementName, "Close");
    // The [BtnStr] section names states 0 and 2 only. Image C stays at index 2 and does not move
    // up into the gap.
    EXPECT_EQ(close.StateTexts, (std::array<std::string, 6>{"Image A", "", "Image C", "", "", ""}));
    EXPECT_FALSE(close.EnableGray);
    // Element 1 has a name in the file, but without Max the reading ends after element 0.
    EXPECT_EQ(state.SkinButtonTable[1], SkinButtonRecord{});
}

}  // namespace
}  // namespace pv::viewer
