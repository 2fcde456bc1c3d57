// Where the viewer's files lie: what it ships in the program's folder and
// the language folders below it, what it writes (the profile, main.ini and
// the recordings) in the operator's data folder.
#include "pv/viewer/core/app_files.h"

#include <gtest/gtest.h>

#include "pv/viewer/core/global_state.h"

namespace pv::viewer {
namespace {

TEST(AppFiles, ShippedFilesLieInTheProgramAndLanguageFolders) {
    EXPECT_EQ(VersionIniPath("/app"), "/app/Lang/Version.ini");
    EXPECT_EQ(CfgPageIniPath("/app"), "/app/CfgPage.ini");
    EXPECT_EQ(LanguageFolderFor("/app", "Standard"), "/app/Lang/Standard/");
    EXPECT_EQ(LanguageFolderFor("/app", ""), "/app/Lang/");
    EXPECT_EQ(MainSkinIniPath(LanguageFolderFor("/app", "Standard")),
              "/app/Lang/Standard/MainSkin.ini");
}

TEST(AppFiles, TheProfileAndTheRecordingsGoToTheDataFolder) {
    GlobalState state;
    InitDefaults(state, "/opt/pelorix", "/home/op/.local/share/pelorixpro",
                 std::chrono::system_clock::now());
    EXPECT_EQ(state.AppFolder, "/opt/pelorix");
    EXPECT_EQ(state.DataFolder, "/home/op/.local/share/pelorixpro");
    EXPECT_EQ(state.CfgFileName, "/home/op/.local/share/pelorixpro/pelorixpro.ini");
    EXPECT_EQ(MainIniPath(state.DataFolder), "/home/op/.local/share/pelorixpro/main.ini");
    EXPECT_EQ(state.StorageCount, 1);
    EXPECT_EQ(state.StorageList(1),
              (StorageEntry{"/home/op/.local/share/pelorixpro/Recordings", true}));
}

}  // namespace
}  // namespace pv::viewer
