// Camera profiles from the settings window on the harness: Open with a
// recording camera, cancelled, refused and accepted; Save as cancelled and
// saved, and a saved profile opened again.
#include <gtest/gtest.h>

#include <QPushButton>

#include <fstream>

#include "pv/ini/ini_file.h"
#include "pv/viewer/core/camera_profile.h"
#include "pv/viewer/core/general_settings.h"
#include "settings_fixture.h"

namespace pv::viewer::test {
namespace {

// The log entries of a complete stop, "Stop 1" up to the last camera slot in rising order. It
// covers every slot and not just the cameras in use, because opening a profile is expected to stop
// the unused slots too.
std::vector<std::string> StopsOfAllSlots() {
    std::vector<std::string> stops;
    for (int slot = 1; slot <= kCameraSlots; ++slot) {
        stops.push_back("Stop " + std::to_string(slot));
    }
    return stops;
}

// Each test queues the answer to a dialog or box first and clicks afterwards: the click has run
// the whole command, dialog included, by the time it returns, so the checks can follow directly.
class ProfilesTest : public SettingsFixture {
protected:
    // A profile of `count` cameras at 127.0.1.<slot>, with `edit` applied to
    // its text afterwards.
    std::filesystem::path WriteProfileFile(const std::string& name, int count,
                                           const std::function<void(ini::IniFile&)>& edit = {}) {
        // A copy, so the new count and addresses do not touch the running set. Slots above the
        // count keep whatever record the running set has there.
        GlobalState profile = State();
        profile.CamCount = static_cast<std::int16_t>(count);
        for (int slot = 1; slot <= count; ++slot) {
            profile.Cameras(slot).Assign = true;
            profile.Cameras(slot).IPAddress = "127.0.1." + std::to_string(slot);
        }
        const auto path = data.path() / name;
        // EXPECT and not ASSERT, since gtest's fatal assertions need a function returning void and
        // this one returns the path.
        EXPECT_TRUE(SaveCameraConfig(profile, path));
        // The edit changes the file already written, so a test can put in a CamCount of 17 or -1
        // without passing it through GlobalState and SaveCameraConfig.
        if (edit) {
            ini::IniFile file(path);
            EXPECT_TRUE(file.Load());
            edit(file);
            EXPECT_TRUE(file.Save());
        }
        return path;
    }
    void ClickOpen() { Control<QPushButton>("cmdOpen").click(); }
    void ClickSaveAs() { Control<QPushButton>("cmdSaveAs").click(); }
};

TEST_F(ProfilesTest, CancelledOpenStopsNothing) {
    EnterSettings(4);
    const GlobalState before = State();
    // An empty optional is the user's Cancel.
    Runtime().AnswerNextFileDialog(std::nullopt);
    ClickOpen();
    ASSERT_EQ(Runtime().FileDialogs().size(), 1u);
    const auto& shown = Runtime().FileDialogs()[0];
    EXPECT_FALSE(shown.save);
    EXPECT_EQ(shown.options.title, "Open Profile");
    EXPECT_EQ(shown.options.filter, "*.plx|*.plx");
    // The stop must come after the dialog's answer: a stop made before asking would already stand
    // in this log.
    EXPECT_TRUE(CameraCalls().empty());
    EXPECT_EQ(State().Cameras, before.Cameras);
    EXPECT_EQ(State().CfgFileName, before.CfgFileName);
}

// One way to spoil a good profile. The name becomes the end of the gtest test name, so it must be
// unique and hold no blanks or punctuation.
struct RefusedCase {
    const char* name;
    std::function<void(ini::IniFile&)> edit;
};

// WithParamInterface adds only the parameter; TestWithParam would bring in a second testing::Test
// beside the fixture's.
class RefusedProfileTest : public ProfilesTest,
                           public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedProfileTest, ChangesNothingAndStopsNothing) {
    EnterSettings(2);
    // Three cameras in the file against two running, so a profile taken in spite of its fault
    // would show in CamCount.
    const auto path = WriteProfileFile("bad.plx", 3, GetParam().edit);
    const GlobalState before = State();
    Runtime().AnswerNextFileDialog(path);
    ClickOpen();
    EXPECT_TRUE(CameraCalls().empty());
    EXPECT_EQ(State().CamCount, before.CamCount);
    EXPECT_EQ(State().Cameras, before.Cameras);
    EXPECT_EQ(State().CfgFileName, before.CfgFileName);
    // A refused profile is passed over silently, with no message box.
    EXPECT_TRUE(Runtime().Boxes().empty());
}

// Each case spoils a single value of a profile with three cameras, so the sections Cam2 and Cam3
// lie within its count and the refusal can be put down to that value.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedProfileTest,
    ::testing::Values(
        RefusedCase{"NotAProfile", [](ini::IniFile& f) { f.Write("General", "ID", "Other"); }},
        RefusedCase{"TooManyCameras",
                    [](ini::IniFile& f) { f.Write("General", "CamCount", "17"); }},
        RefusedCase{"NegativeCameraCount",
                    [](ini::IniFile& f) { f.Write("General", "CamCount", "-1"); }},
        RefusedCase{"TooManyRegions",
                    [](ini::IniFile& f) { f.Write("Cam2", "DetectRegionCount", "6"); }},
        RefusedCase{"TooManySchedules",
                    [](ini::IniFile& f) { f.Write("Cam3", "ScheduleCount", "99"); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProfilesTest, MissingFileIsRefused) {
    EnterSettings(2);
    // Nothing creates this file: the dialog hands over a path that does not exist, and the cameras
    // must still not be stopped.
    Runtime().AnswerNextFileDialog(data.path() / "gone.plx");
    ClickOpen();
    EXPECT_TRUE(CameraCalls().empty());
}

TEST_F(ProfilesTest, OpenStopsAllThenStartsTheProfilesCameras) {
    EnterSettings(4);
    const auto path = WriteProfileFile("three.plx", 3);
    Runtime().AnswerNextFileDialog(path);
    ClickOpen();
    // The order is part of the check: every slot is stopped before the first camera starts, then
    // each camera's Put comes just before its own Start, as in Put 1, Start 1, Put 2, Start 2.
    std::vector<std::string> expected = StopsOfAllSlots();
    for (int slot = 1; slot <= 3; ++slot) {
        expected.push_back("Put " + std::to_string(slot));
        expected.push_back("Start " + std::to_string(slot));
    }
    EXPECT_EQ(CameraCalls(), expected);
    EXPECT_EQ(State().CamCount, 3);
    EXPECT_EQ(State().Cameras(2).IPAddress, "127.0.1.2");
    // Four cameras ran and the profile has three, so slot 4 must be freed and not keep its old
    // camera.
    EXPECT_FALSE(State().Cameras(4).Assign);
    EXPECT_EQ(State().CfgFileName, path.string());
    // The name is cleared in the copy before the main ini is read, so the path found afterwards
    // can only come from the file. This shows that Open stored it for the next start.
    GlobalState reread = State();
    reread.CfgFileName.clear();
    ASSERT_TRUE(LoadMainIni(reread));
    EXPECT_EQ(reread.CfgFileName, path.string());
    EXPECT_EQ(Control<QTreeWidget>("ListViewCamera").topLevelItemCount(), 3);
    EXPECT_EQ(App().Form().pvlbPanel().RowCount(), 3);
    EXPECT_EQ(Runtime().Pointer(), ui::PointerShape::Default);
}

TEST_F(ProfilesTest, RecordingCameraAsksFirstAndNoKeepsEverything) {
    EnterSettings(2, [](int slot, CameraRecord&) { static_cast<void>(slot); });
    State().Cameras(2).IsRecording = true;
    const auto path = WriteProfileFile("one.plx", 1);
    Runtime().AnswerNextBox(ui::vbNo);
    ClickOpen();
    // The question about the recording comes before the file dialog, so No leaves the dialog
    // unopened as well.
    ASSERT_EQ(Runtime().Boxes().size(), 1u);
    EXPECT_EQ(Runtime().Boxes()[0].prompt, Message(33));
    EXPECT_EQ(Runtime().Boxes()[0].style, ui::vbYesNo | ui::vbExclamation);
    EXPECT_TRUE(Runtime().FileDialogs().empty());
    EXPECT_TRUE(CameraCalls().empty());

    // Slot 2 is still recording after the No, so the second try needs two answers queued, one for
    // the question and one for the dialog.
    Runtime().AnswerNextBox(ui::vbYes);
    Runtime().AnswerNextFileDialog(path);
    ClickOpen();
    EXPECT_EQ(State().CamCount, 1);
}

TEST_F(ProfilesTest, SaveAsCancelledWritesNothing) {
    EnterSettings(2);
    const std::string before = State().CfgFileName;
    Runtime().AnswerNextFileDialog(std::nullopt);
    ClickSaveAs();
    ASSERT_EQ(Runtime().FileDialogs().size(), 1u);
    const auto& shown = Runtime().FileDialogs()[0];
    EXPECT_TRUE(shown.save);
    EXPECT_EQ(shown.options.title, "Save Setting");
    EXPECT_EQ(shown.options.filter, "Pelorix Pro Setting (*.plx)|*.plx");
    EXPECT_EQ(shown.options.fileName, "Temp.plx");
    EXPECT_TRUE(shown.options.askOverwrite);
    EXPECT_EQ(State().CfgFileName, before);
    EXPECT_FALSE(std::filesystem::exists(data.path() / "Temp.plx"));
}

TEST_F(ProfilesTest, SavedProfileOpensAsTheSameSet) {
    EnterSettings(4, [](int slot, CameraRecord& rec) {
        rec.ServerName = "Cam " + std::to_string(slot);
        // Only slots 2 and 4 are enabled, yet all four are expected to start below: opening a
        // profile starts its cameras whatever Enable says.
        rec.Enable = slot % 2 == 0;
    });
    const auto saved = data.path() / "Temp.plx";
    Runtime().AnswerNextFileDialog(saved);
    ClickSaveAs();
    ASSERT_TRUE(std::filesystem::exists(saved));
    // The mode must be exactly 0600, readable and writable by the owner alone; perms::all also
    // takes in the set-id and sticky bits.
    EXPECT_EQ(std::filesystem::status(saved).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    EXPECT_EQ(State().CfgFileName, saved.string());
    EXPECT_FALSE(App().Context().window.ApplyBusy);
    const GlobalState before = State();

    // Another set in between, then the saved one again.
    Runtime().AnswerNextFileDialog(WriteProfileFile("other.plx", 1));
    ClickOpen();
    ASSERT_EQ(State().CamCount, 1);
    // Opening the other profile has logged calls of its own, a "Start 1" among them. Without
    // clearing, that entry could pass for the start checked below.
    CameraCalls().clear();
    Runtime().AnswerNextFileDialog(saved);
    ClickOpen();
    EXPECT_EQ(State().CamCount, 4);
    for (int slot = 1; slot <= 4; ++slot) {
        EXPECT_EQ(State().Cameras(slot).ServerName, before.Cameras(slot).ServerName);
        EXPECT_EQ(State().Cameras(slot).IPAddress, before.Cameras(slot).IPAddress);
        EXPECT_NE(
            std::find(CameraCalls().begin(), CameraCalls().end(), "Start " + std::to_string(slot)),
            CameraCalls().end())
            << slot;
    }
}

}  // namespace
}  // namespace pv::viewer::test
