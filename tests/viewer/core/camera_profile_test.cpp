/*
 * Tests how camera profiles are saved to and loaded from INI files, using real files in a
 * temporary folder. Typically a GlobalState is filled by the fixtures and written with
 * SaveCameraConfig, then LoadCameraConfig reads it into a second, fresh state and the two are
 * compared. Other tests write the file text by hand, to pin down what missing keys, odd values,
 * excessive counts and foreign files do to a state that already holds values. A load works on top
 * of the existing state, so what the state held beforehand is part of each case. The last tests
 * feed picture sizes from a fake control and make saves fail, checking that the old file survives.
 */
#include "pv/viewer/core/camera_profile.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "profile_fixtures.h"
#include "pv/ini/ini_file.h"
#include "temp_folder.h"

namespace pv::viewer {
namespace {

using test::AsLoaded;
using test::FillStoredFields;
using test::FreshState;
using test::WithoutTimes;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using testkit::FolderEntries;
using testkit::ReadText;
using testkit::TempFolder;
using testkit::WriteText;

// Sets CamCount to the slot count and fills each slot with values derived from its own number, so
// that a mix-up between two cameras shows as a difference.
GlobalState FullProfile(const std::filesystem::path& folder) {
    GlobalState state = FreshState(folder);
    state.CamCount = kCameraSlots;
    for (int slot = 1; slot <= kCameraSlots; ++slot) {
        FillStoredFields(state.Cameras(slot), slot);
    }
    return state;
}

// The keys of one section of a saved file, in file order.
std::vector<std::string> KeysOfSection(const std::string& text, const std::string& section) {
    // Keys are gathered by scanning the raw text rather than through the INI reader, so the layout
    // check does not depend on the code that loads profiles.
    std::vector<std::string> keys;
    std::istringstream lines(text);
    std::string line;
    bool inside = false;
    while (std::getline(lines, line)) {
        // getline removes only the line feed. The carriage return has to go before the header
        // comparison, or "[Cam1]\r" would never equal "[Cam1]".
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        // Any header line decides anew whether the scan is inside, so the wanted section ends at
        // the next header, and a second section of the same name would add its keys too.
        if (!line.empty() && line.front() == '[') {
            inside = line == "[" + section + "]";
        } else if (inside) {
            // A line without an equals sign is kept whole, and a blank line inside the section
            // yields an empty key, so stray lines make the layout comparison fail instead of
            // passing unnoticed.
            keys.push_back(line.substr(0, line.find('=')));
        }
    }
    return keys;
}

// Covers all slots at once and compares whole states, so a stored field that is written but not
// read back, or the reverse, breaks the equality.
TEST(CameraProfile, FullProfileRoundTripsEveryStoredField) {
    TempFolder dir;
    GlobalState saved = FullProfile(dir.path());
    const auto path = dir / "pelorixpro.ini";
    ASSERT_TRUE(SaveCameraConfig(saved, path));

    GlobalState loaded = FreshState(dir.path());
    ASSERT_TRUE(LoadCameraConfig(loaded, path));

    // A loaded record is not identical to the saved one; for instance, the stored record mode
    // arrives in RestoreRecordMode. AsLoaded converts each saved record to the form a load
    // produces before the states are compared.
    GlobalState expected = saved;
    for (int slot = 1; slot <= kCameraSlots; ++slot) {
        expected.Cameras(slot) = AsLoaded(saved.Cameras(slot));
    }
    EXPECT_EQ(loaded, expected);
    // A stored on-time of 0 must come back as 0, not as the 5 that a missing key gives.
    EXPECT_EQ(loaded.Cameras(1).Triggers(1).OnTime, 0);

    // No password is in the file in clear text.
    const std::string text = ReadText(path);
    // The search covers the whole file, not just the Password keys. It needs non-empty fixture
    // passwords, since an empty string is found at position 0 in any text.
    for (int slot = 1; slot <= kCameraSlots; ++slot) {
        EXPECT_EQ(text.find(saved.Cameras(slot).Password), std::string::npos) << slot;
    }
}

// Pins the names and the order of the keys, so renaming, moving or adding a key in the writer
// fails here even when the round trip still works.
TEST(CameraProfile, SavedFileHasTheKeyLayoutOfTheProfile) {
    TempFolder dir;
    GlobalState state = FreshState(dir.path());
    state.CamCount = 1;
    FillStoredFields(state.Cameras(1), 1);
    // Two regions are fewer than the limit of five, which shows that the writer stops at the
    // count: two regions with four sides give 8 keys.
    state.Cameras(1).DetectRegionCount = 2;
    ASSERT_TRUE(SaveCameraConfig(state, dir / "p.plx"));
    const std::string text = ReadText(dir / "p.plx");

    // The full list has 79 keys: 20 here, 35 for the schedules, 14 single ones, 8 for the regions
    // and 2 for the picture size.
    std::vector<std::string> expected = {
        "SupplyPT",       "SupplyTrig",  "Enable",      "Assign",     "UserName",
        "Password",       "IPAddress",   "MacAddress",  "Protocol",   "IsLocalCamera",
        "Port",           "FWVersion",   "HWVersion",   "ROMVersion", "ServerName",
        "ServerLocation", "ServerModel", "RotateAngle", "RecordMode", "ScheduleCount"};
    // Five schedule blocks of seven keys each are expected, 35 in all.
    for (int j = 1; j <= 5; ++j) {
        for (const char* suffix : {"_CHECK", "_MODE", "_WeekOption", "_DateStart", "_DateStop",
                                   "_TimeStart", "_TimeStop"}) {
            expected.push_back("SCHEDULE" + std::to_string(j) + suffix);
        }
    }
    // PT and Trig come in addition to SupplyPT and SupplyTrig from the top of the section. Both
    // must be written, because a load takes SupplyPT from PT.
    for (const char* key :
         {"Sensitivity", "Alarm", "SendEmail", "PlayMusic", "MusicFile", "MusicInterval", "Trig1",
          "Trig1OnTime", "Trig2", "Trig2OnTime", "DetectMode", "DetectRegionCount", "PT", "Trig"}) {
        expected.push_back(key);
    }
    for (int k = 1; k <= 2; ++k) {
        for (const char* side : {"Bottom", "Left", "Right", "Top"}) {
            expected.push_back("DetectRegion" + std::to_string(k) + side);
        }
    }
    expected.push_back("ImageWidth");
    expected.push_back("ImageHeight");
    // The matcher compares element by element, so order and length count as well as the names.
    EXPECT_THAT(KeysOfSection(text, "Cam1"), ElementsAreArray(expected));
    EXPECT_THAT(KeysOfSection(text, "General"), ElementsAre("CamCount", "ID"));
    // The line breaks on both sides of each text pin the CRLF line endings and the complete value,
    // so "Assign=True" could not match as part of a longer line.
    EXPECT_NE(text.find("\r\nID=PelorixPro\r\n"), std::string::npos);
    EXPECT_NE(text.find("\r\nAssign=True\r\n"), std::string::npos);
    EXPECT_NE(text.find("\r\nIsLocalCamera=False\r\n"), std::string::npos);
    EXPECT_NE(text.find("\r\nTrig1OnTime=0\r\n"), std::string::npos);
}

TEST(CameraProfile, HandWrittenProfileWithClearPasswordsAndMissingKeys) {
    TempFolder dir;
    // Mixes spellings and gaps on purpose: -1 and True both have to read as true, region 2 lies
    // beyond a count of 1, and Port=abc is not a number.
    WriteText(dir / "old.ini",
              "[General]\r\nID=PelorixPro\r\nCamCount=3\r\n"
              "[Cam1]\r\nAssign=-1\r\nEnable=-1\r\nUserName=root\r\nPassword=clear pass\r\n"
              "IPAddress=10.0.0.5\r\nProtocol=2\r\nPort=80\r\nTrig1OnTime=0\r\n"
              "MusicInterval=0\r\nSCHEDULE2_MODE=0\r\nSCHEDULE2_CHECK=True\r\n"
              "DetectRegionCount=1\r\nDetectRegion1Left=4\r\nDetectRegion1Top=5\r\n"
              "DetectRegion1Right=6\r\nDetectRegion1Bottom=7\r\nDetectRegion2Left=99\r\n"
              "PT=1\r\nSupplyPT=0\r\n"
              "[Cam2]\r\nAssign=False\r\nEnable=True\r\nPort=abc\r\n"
              "[Cam3]\r\nServerName=only a name\r\n");

    GlobalState state = FreshState(dir.path());
    // Values from before the load, to see which keys leave fields unchanged.
    for (int slot = 1; slot <= 3; ++slot) {
        // The seeds 21 to 23 fill the slots with recognisable values, so a field left alone by the
        // load can be told from one that was reset to a fallback.
        FillStoredFields(state.Cameras(slot), slot + 20);
    }
    const GlobalState before = state;
    ASSERT_TRUE(LoadCameraConfig(state, dir / "old.ini"));
    EXPECT_EQ(state.CamCount, 3);

    const CameraRecord& c1 = state.Cameras(1);
    EXPECT_TRUE(c1.Assign);
    EXPECT_TRUE(c1.Enable);
    EXPECT_EQ(c1.UserName, "root");
    EXPECT_EQ(c1.Password, "clear pass");
    EXPECT_EQ(c1.IPAddress, "10.0.0.5");
    EXPECT_EQ(c1.Protocol, 2);
    EXPECT_EQ(c1.Port, 80);
    EXPECT_EQ(c1.Triggers(1).OnTime, 0);  // a stored 0 is a value
    EXPECT_EQ(c1.MusicInterval, 0);
    EXPECT_EQ(c1.Triggers(2).OnTime, 5);  // missing: 5
    EXPECT_EQ(c1.Schedules(2).MODE, 0);
    EXPECT_TRUE(c1.Schedules(2).CHECK);
    EXPECT_EQ(c1.Schedules(1).MODE, 0);  // missing: 0
    EXPECT_FALSE(c1.Schedules(1).CHECK);
    EXPECT_EQ(c1.Schedules(1).DateStart, "");
    EXPECT_EQ(c1.DetectRegionCount, 1);
    // The members run left, top, right, bottom, matching the 4, 5, 6, 7 in the text, whereas the
    // writer puts the sides in alphabetical order. The reader therefore goes by key name and not
    // by position.
    EXPECT_EQ(c1.DetectRegions(1), (MotionRegion{4, 5, 6, 7}));
    EXPECT_EQ(c1.DetectRegions(2), before.Cameras(1).DetectRegions(2));  // beyond the count
    EXPECT_TRUE(c1.SupplyPT);     // read from PT, SupplyPT is never read
    EXPECT_FALSE(c1.SupplyTrig);  // Trig missing: false
    // Keys whose fallback is "unchanged".
    EXPECT_EQ(c1.MacAddress, before.Cameras(1).MacAddress);
    EXPECT_EQ(c1.ServerName, before.Cameras(1).ServerName);
    EXPECT_EQ(c1.Sensitivity, before.Cameras(1).Sensitivity);
    EXPECT_EQ(c1.Triggers(1).Enabled, before.Cameras(1).Triggers(1).Enabled);
    EXPECT_FALSE(c1.IsLocalCamera);
    // Keys whose fallback is 0, false or empty.
    EXPECT_EQ(c1.RotateAngle, 0);
    // The RecordMode key feeds RestoreRecordMode, which falls back to 0 when the key is missing.
    // The RecordMode field itself is not touched by the load.
    EXPECT_EQ(c1.RestoreRecordMode, 0);
    EXPECT_EQ(c1.RecordMode, before.Cameras(1).RecordMode);
    EXPECT_EQ(c1.PlayMusic, 0);
    EXPECT_EQ(c1.MusicFile, "");
    EXPECT_EQ(c1.ImageWidth, 0);
    EXPECT_EQ(c1.DetectMode, 0);
    EXPECT_EQ(c1.CamNo, 1);

    const CameraRecord& c2 = state.Cameras(2);
    EXPECT_FALSE(c2.Assign);
    EXPECT_FALSE(c2.Enable);                     // not assigned: never enabled
    EXPECT_EQ(c2.Port, before.Cameras(2).Port);  // "abc" is no number: unchanged

    const CameraRecord& c3 = state.Cameras(3);
    EXPECT_TRUE(c3.Assign);  // no Assign key: keeps its value
    EXPECT_EQ(c3.ServerName, "only a name");
    EXPECT_EQ(c3.Password, before.Cameras(3).Password);
}

// A profile written by hand or by an older program may give a camera no more
// than its address: the keys it lacks leave the camera as a first start
// sets it up, on the cameras' usual port and with motion detection at its
// middle sensitivity, and no camera is shown before it is assigned.
TEST(CameraProfile, ACameraGivenOnlyItsAddressGetsTheFirstStartSetUp) {
    TempFolder dir;
    WriteText(dir / "short.ini",
              "[General]\r\nID=PelorixPro\r\nCamCount=1\r\n"
              "[Cam1]\r\nIPAddress=10.0.0.5\r\n");
    // The fresh state matters here: fields whose fallback is "unchanged" keep what it holds, which
    // is where the port 8481 and the sensitivity 5 come from. Over a used state the same file
    // would leave that state's values in place.
    GlobalState state = FreshState(dir.path());
    ASSERT_TRUE(LoadCameraConfig(state, dir / "short.ini"));

    const CameraRecord& cam = state.Cameras(1);
    EXPECT_EQ(cam.IPAddress, "10.0.0.5");
    EXPECT_EQ(cam.Port, 8481);
    EXPECT_EQ(cam.Protocol, 0);
    EXPECT_EQ(cam.MacAddress, "0.0.0.0.0.0");
    EXPECT_TRUE(cam.IsLocalCamera);
    EXPECT_EQ(cam.Sensitivity, 5);
    EXPECT_FALSE(cam.Assign);
    EXPECT_FALSE(cam.Enable);
    EXPECT_EQ(cam.Triggers(1).Enabled, 0);
    EXPECT_EQ(cam.Triggers(1).OnTime, 5);
}

// Separates an empty account value from a missing one. The first has to overwrite the field, the
// second has to leave it alone.
TEST(CameraProfile, EmptyAccountsSurviveAReload) {
    TempFolder dir;
    GlobalState state = FreshState(dir.path());
    state.CamCount = 2;
    FillStoredFields(state.Cameras(1), 1);
    FillStoredFields(state.Cameras(2), 2);
    state.Cameras(1).UserName = "";  // a camera that needs no login
    state.Cameras(1).Password = "";
    state.Cameras(2).Password = "";  // a user name without a password
    ASSERT_TRUE(SaveCameraConfig(state, dir / "p.ini"));

    // Because of the placeholder, an empty result below proves that the load stored the empty text
    // and did not skip the key.
    GlobalState loaded = FreshState(dir.path());  // slots hold the placeholder
    ASSERT_TRUE(LoadCameraConfig(loaded, dir / "p.ini"));
    EXPECT_EQ(loaded.Cameras(1).UserName, "");
    EXPECT_EQ(loaded.Cameras(1).Password, "");
    EXPECT_EQ(loaded.Cameras(2).UserName, state.Cameras(2).UserName);
    EXPECT_EQ(loaded.Cameras(2).Password, "");

    // Empty keys of an older file written in clear text read the same way;
    // missing keys still leave the fields as they were.
    WriteText(dir / "old.ini",
              "[General]\r\nID=PelorixPro\r\nCamCount=2\r\n"
              "[Cam1]\r\nAssign=1\r\nUserName=\r\nPassword=\r\n"
              "[Cam2]\r\nAssign=1\r\n");
    // A new state brings the placeholders back, so Cam1 with its empty keys and Cam2 without any
    // must end up different.
    GlobalState old = FreshState(dir.path());
    ASSERT_TRUE(LoadCameraConfig(old, dir / "old.ini"));
    EXPECT_EQ(old.Cameras(1).UserName, "");
    EXPECT_EQ(old.Cameras(1).Password, "");
    EXPECT_EQ(old.Cameras(2).UserName, std::string(kAccountPlaceholder));
    EXPECT_EQ(old.Cameras(2).Password, std::string(kAccountPlaceholder));
}

// The limits are 16 cameras, 5 schedules and 5 regions. Larger counts are cut down to them and the
// load still succeeds, rather than rejecting the file or indexing past the arrays.
TEST(CameraProfile, CountsAboveTheirLimitsAreHeldAndTheReadGoesOn) {
    TempFolder dir;
    std::string text = "[General]\nID=PelorixPro\nCamCount=40\n";
    // Writes one section more than there are slots, and six regions per camera, so data really
    // exists behind each limit and a missing clamp would have something to read.
    for (int n = 1; n <= 17; ++n) {
        text += "[Cam" + std::to_string(n) + "]\nAssign=1\nServerName=cam " + std::to_string(n) +
                "\nScheduleCount=9\nDetectRegionCount=8\n";
        for (int k = 1; k <= 6; ++k) {
            text += "DetectRegion" + std::to_string(k) + "Left=" + std::to_string(k) + "\n";
        }
    }
    WriteText(dir / "big.ini", text);

    GlobalState state = FreshState(dir.path());
    ASSERT_TRUE(LoadCameraConfig(state, dir / "big.ini"));
    EXPECT_EQ(state.CamCount, 16);
    for (int slot = 1; slot <= 16; ++slot) {
        const CameraRecord& cam = state.Cameras(slot);
        EXPECT_EQ(cam.ServerName, "cam " + std::to_string(slot));
        EXPECT_EQ(cam.ScheduleCount, 5);
        EXPECT_EQ(cam.DetectRegionCount, 5);
        // The last permitted region is still read after the count of 8 was cut to 5, so the clamp
        // does not drop one entry too many.
        EXPECT_EQ(cam.DetectRegions(5).Left, 5);
    }

    // Loaded into the state that still has 16 cameras, so the 0 below comes from the clamp of -4
    // and not from a starting value.
    WriteText(dir / "negative.ini",
              "[General]\nID=PelorixPro\nCamCount=-4\n[Cam1]\nAssign=1\nDetectRegionCount=-1\n");
    ASSERT_TRUE(LoadCameraConfig(state, dir / "negative.ini"));
    EXPECT_EQ(state.CamCount, 0);
}

TEST(CameraProfile, ForeignOrBrokenFilesChangeNothing) {
    TempFolder dir;
    // Differs from the accepted ID only in letter case, so the comparison has to be
    // case-sensitive.
    WriteText(dir / "other-id.ini", "[General]\nID=pelorixpro\nCamCount=1\n[Cam1]\nAssign=1\n");
    WriteText(dir / "no-id.ini", "[General]\nCamCount=1\n[Cam1]\nAssign=1\n");
    // The explicit length is needed because the text begins with a null byte, at which the plain
    // constructor would stop. The 16 bytes are the 15 written ones plus the literal's own
    // terminator.
    WriteText(dir / "binary.ini", std::string("\x00\xff\x13[General\x00]ID", 16));
    // A directory with a file's name exists but cannot be read as a file, and so must be refused,
    // unlike a path where nothing exists.
    std::filesystem::create_directory(dir / "folder.ini");

    GlobalState state = FreshState(dir.path());
    state.CamCount = 2;
    FillStoredFields(state.Cameras(1), 1);
    // Two cameras and a filled slot give a rejected load something to damage; comparing the whole
    // state catches a partial change as well.
    const GlobalState before = state;
    for (const char* name : {"other-id.ini", "no-id.ini", "binary.ini", "folder.ini"}) {
        EXPECT_FALSE(LoadCameraConfig(state, dir / name)) << name;
        EXPECT_EQ(state, before) << name;
    }
    // A file that does not exist counts as success and keeps the current settings, so a caller
    // cannot use the result to learn whether a profile was there.
    EXPECT_TRUE(LoadCameraConfig(state, dir / "missing.ini"));
    EXPECT_EQ(state, before);

    // With a valid ID the file is accepted, and its missing CamCount reads as 0 instead of keeping
    // the 2 already in the state.
    WriteText(dir / "empty.ini", "[General]\nID=PelorixPro\n");
    EXPECT_TRUE(LoadCameraConfig(state, dir / "empty.ini"));
    EXPECT_EQ(state.CamCount, 0);
}

TEST(CameraProfile, SlotsAboveASmallerProfileAreFreedAfterLoading) {
    TempFolder dir;
    GlobalState full = FullProfile(dir.path());
    ASSERT_TRUE(SaveCameraConfig(full, dir / "full.ini"));
    GlobalState two = FullProfile(dir.path());
    two.CamCount = 2;
    ASSERT_TRUE(SaveCameraConfig(two, dir / "two.plx"));

    GlobalState state = FreshState(dir.path());
    ASSERT_TRUE(LoadCameraConfig(state, dir / "full.ini"));
    // Without this check the loop below could pass simply because the slots had never been
    // occupied.
    ASSERT_TRUE(state.Cameras(16).Assign);
    ASSERT_TRUE(LoadCameraConfig(state, dir / "two.plx"));
    EXPECT_EQ(state.CamCount, 2);
    EXPECT_TRUE(state.Cameras(2).Assign);
    for (int slot = 3; slot <= kCameraSlots; ++slot) {
        // Slots 3 to 16 must return to their start records, not just lose the Assign mark, or data
        // of the earlier cameras would linger in them.
        EXPECT_FALSE(state.Cameras(slot).Assign) << slot;
        EXPECT_EQ(WithoutTimes(state.Cameras(slot)), WithoutTimes(StartCameraRecord(slot, {})))
            << slot;
    }
}

TEST(CameraProfile, SectionsFollowTheDisplayOrder) {
    TempFolder dir;
    GlobalState state = FreshState(dir.path());
    state.CamCount = 3;
    for (int slot = 1; slot <= 3; ++slot) {
        FillStoredFields(state.Cameras(slot), slot);
    }
    // Position 1 shows slot 3, position 2 slot 1 and position 3 slot 2. So Cam1 is written from
    // slot 3, Cam2 from slot 1 and Cam3 from slot 2.
    state.CameraOrder(1) = 3;
    state.CameraOrder(2) = 1;
    state.CameraOrder(3) = 2;
    ASSERT_TRUE(SaveCameraConfig(state, dir / "p.ini"));

    GlobalState loaded = FreshState(dir.path());
    ASSERT_TRUE(LoadCameraConfig(loaded, dir / "p.ini"));
    for (int n = 1; n <= 3; ++n) {
        CameraRecord expected = AsLoaded(state.Cameras(state.CameraOrder(n)));
        // After the load the cameras sit in display order, and CamNo is the section number instead
        // of the slot they were saved from: the camera of slot 3 becomes number 1.
        expected.CamNo = static_cast<std::int16_t>(n);
        EXPECT_EQ(loaded.Cameras(n), expected) << "position " << n;
    }
}

// Each carriage return, line feed or null byte in a text is saved as one space. The text then
// stays on its own line and cannot end the value early or start a new key or section.
TEST(CameraProfile, CameraTextsCannotInjectKeysOrSections) {
    TempFolder dir;
    GlobalState state = FreshState(dir.path());
    state.CamCount = 2;
    FillStoredFields(state.Cameras(1), 1);
    FillStoredFields(state.Cameras(2), 2);
    CameraRecord& cam = state.Cameras(1);
    cam.ServerName = "Lobby\r\nAssign=False\r\n[General]\r\nCamCount=0";
    cam.ServerLocation = "Hall\nEnable=False";
    // The length of 8 keeps the part after the null byte, which the plain constructor would cut
    // off.
    cam.ServerModel = std::string("M\0Port=1", 8);
    cam.FWVersion = "1.0\r[Cam2]\rAssign=False";
    cam.HWVersion = "\n";
    ASSERT_TRUE(SaveCameraConfig(state, dir / "p.ini"));

    const std::string text = ReadText(dir / "p.ini");
    EXPECT_EQ(text.find('\0'), std::string::npos);
    GlobalState loaded = FreshState(dir.path());
    ASSERT_TRUE(LoadCameraConfig(loaded, dir / "p.ini"));
    // Had one of the texts been taken as INI lines, the camera count would be 0, or an Assign or
    // Enable mark would be false.
    EXPECT_EQ(loaded.CamCount, 2);
    EXPECT_TRUE(loaded.Cameras(1).Assign);
    EXPECT_TRUE(loaded.Cameras(1).Enable);
    EXPECT_TRUE(loaded.Cameras(2).Assign);
    EXPECT_EQ(loaded.Cameras(1).Port, cam.Port);
    // CR and LF are replaced one by one, so each CRLF pair leaves two spaces, while the single LF
    // and CR in the texts below leave one.
    EXPECT_EQ(loaded.Cameras(1).ServerName, "Lobby  Assign=False  [General]  CamCount=0");
    EXPECT_EQ(loaded.Cameras(1).ServerLocation, "Hall Enable=False");
    EXPECT_EQ(loaded.Cameras(1).ServerModel, "M Port=1");
    EXPECT_EQ(loaded.Cameras(1).FWVersion, "1.0 [Cam2] Assign=False");
    EXPECT_EQ(loaded.Cameras(1).HWVersion, " ");
}

TEST(CameraProfile, RecordModeIsRestoredSeparately) {
    TempFolder dir;
    GlobalState state = FreshState(dir.path());
    state.CamCount = 1;
    state.Cameras(1).Assign = true;
    state.Cameras(1).RecordMode = 3;
    ASSERT_TRUE(SaveCameraConfig(state, dir / "p.ini"));

    GlobalState loaded = FreshState(dir.path());
    // Starts from a mode other than the stored 3, so the checks can tell which of the two fields
    // the load wrote.
    loaded.Cameras(1).RecordMode = 1;
    ASSERT_TRUE(LoadCameraConfig(loaded, dir / "p.ini"));
    EXPECT_EQ(loaded.Cameras(1).RestoreRecordMode, 3);
    EXPECT_EQ(loaded.Cameras(1).RecordMode, 1);
}

TEST(CameraProfile, ValueKeySettingProtectsPasswords) {
    TempFolder dir;
    GlobalState state = FreshState(dir.path());
    state.ValueKey = "site-key";
    state.CamCount = 1;
    state.Cameras(1).Assign = true;
    state.Cameras(1).Password = "hunter2";
    ASSERT_TRUE(SaveCameraConfig(state, dir / "p.ini"));

    // Reads the raw file with both keys: the state's own ValueKey gives the password back, the
    // built-in key does not. This shows that the save used the configured key.
    ini::IniFile raw(dir / "p.ini");
    ASSERT_TRUE(raw.Load());
    EXPECT_EQ(raw.Read("Cam1", "Password", "site-key"), "hunter2");
    EXPECT_EQ(raw.Read("Cam1", "Password", kBuiltInValueKey), "");

    // A password that the key in use cannot recover is treated like a missing one: the load still
    // succeeds and the field keeps its placeholder. ValueKey must therefore be set before the
    // load.
    GlobalState other_key = FreshState(dir.path());  // built-in key
    ASSERT_TRUE(LoadCameraConfig(other_key, dir / "p.ini"));
    EXPECT_EQ(other_key.Cameras(1).Password, std::string(kAccountPlaceholder));
    GlobalState same_key = FreshState(dir.path());
    same_key.ValueKey = "site-key";
    ASSERT_TRUE(LoadCameraConfig(same_key, dir / "p.ini"));
    EXPECT_EQ(same_key.Cameras(1).Password, "hunter2");
}

// Stands in for the live controls. Each test fills the map per slot, and an empty optional means
// that the control could not report a size.
class FakeLiveSizes : public LivePictureSizes {
public:
    std::map<int, std::optional<PictureSize>> sizes;
    // Indexing the map creates an empty entry for a slot that was not set, so a forgotten slot
    // counts as a failed query and not as a size of zero.
    std::optional<PictureSize> LiveSize(int slot, std::int32_t) override { return sizes[slot]; }
};

TEST(CameraProfile, PictureSizesComeFromTheLiveControls) {
    TempFolder dir;
    GlobalState state = FreshState(dir.path());
    state.CamCount = 4;
    // The Protocol values of slots 1 to 4. They matter when the control reports 0 x 0, because the
    // substitute size depends on them: 640 x 480 for 3 and 320 x 240 for 0.
    const std::int32_t families[] = {3, 0, 5, 1};
    for (int slot = 1; slot <= 4; ++slot) {
        state.Cameras(slot).Assign = true;
        state.Cameras(slot).Protocol = families[slot - 1];
    }
    FakeLiveSizes live;
    live.sizes[1] = PictureSize{0, 0};      // viewer control, no picture yet
    live.sizes[2] = PictureSize{0, 0};      // image control, no picture yet
    live.sizes[3] = PictureSize{704, 576};  // outside MPEG-4 control
    live.sizes[4] = PictureSize{1280, 720};
    ASSERT_TRUE(SaveCameraConfig(state, dir / "p.ini", &live));

    const std::pair<int, int> expected[] = {{640, 480}, {320, 240}, {704, 576}, {1280, 720}};
    GlobalState loaded = FreshState(dir.path());
    ASSERT_TRUE(LoadCameraConfig(loaded, dir / "p.ini"));
    for (int slot = 1; slot <= 4; ++slot) {
        // The save writes the sizes back into the state it was given as well as into the file, so
        // both are checked.
        EXPECT_EQ(state.Cameras(slot).ImageWidth, expected[slot - 1].first) << slot;
        EXPECT_EQ(state.Cameras(slot).ImageHeight, expected[slot - 1].second) << slot;
        EXPECT_EQ(loaded.Cameras(slot).ImageWidth, expected[slot - 1].first) << slot;
        EXPECT_EQ(loaded.Cameras(slot).ImageHeight, expected[slot - 1].second) << slot;
    }
}

// Runs through several causes of failure with one state. Each cause is undone before the next, so
// every refusal has a single reason.
TEST(CameraProfile, FailedSavesLeaveTheOldFileUnchanged) {
    TempFolder dir;
    const auto folder = dir / "profiles";
    const auto path = folder / "pelorixpro.ini";
    GlobalState state = FullProfile(dir.path());
    std::filesystem::create_directory(folder);
    ASSERT_TRUE(SaveCameraConfig(state, path));
    const std::string old_text = ReadText(path);
    // From here the state differs from the file on disk, so even a save that wrote only part of
    // its data would show in the text comparison.
    state.Cameras(1).ServerName = "changed";

    // A display position that holds no slot abandons the write.
    state.CameraOrder(5) = 0;
    EXPECT_FALSE(SaveCameraConfig(state, path));
    EXPECT_EQ(ReadText(path), old_text);
    state.CameraOrder(5) = 5;

    // A control that cannot report its picture size abandons the write.
    FakeLiveSizes live;
    for (int slot = 1; slot <= 16; ++slot) {
        live.sizes[slot] = PictureSize{320, 240};
    }
    // Only slot 9 fails, after eight cameras could be handled, so a failure in the middle must
    // also leave the file whole.
    live.sizes[9] = std::nullopt;
    EXPECT_FALSE(SaveCameraConfig(state, path, &live));
    EXPECT_EQ(ReadText(path), old_text);

    // The disk runs full during the write.
    {
        // Half the old length is certain to be too small for the new text. The inner block ends
        // the limit before later steps write files again.
        testkit::FileSizeLimit limit(old_text.size() / 2);
        EXPECT_FALSE(SaveCameraConfig(state, path));
    }
    EXPECT_EQ(ReadText(path), old_text);
    // The profile must be the only entry, so a failed save may not leave a partial or temporary
    // file beside it.
    EXPECT_EQ(FolderEntries(folder), std::vector<std::string>{"pelorixpro.ini"});

    // The target folder is replaced by a regular file.
    std::filesystem::rename(folder, dir / "kept");
    WriteText(folder, "not a folder");
    // The result is kept in a variable because it carries an error text besides converting to
    // false, and a failure has to fill that text.
    const auto result = SaveCameraConfig(state, path);
    EXPECT_FALSE(result);
    EXPECT_FALSE(result.error.empty());
    EXPECT_EQ(ReadText(folder), "not a folder");
    EXPECT_EQ(ReadText(dir / "kept" / "pelorixpro.ini"), old_text);

    // Everything in order again: the save goes through.
    std::filesystem::remove(folder);
    std::filesystem::rename(dir / "kept", folder);
    ASSERT_TRUE(SaveCameraConfig(state, path));
    GlobalState loaded = FreshState(dir.path());
    ASSERT_TRUE(LoadCameraConfig(loaded, path));
    // The changed name arrives only now, which shows that the refused saves neither stored it nor
    // lost it from the state.
    EXPECT_EQ(loaded.Cameras(1).ServerName, "changed");
}

}  // namespace
}  // namespace pv::viewer
