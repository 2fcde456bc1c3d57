// Recording start and stop and the three record-mode toggles on the harness
// with fake controls: each toggle from each mode with and without room, the
// rows it logs, the boxes it shows, the member calls per family, the record
// menu's marks, and the record modes restored at the program's start.
#include <gtest/gtest.h>

#include <QMenu>
#include <QTreeWidget>

#include <algorithm>

#include "imagecontrol/control/iimage_members.h"
#include "live_fixture.h"
#include "pv/viewer/core/general_settings.h"
#include "ui_driver.h"
#include "viewer/core/forms/frm_main.h"
#include "viewer/core/forms/record_menu_marks.h"

namespace pv::viewer::test {
namespace {

using dispatch::Variant;
using ui::Milliseconds;

// The image control's MotionDetectMode and MotionBlockCount.
constexpr dispatch::DispId kCamMotionDetectMode = 0xf;
constexpr dispatch::DispId kCamMotionBlockCount = 0x47;

class RecordModesTest : public LiveFixture {
protected:
    // Three cameras of family 1, started; `edit` changes each record first.
    void StartThree(const std::function<void(int, CameraRecord&)>& edit = nullptr) {
        StartQuiet(3, [&](int slot, CameraRecord& rec) {
            rec.Enable = true;
            if (edit) {
                edit(slot, rec);
            }
        });
    }
    RecordingServices& Rec() { return *App().Services().recording; }
    CameraRecord& Camera(int slot) { return State().Cameras(slot); }
    std::vector<std::string> Events(std::initializer_list<int> numbers) {
        std::vector<std::string> texts;
        for (const int n : numbers) {
            texts.push_back(App().Context().texts.EventTexts.at(static_cast<std::size_t>(n - 1)));
        }
        return texts;
    }
    std::string Message(int n) {
        return App().Context().texts.SettingMessages.at(static_cast<std::size_t>(n - 1));
    }
    // The message boxes shown, each as its prompt and style.
    std::vector<std::pair<std::string, int>> Boxes() {
        std::vector<std::pair<std::string, int>> boxes;
        for (const auto& box : Runtime().Boxes()) {
            EXPECT_EQ(box.title, State().AppTitle);
            boxes.emplace_back(box.prompt, box.style);
        }
        return boxes;
    }
    // Which record tool is checked: 0 none, 1 manual, 2 schedule, 3 motion;
    // -1 for more than one.
    int Mark() {
        int mark = 0;
        int checked = 0;
        for (const auto& [mode, id] :
             {std::pair{1, kManualRecordTool}, {2, kScheduleRecordTool}, {3, kMotionRecordTool}}) {
            if (App().Form().tbr().Tools(id).State() != 0) {
                mark = mode;
                ++checked;
            }
        }
        return checked > 1 ? -1 : mark;
    }
    // No storage entry is ticked: every storage check finds no room.
    void NoRoom() { State().StorageList(1).Checked = false; }
    // The calls of the slot's image control that start and stop recordings
    // and arm motion, in order.
    std::vector<std::string> RecordCalls(int slot) {
        std::vector<std::string> lines;
        for (const std::string& line : CamCalls(slot)) {
            if (line.starts_with("StartRecording") || line.starts_with("StopRecording") ||
                line.starts_with("MotionDetectMode=") || line.starts_with("MotionBlockCount=")) {
                lines.push_back(line);
            }
        }
        return lines;
    }
    void Forget() {
        ClearAllCalls();
        Runtime().ClearRecords();
        App().Form().lvLogList(2).clear();
    }
};

// A toggle from one mode: the mode and recording before, whether a storage
// folder has room (and, for the schedule, whether an entry is on), and what
// must follow.
struct ToggleCase {
    const char* what;
    std::int32_t before;
    bool recording;
    bool room;
    std::int32_t after;
    int box;  // [frmSetting] Message<box>; 0 none
    std::vector<int> rows;
    std::vector<std::string> calls;
    bool stillRecording = false;
    bool entriesOn = true;
};

// Runs each case on camera 2 of a fresh state: its mode, recording and
// room set, every record of calls, boxes and rows forgotten; then the
// toggle, and the mode, box, rows, calls and marks it must leave.
class ToggleTable : public RecordModesTest {
protected:
    void Check(const std::vector<ToggleCase>& cases, int icon,
               const std::function<void(const ToggleCase&)>& prepare,
               const std::function<void()>& toggle,
               const std::function<void(const ToggleCase&)>& more = nullptr) {
        for (const ToggleCase& c : cases) {
            SCOPED_TRACE(c.what);
            CamOf(2).SetResult(kCamMotionDetectMode, Variant::I4(0x19));
            Camera(2).RecordMode = c.before;
            Camera(2).IsRecording = c.recording;
            State().StorageList(1).Checked = c.room;
            if (prepare) {
                prepare(c);
            }
            Forget();
            toggle();
            EXPECT_EQ(Camera(2).RecordMode, c.after);
            EXPECT_EQ(Camera(2).IsRecording, c.stillRecording);
            using Shown = std::vector<std::pair<std::string, int>>;
            const Shown expected = c.box == 0 ? Shown{} : Shown{{Message(c.box), icon}};
            EXPECT_EQ(Boxes(), expected);
            std::vector<std::string> rows;
            for (const int n : c.rows) {
                rows.push_back(Events({n})[0]);
            }
            EXPECT_EQ(Rows(2), rows);
            EXPECT_EQ(RecordCalls(2), c.calls);
            EXPECT_EQ(Mark(), c.after);
            EXPECT_FALSE(App().Context().window.MenuBusy);
            // Nothing of another camera changes.
            EXPECT_TRUE(CamCalls(1).empty());
            EXPECT_TRUE(CamCalls(3).empty());
            if (more) {
                more(c);
            }
        }
    }
};

TEST_F(ToggleTable, ManualFromEveryModeWithAndWithoutRoom) {
    StartThree();
    Check(
        {
            {"off", 0, false, true, 1, 0, {12}, {"StartRecording()"}, true},
            {"off, no room", 0, false, false, 0, 25, {2}, {}},
            // Already recording: nothing is started or logged.
            {"off, recording already", 0, true, true, 0, 25, {}, {}, true},
            // StopRecord runs also when nothing records.
            {"manual", 1, false, true, 0, 0, {13}, {"StopRecording()"}},
            {"manual, recording", 1, true, true, 0, 0, {13}, {"StopRecording()"}},
            {"schedule, recording",
             2,
             true,
             true,
             1,
             0,
             {13, 12},
             {"StopRecording()", "StartRecording()"},
             true},
            {"schedule, no room", 2, true, false, 0, 25, {13, 2}, {"StopRecording()"}},
            // Leaving motion mode takes the record bit off (0x19 -> 0x11).
            {"motion, recording",
             3,
             true,
             true,
             1,
             0,
             {13, 12},
             {"MotionDetectMode=17", "StopRecording()", "StartRecording()"},
             true},
            {"motion, no room", 3, false, false, 0, 26, {2}, {"MotionDetectMode=17"}},
        },
        ui::vbOKOnly + ui::vbExclamation, nullptr,
        [this] {
            State().CurrentCamera = 2;
            Rec().ToggleManualRecord(0);
        },
        [this](const ToggleCase& c) {
            if (c.after == 1) {
                EXPECT_EQ(Camera(2).ActiveRecordMode, 1);
            }
        });
}

TEST_F(ToggleTable, ScheduleFromEveryModeWithAndWithoutRoom) {
    StartThree([](int, CameraRecord& rec) { rec.ScheduleCount = 3; });
    Check(
        {
            {"off", 0, false, true, 2, 0, {}, {}},
            {"off, no entry on", 0, false, true, 0, 29, {}, {}, false, false},
            {"off, no room", 0, false, false, 0, 25, {}, {}},
            {"manual, recording", 1, true, true, 2, 0, {13}, {"StopRecording()"}},
            // The reasons of mode 1 are those of mode 0.
            {"manual, no entry on", 1, false, true, 0, 29, {}, {}, false, false},
            {"manual, no room", 1, false, false, 0, 25, {}, {}},
            {"schedule", 2, false, true, 0, 0, {}, {}},
            {"schedule, recording", 2, true, true, 0, 0, {13}, {"StopRecording()"}},
            // From motion mode the storage is not checked.
            {"motion, recording, no room",
             3,
             true,
             false,
             2,
             0,
             {13},
             {"MotionDetectMode=17", "StopRecording()"}},
            {"motion, no entry on",
             3,
             false,
             true,
             0,
             29,
             {},
             {"MotionDetectMode=17"},
             false,
             false},
        },
        0,
        [this](const ToggleCase& c) {
            // Entries 2 and 3 on (or not), entry 2 the one recording.
            for (int entry = 1; entry <= kScheduleEntries; ++entry) {
                Camera(2).Schedules(entry).CHECK = c.entriesOn && (entry == 2 || entry == 3);
            }
            Camera(2).ActiveSchedule = 2;
            App().Form().tmrSchedule.SetEnabled(false);
        },
        [this] { Rec().ToggleScheduleRecord(2); },
        [this](const ToggleCase& c) {
            EXPECT_EQ(App().Form().tmrSchedule.Enabled(), c.after == 2);
            // Switching schedule mode off while an entry records turns that
            // entry off; the others keep their flags.
            const bool entryTwoOff = c.before == 2 && c.recording;
            EXPECT_EQ(Camera(2).Schedules(2).CHECK, c.entriesOn && !entryTwoOff);
            EXPECT_EQ(Camera(2).Schedules(3).CHECK, c.entriesOn);
        });
}

TEST_F(ToggleTable, MotionFromEveryModeWithAndWithoutRoom) {
    StartThree([](int, CameraRecord& rec) {
        rec.Alarm = 1;
        rec.PlayMusic = 1;
        rec.ScheduleCount = 1;
        rec.Schedules(1).CHECK = true;
    });
    // Armed: the record bit 8 with the beep 1 and the alarm sound 0x10.
    const std::vector<std::string> armed{"MotionBlockCount=0", "MotionDetectMode=25"};
    std::vector<std::string> stopThenArm{"StopRecording()"};
    stopThenArm.insert(stopThenArm.end(), armed.begin(), armed.end());
    Check(
        {
            {"off", 0, false, true, 3, 0, {}, armed},
            {"off, no room", 0, false, false, 0, 25, {}, {}},
            {"manual, recording", 1, true, true, 3, 0, {13}, stopThenArm},
            {"schedule, recording", 2, true, true, 3, 0, {13}, stopThenArm},
            {"schedule, no room", 2, false, false, 0, 25, {}, {}},
            {"motion", 3, false, true, 0, 0, {}, {"MotionDetectMode=17"}},
            {"motion, recording",
             3,
             true,
             true,
             0,
             0,
             {13},
             {"MotionDetectMode=17", "StopRecording()"}},
        },
        0, nullptr, [this] { Rec().ToggleMotionRecord(2); },
        [this](const ToggleCase&) {
            // The schedule entries are never touched here.
            EXPECT_TRUE(Camera(2).Schedules(1).CHECK);
        });
}

TEST_F(RecordModesTest, MotionByRegionsArmsOnlyWithRegions) {
    StartThree([](int slot, CameraRecord& rec) {
        rec.DetectMode = 1;
        rec.DetectRegionCount = static_cast<std::int16_t>(slot == 1 ? 2 : 0);
    });
    for (const int slot : {1, 2}) {
        // The image control reads back the block count it was given.
        CamOf(slot).SetResult(kCamMotionBlockCount, Variant::I4(Camera(slot).DetectRegionCount));
        Forget();
        Rec().ToggleMotionRecord(slot);
        EXPECT_EQ(Camera(slot).RecordMode, 3);
        const std::string count = std::to_string(Camera(slot).DetectRegionCount);
        const std::string bits = slot == 1 ? "8" : "0";
        EXPECT_EQ(RecordCalls(slot), (std::vector<std::string>{"MotionBlockCount=" + count,
                                                               "MotionDetectMode=" + bits}));
        EXPECT_EQ(ZelCalls(slot), (std::vector<std::string>{"MotionBlockCount=" + count,
                                                            "MotionDetectMode=" + bits}));
        EXPECT_EQ(Im4Calls(slot), (std::vector<std::string>{"MotionBlockCount=" + count,
                                                            "MotionDetectMode=" + bits}));
    }
}

// Start and stop on the control of each family, with the folder the storage
// check hands over first.
TEST_F(RecordModesTest, StartAndStopOnTheControlOfTheFamily) {
    StartQuiet(4, [](int slot, CameraRecord& rec) {
        rec.Enable = true;
        rec.Protocol = std::array{1, 3, 4, 5}[static_cast<std::size_t>(slot - 1)];
        rec.ServerName = "Cam " + std::to_string(slot);
    });
    const std::string storage = State().StorageList(1).Path;
    for (int slot = 1; slot <= 4; ++slot) {
        SCOPED_TRACE(slot);
        Forget();
        ASSERT_TRUE(Rec().StartRecord(slot, 2));
        const std::string folder =
            "\"" + storage + "/CAM" + std::to_string(slot) + "_Cam " + std::to_string(slot) + "\"";
        EXPECT_TRUE(std::filesystem::is_directory(folder.substr(1, folder.size() - 2)));
        EXPECT_TRUE(Camera(slot).IsRecording);
        EXPECT_EQ(Camera(slot).ActiveRecordMode, 2);
        Rec().StopRecord(slot);
        EXPECT_FALSE(Camera(slot).IsRecording);
        const int family = Camera(slot).Protocol;
        if (family == 3) {
            EXPECT_EQ(ZelCalls(slot),
                      (std::vector<std::string>{"SetFilePath(" + folder + ")", "StartVideoRecord()",
                                                "StopVideoRecord()"}));
            EXPECT_TRUE(CamCalls(slot).empty());
        } else if (family == 5) {
            EXPECT_EQ(Im4Calls(slot),
                      (std::vector<std::string>{"RecordFolder=" + folder, "StartRecording()",
                                                "StopRecording()"}));
            EXPECT_TRUE(CamCalls(slot).empty());
        } else {
            EXPECT_EQ(CamCalls(slot),
                      (std::vector<std::string>{"NormalFilePath=" + folder, "StartRecording()",
                                                "StopRecording()"}));
            EXPECT_TRUE(ZelCalls(slot).empty());
            EXPECT_TRUE(Im4Calls(slot).empty());
        }
        EXPECT_EQ(Rows(slot), Events({12, 13}));
    }
}

TEST_F(RecordModesTest, StartAndStopEdgeCases) {
    StartThree([](int slot, CameraRecord& rec) { rec.Enable = slot != 3; });
    // A reason outside 1..3 starts the recording and keeps the last reason.
    Camera(1).ActiveRecordMode = 2;
    EXPECT_TRUE(Rec().StartRecord(1, 7));
    EXPECT_EQ(Camera(1).ActiveRecordMode, 2);
    // A camera that already records: nothing is started or logged.
    const std::size_t rows = Rows(1).size();
    EXPECT_FALSE(Rec().StartRecord(1, 1));
    EXPECT_EQ(Rows(1).size(), rows);
    // Stopping keeps the motion mode and the last reason.
    Camera(2).RecordMode = 3;
    Camera(2).IsRecording = true;
    Rec().StopRecord(2);
    EXPECT_EQ(Camera(2).RecordMode, 3);
    // A camera that was never started is started first.
    Forget();
    EXPECT_TRUE(Rec().StartRecord(3, 1));
    EXPECT_TRUE(Camera(3).Enable);
    const std::vector<std::string> calls = CamCalls(3);
    const auto run = std::find(calls.begin(), calls.end(), "Run()");
    const auto start = std::find(calls.begin(), calls.end(), "StartRecording()");
    EXPECT_TRUE(run != calls.end() && start != calls.end() && run < start);
    EXPECT_EQ(Rows(3), Events({12}));
    // Each start and stop waits 200 ms.
    const int64_t before = Runtime().TickCount();
    Rec().StopRecord(3);
    EXPECT_EQ(Runtime().TickCount() - before, 200);
}

TEST_F(RecordModesTest, FreeSlotIsNeverRecordedOrToggled) {
    StartThree();
    Forget();
    const int64_t before = Runtime().TickCount();
    EXPECT_FALSE(Rec().StartRecord(5, 1));
    EXPECT_EQ(Runtime().TickCount() - before, 200);
    State().CurrentCamera = 5;
    Rec().ToggleManualRecord(0);
    Rec().ToggleScheduleRecord(5);
    Rec().ToggleMotionRecord(5);
    EXPECT_EQ(Camera(5).RecordMode, 0);
    EXPECT_TRUE(CamCalls(5).empty());
    EXPECT_TRUE(Runtime().Boxes().empty());
}

TEST_F(RecordModesTest, ScheduleOfOneCameraGoesOnWhenAnotherLeavesIt) {
    StartThree([](int, CameraRecord& rec) {
        rec.ScheduleCount = 1;
        rec.Schedules(1).CHECK = true;
    });
    Rec().ToggleScheduleRecord(1);
    Rec().ToggleScheduleRecord(2);
    ASSERT_TRUE(App().Form().tmrSchedule.Enabled());
    Rec().ToggleManualRecord(1);
    EXPECT_EQ(Camera(1).RecordMode, 1);
    EXPECT_EQ(Camera(2).RecordMode, 2);
    EXPECT_TRUE(App().Form().tmrSchedule.Enabled());
}

// The record menu from the skin: the marks by the current camera's mode
// (manual only while it records), and its tools toggle the current camera.
TEST_F(RecordModesTest, RecordMenuMarksAndTools) {
    StartThree();
    struct Case {
        std::int32_t mode;
        bool recording;
        int mark;
    };
    for (const Case& c : {Case{0, false, 0}, Case{1, false, 0}, Case{1, true, 1}, Case{2, false, 2},
                          Case{3, true, 3}}) {
        State().CurrentCamera = 2;
        Camera(2).RecordMode = c.mode;
        Camera(2).IsRecording = c.recording;
        ClickSkin("Record");
        EXPECT_EQ(Mark(), c.mark) << c.mode;
        ASSERT_NE(App().Form().tbr().OpenPopup(), nullptr);
        App().Form().tbr().OpenPopup()->close();
    }
    // A mode outside 0..3 leaves the marks.
    Camera(2).RecordMode = 9;
    ClickSkin("Record");
    EXPECT_EQ(Mark(), 3);
    App().Form().tbr().OpenPopup()->close();

    Camera(2).RecordMode = 0;
    Camera(2).IsRecording = false;
    Forget();
    ClickSkin("Record");
    ASSERT_TRUE(testkit::ui::ChooseTool(App().Form().tbr(), kManualRecordTool));
    EXPECT_EQ(Camera(2).RecordMode, 1);
    EXPECT_TRUE(Camera(2).IsRecording);
    EXPECT_EQ(Mark(), 1);
    // While code sets the marks, a tool click does nothing.
    App().Context().window.MenuBusy = true;
    ClickSkin("Record");
    App().Context().window.MenuBusy = true;
    ASSERT_TRUE(testkit::ui::ChooseTool(App().Form().tbr(), kMotionRecordTool));
    App().Context().window.MenuBusy = false;
    EXPECT_EQ(Camera(2).RecordMode, 1);
}

// Saved record modes come back at the start when the operator asked for it,
// after every camera has started; a camera that is not started gets none.
TEST_F(RecordModesTest, SavedModesAreRestoredAtTheStart) {
    for (const std::int32_t restore : {1, 0}) {
        SCOPED_TRACE(restore);
        GlobalState settings;
        InitDefaults(settings, folder.Path(), data.path(), std::chrono::system_clock::now());
        settings.RestoreRecordStatus = restore;
        ASSERT_TRUE(SaveMainIni(settings));
        WriteCameras(4, [](int slot, CameraRecord& rec) {
            rec.Enable = slot != 4;
            rec.RecordMode = std::array{1, 2, 3, 1}[static_cast<std::size_t>(slot - 1)];
            rec.ScheduleCount = 1;
            rec.Schedules(1).CHECK = true;
        });
        ViewerProgram program(folder.Path(), data.path(), lockFolder.path());
        ASSERT_EQ(program.app->Start(), StartOutcome::Running);
        program.runtime.Advance(Milliseconds(1000));
        const GlobalState& state = program.app->State();
        EXPECT_EQ(state.Cameras(1).RestoreRecordMode, 1);
        EXPECT_EQ(state.Cameras(1).RecordMode, restore == 1 ? 1 : 0);
        EXPECT_EQ(state.Cameras(1).IsRecording, restore == 1);
        EXPECT_EQ(state.Cameras(2).RecordMode, restore == 1 ? 2 : 0);
        EXPECT_EQ(state.Cameras(3).RecordMode, restore == 1 ? 3 : 0);
        EXPECT_EQ(state.Cameras(4).RecordMode, 0);
        EXPECT_FALSE(state.Cameras(4).IsRecording);
        // The recording began after the cameras had been started.
        const std::vector<std::string> calls =
            CallLines(*program.controls.made[0].second, imagecontrol::IImageInterface());
        const auto run = std::find(calls.begin(), calls.end(), "Run()");
        const auto record = std::find(calls.begin(), calls.end(), "StartRecording()");
        EXPECT_NE(run, calls.end());
        EXPECT_EQ(record != calls.end(), restore == 1);
        if (record != calls.end()) {
            EXPECT_LT(run, record);
        }
        program.app.reset();
    }
}

}  // namespace
}  // namespace pv::viewer::test
