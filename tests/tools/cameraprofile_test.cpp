// The camera profile writer: the list of cameras it reads, the profile the
// viewer reads back with the passwords protected, and the program's choice
// of the profile the viewer opens in the operator's data folder, never
// replacing one unasked.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "camera_list.h"
#include "child_process.h"
#include "pv/viewer/core/camera_profile.h"
#include "pv/viewer/core/global_state.h"
#include "temp_folder.h"

namespace pv::tools {
namespace {

namespace stdfs = std::filesystem;

// Follows a camera list from its text to a profile the viewer can load. Table rows go through
// ParseCameraList, records go through WriteCameraProfile and back through the viewer's
// LoadCameraConfig, and the fixture's tests run the whole program in temporary folders. Writing
// and loading have to use the same key, k9x, which is handed to the writer, to GlobalState and,
// through Lang/Version.ini, to the program.
TEST(CameraList, CamerasOfTheListOrTheFirstBadLine) {
    // An empty error marks a row that must parse; otherwise error is a piece of the expected
    // message, not all of it.
    struct Case {
        const char* what;
        std::string text;
        std::vector<ListedCamera> cameras;
        std::string error;
    };
    const std::vector<Case> cases = {
        {"two cameras, blanks, a comment and Windows line ends",
         "# gate and yard\r\n 192.168.1.20 , 80 , 2 , admin , s3cret\r\n\r\n"
         "cam.local,8481,3,,\n",
         {{"192.168.1.20", 80, 2, "admin", "s3cret"}, {"cam.local", 8481, 3, "", ""}},
         ""},
        {"a password holds commas and blanks",
         "10.0.0.1,80,50,op,a,b c ",
         {{"10.0.0.1", 80, 50, "op", "a,b c"}},
         ""},
        {"four fields", "\n10.0.0.1,80,1,admin\n", {}, "line 2: a camera is"},
        {"an empty address", ",80,1,a,b", {}, "line 1: the address \"\""},
        {"a blank inside the address", "10.0.0 .1,80,1,a,b", {}, "holds a blank"},
        {"port 0", "h,0,1,a,b", {}, "the port \"0\" is not 1 to 65535"},
        {"port above 16 bits", "h,65536,1,a,b", {}, "the port \"65536\""},
        {"port not a number", "h,8o,1,a,b", {}, "the port \"8o\""},
        {"an unknown family", "h,80,6,a,b", {}, "the family \"6\" is not"},
        {"no camera", "# nothing yet\n\n", {}, "the list holds no camera"},
        {"seventeen cameras",
         [] {
             std::string text;
             for (int i = 1; i <= 17; ++i) {
                 text += "10.0.0." + std::to_string(i) + ",80,1,a,b\n";
             }
             return text;
         }(),
         {},
         "line 17: the viewer shows at most 16 cameras"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CameraListParse parse = ParseCameraList(c.text);
        if (c.error.empty()) {
            ASSERT_TRUE(parse) << parse.error;
            EXPECT_EQ(parse.cameras, c.cameras);
        } else {
            EXPECT_FALSE(parse);
            // A refused list hands back no cameras, even when its earlier lines were good.
            EXPECT_TRUE(parse.cameras.empty());
            EXPECT_NE(parse.error.find(c.error), std::string::npos) << parse.error;
        }
    }
}

TEST(CameraList, TheViewerReadsTheProfileBackAndNoPasswordStandsInTheClear) {
    testkit::TempFolder folder;
    // The first password holds = and ;, which can carry meaning in ini files, so the round trip
    // covers them too.
    const std::vector<ListedCamera> cameras = {{"192.168.1.20", 80, 2, "admin", "Gate=s3cret;"},
                                               {"10.1.2.3", 8481, 3, "viewer", "yard pass"}};
    const stdfs::path file = folder / "pelorixpro.ini";
    ASSERT_TRUE(WriteCameraProfile(cameras, "k9x", file));
    const std::string text = testkit::ReadText(file);
    EXPECT_EQ(text.find("s3cret"), std::string::npos);
    EXPECT_EQ(text.find("yard pass"), std::string::npos);

    viewer::GlobalState state;
    viewer::InitDefaults(state, {}, folder.path(), std::chrono::system_clock::now());
    // Set before loading, because the passwords were written under this key.
    state.ValueKey = "k9x";
    ASSERT_TRUE(viewer::LoadCameraConfig(state, file));
    ASSERT_EQ(state.CamCount, 2);
    for (int slot = 1; slot <= 2; ++slot) {
        SCOPED_TRACE(slot);
        // Slots count from 1 and the list from 0, so slot 1 is compared with cameras[0].
        const ListedCamera& listed = cameras[static_cast<std::size_t>(slot - 1)];
        const viewer::CameraRecord& rec = state.Cameras(slot);
        EXPECT_TRUE(rec.Assign);
        EXPECT_TRUE(rec.Enable);
        EXPECT_EQ(rec.IPAddress, listed.address);
        EXPECT_EQ(rec.Port, listed.port);
        EXPECT_EQ(rec.Protocol, listed.family);
        EXPECT_EQ(rec.UserName, listed.user);
        EXPECT_EQ(rec.Password, listed.password);
        EXPECT_EQ(rec.ServerName, "Camera " + std::to_string(slot));
    }
}

// Gives each test its own data home, list folder and viewer folder, so the profile it writes
// starts out absent. The folders are members and therefore exist before the constructor body
// writes into them.
class CameraProfileProgram : public ::testing::Test {
protected:
    CameraProfileProgram() {
        list.write("cameras.txt", "192.168.1.20,80,2,admin,s3cret\n");
        viewerFolder.write("Lang/Version.ini", "[General]\nValueKey=k9x\n");
    }

    testkit::ProgramResult Run(std::vector<std::string> args) const {
        args.insert(args.begin(), {PV_CAMERAPROFILE, "--viewer", viewerFolder.path().string()});
        return testkit::RunForOutput(args, {.env = {"XDG_DATA_HOME=" + dataHome.path().string()}});
    }
    stdfs::path DataFolder() const { return dataHome / "pelorixpro"; }
    // Loads the file as the viewer would and returns its single password. A failed load or another
    // camera count gives "(none)", so a missing profile shows up as a mismatch; the && keeps
    // Cameras(1) from being read then.
    std::string Password(const stdfs::path& file) const {
        viewer::GlobalState state;
        viewer::InitDefaults(state, {}, DataFolder(), std::chrono::system_clock::now());
        state.ValueKey = "k9x";
        return viewer::LoadCameraConfig(state, file) && state.CamCount == 1
                   ? state.Cameras(1).Password
                   : "(none)";
    }

    testkit::TempFolder dataHome;
    testkit::TempFolder list;
    testkit::TempFolder viewerFolder;
};

TEST_F(CameraProfileProgram, WritesTheProfileTheViewerOpensAndReplacesItOnlyWhenAsked) {
    const stdfs::path profile = DataFolder() / "pelorixpro.ini";
    EXPECT_EQ(Run({"--in-use"}).output, profile.string() + "\n");
    ASSERT_EQ(Run({(list / "cameras.txt").string()}).exitCode, 0);
    EXPECT_EQ(Password(profile), "s3cret");  // under the viewer's key

    list.write("cameras.txt", "192.168.1.20,80,2,admin,changed\n");
    // The list has changed but the profile exists, so without --replace the run fails and the old
    // password stays.
    EXPECT_EQ(Run({(list / "cameras.txt").string()}).exitCode, 1);
    EXPECT_EQ(Password(profile), "s3cret");
    EXPECT_EQ(Run({"--replace", (list / "cameras.txt").string()}).exitCode, 0);
    EXPECT_EQ(Password(profile), "changed");

    // main.ini names the profile the viewer opens.
    const stdfs::path other = list / "site.plx";
    testkit::WriteText(DataFolder() / "main.ini",
                       "[General]\nCfgFileName=" + other.string() + "\n");
    EXPECT_EQ(Run({"--in-use"}).output, other.string() + "\n");
    // No --replace is needed here: site.plx does not exist yet, so nothing would be overwritten.
    ASSERT_EQ(Run({(list / "cameras.txt").string()}).exitCode, 0);
    EXPECT_EQ(Password(other), "changed");
}

TEST_F(CameraProfileProgram, BadListsAndAMissingDataFolderWriteNothing) {
    list.write("bad.txt", "192.168.1.20,http,2,admin,s3cret\n");
    EXPECT_EQ(Run({(list / "bad.txt").string()}).exitCode, 1);
    EXPECT_EQ(Run({"--out", (list / "x.ini").string(), (list / "bad.txt").string()}).exitCode, 1);
    EXPECT_FALSE(stdfs::exists(list / "x.ini"));
    EXPECT_FALSE(stdfs::exists(DataFolder() / "pelorixpro.ini"));
    // Started directly because Run would point XDG_DATA_HOME at the temporary folder; here it is a
    // relative path.
    const testkit::ProgramResult relative = testkit::RunForOutput(
        {PV_CAMERAPROFILE, (list / "cameras.txt").string()}, {.env = {"XDG_DATA_HOME=data"}});
    EXPECT_EQ(relative.exitCode, 1);
    // Options that do not go together end with 2, apart from the 1 of a bad list.
    EXPECT_EQ(Run({"--in-use", "--replace"}).exitCode, 2);
}

}  // namespace
}  // namespace pv::tools
