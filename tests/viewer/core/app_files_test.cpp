// Where the viewer's settings files lie: the profile in the program's
// folder, the main settings and the language files below it.
#include "pv/viewer/core/app_files.h"

#include <gtest/gtest.h>

#include "pv/fs/program_folder.h"
#include "pv/viewer/core/global_state.h"

namespace pv::viewer {
namespace {

TEST(AppFiles, SettingsFilesLieInTheProgramAndLanguageFolders) {
    EXPECT_EQ(VersionIniPath("/app"), "/app/Lang/Version.ini");
    EXPECT_EQ(MainIniPath("/app"), "/app/main.ini");
    EXPECT_EQ(CfgPageIniPath("/app"), "/app/CfgPage.ini");
    EXPECT_EQ(LanguageFolderFor("/app", "Standard"), "/app/Lang/Standard/");
    EXPECT_EQ(LanguageFolderFor("/app", ""), "/app/Lang/");
    EXPECT_EQ(MainSkinIniPath(LanguageFolderFor("/app", "Standard")),
              "/app/Lang/Standard/MainSkin.ini");
}

TEST(AppFiles, TheProfileLiesInTheProgramsFolderUnlessGivenAnother) {
    GlobalState state;
    InitDefaults(state);
    EXPECT_EQ(state.AppFolder, fs::ProgramFolder());
    EXPECT_EQ(state.CfgFileName, (fs::ProgramFolder() / "pelorixpro.ini").string());

    InitDefaults(state, "/opt/pelorix", std::chrono::system_clock::now());
    EXPECT_EQ(state.CfgFileName, "/opt/pelorix/pelorixpro.ini");
}

}  // namespace
}  // namespace pv::viewer
