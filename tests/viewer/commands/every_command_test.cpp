// Every command of the main window answers: the skin elements Power,
// System, Status and Audio, the pop-up menus' tools (exit, minimise, the
// current camera's start and stop, snapshot, rotation, audio, zoom and the
// output triggers), and the setting mode and status panel switches, each
// as a table of the state before, the click and what it must do.
#include <gtest/gtest.h>

#include <QMenu>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <algorithm>
#include <deque>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "operate_fixture.h"
#include "pv/viewer/core/camera_profile.h"
#include "pv/viewer/core/language_file.h"
#include "pv/viewer/core/view_modes.h"
#include "viewer/mainwindow/layout_tables.h"

namespace pv::viewer::test {
namespace {

using Calls = std::vector<std::string>;

// Settings pages whose change test and apply are scripted, and a journal of
// what was asked of them.
class ScriptedSettings : public SettingsServices {
public:
    void BuildSettingTree() override {}
    void LoadCameraListPage() override { journal.push_back("LoadCameraListPage"); }
    bool PageChanged(const std::string& key) override {
        journal.push_back("PageChanged " + key);
        return changed;
    }
    bool ApplyPage(const std::string& key) override {
        journal.push_back("ApplyPage " + key);
        // An applied page no longer differs from the stored settings.
        changed = changed && !applies;
        return applies;
    }
    void DrawMotionRegions() override {}

    bool changed = false;
    bool applies = true;
    std::vector<std::string> journal;
};

// The recording subsystem with its output trigger journaled: every other
// member goes to the real one.
class TriggerJournal : public RecordingServices {
public:
    explicit TriggerJournal(RecordingServices& real) : real_(real) {}
    void StopMusic(int slot) override { real_.StopMusic(slot); }
    void SaveLog(int position, int rows) override { real_.SaveLog(position, rows); }
    void AddEvent(int slot, const std::string& event) override { real_.AddEvent(slot, event); }
    bool StartRecord(int slot, std::int32_t mode) override { return real_.StartRecord(slot, mode); }
    void StopRecord(int slot) override { real_.StopRecord(slot); }
    void ToggleManualRecord(int slot) override { real_.ToggleManualRecord(slot); }
    void ToggleScheduleRecord(int slot) override { real_.ToggleScheduleRecord(slot); }
    void ToggleMotionRecord(int slot) override { real_.ToggleMotionRecord(slot); }
    bool CheckStorage(int slot) override { return real_.CheckStorage(slot); }
    bool CheckStorage2(int slot) override { return real_.CheckStorage2(slot); }
    void MotionReaction(int slot) override { real_.MotionReaction(slot); }
    void SetOutputTrigger(int slot, int output, bool on) override {
        triggers.push_back(std::to_string(slot) + ":" + std::to_string(output) +
                           (on ? " on" : " off"));
    }
    void ShowPlaybackMenu() override { real_.ShowPlaybackMenu(); }
    bool ApplyMotionSetting() override { return real_.ApplyMotionSetting(); }
    bool ApplyMotionFunction() override { return real_.ApplyMotionFunction(); }
    bool ApplySchedule() override { return real_.ApplySchedule(); }
    bool ApplyRecordSetting() override { return real_.ApplyRecordSetting(); }

    std::vector<std::string> triggers;

private:
    RecordingServices& real_;
};

class EveryCommandTest : public OperateFixture {
public:
    ui::ToolBars& Tbr() { return App().Form().tbr(); }
    // The tables' steps reach what the fixtures offer.
    using OperateFixture::App;
    using OperateFixture::CamCalls;
    using OperateFixture::Camera;
    using OperateFixture::folder;
    using OperateFixture::Runtime;
    using OperateFixture::State;
    using OperateFixture::Window;

    // Four cameras started quietly, slot 2 current; `edit` shapes slot 2.
    void StartFour(const std::function<void(CameraRecord&)>& edit = nullptr) {
        StartQuiet(4, [&](int slot, CameraRecord& rec) {
            rec.Enable = true;
            if (slot == 2 && edit) {
                edit(rec);
            }
        });
        State().CurrentCamera = 2;
        Window().UiState = kUiLive;
        realSettings_ = App().Services().settings;
        realRecording_ = App().Services().recording;
        triggers_ = std::make_unique<TriggerJournal>(*realRecording_);
        App().Services().settings = &settings;
        App().Services().recording = triggers_.get();
        ClearAllCalls();
        Runtime().ClearRecords();
    }
    void TearDown() override {
        if (realSettings_ != nullptr) {
            App().Services().settings = realSettings_;
            App().Services().recording = realRecording_;
        }
        OperateFixture::TearDown();
    }
    // The ID of the pop-up menu shown now; "" for none.
    std::string OpenMenu() {
        QMenu* open = Tbr().OpenPopup();
        if (open == nullptr) {
            return {};
        }
        for (const char* id : {"ID_POWERMENU", "ID_RECORDMENU", "ID_CAMMENU"}) {
            if (Tbr().Tools(id).Menu() == open) {
                return id;
            }
        }
        return "?";
    }
    void CloseMenu() {
        if (QMenu* open = Tbr().OpenPopup()) {
            open->close();
        }
    }
    // Chooses a tool of `menu` as the operator does.
    void Choose(const char* menu, const char* tool) {
        Tbr().ShowPopup(menu);
        ASSERT_TRUE(testkit::ui::ChooseTool(Tbr(), tool)) << tool;
        CloseMenu();
    }
    // Every call on the controls of slot 2, image control first.
    Calls SlotCalls() {
        Calls all = CamCalls(2);
        for (const std::string& call : ZelCalls(2)) {
            all.push_back("Zel." + call);
        }
        for (const std::string& call : Im4Calls(2)) {
            all.push_back("Im4." + call);
        }
        return all;
    }
    // SlotCalls without the reads (the status panel's refresh reads state).
    Calls SentCalls() {
        Calls calls = SlotCalls();
        std::erase_if(calls, [](const std::string& call) { return call.ends_with("?"); });
        return calls;
    }
    std::string PageKey(std::size_t entry) { return App().Context().texts.SettingPageKeys[entry]; }

    ScriptedSettings settings;

    TriggerJournal& Triggers() { return *triggers_; }

private:
    SettingsServices* realSettings_ = nullptr;
    RecordingServices* realRecording_ = nullptr;
    std::unique_ptr<TriggerJournal> triggers_;
};

// The sound commands for slot 2 whose record is shaped by `family`,
// `connected`, `recording` and `audioOn`; the calls each control gets.
struct AudioRow {
    std::string name;
    std::int32_t family;
    bool connected;
    bool recording;
    bool audioOn;
    bool audioOnAfter;
    Calls calls;
};

const std::vector<AudioRow>& AudioRows() {
    static const std::vector<AudioRow> rows = {
        {"Family3On",
         3,
         true,
         false,
         false,
         true,
         {"RemoteHost=\"127.0.0.2\"", "RemotePort=8481", "UlvondAudioON(\"cookie-2\")",
          "Zel.AudioStart()"}},
        {"Family3Off", 3, true, false, true, false, {"Zel.AudioStop()"}},
        {"Family4On", 4, true, false, false, true, {"PlayMode=3", "RunAudio()"}},
        {"Family4Off", 4, true, false, true, false, {"PlayMode=1", "RunAudio()"}},
        {"Family4OnWhileRecording",
         4,
         true,
         true,
         false,
         true,
         {"StopRecording()", "PlayMode=3", "RunAudio()", "StartRecording()"}},
        {"Family5On", 5, true, false, false, true, {"Im4.PlayMode=3", "Im4.ApplyPlayMode()"}},
        {"Family5OffWhileRecording",
         5,
         true,
         true,
         true,
         false,
         {"Im4.StopRecording()", "Im4.PlayMode=1", "Im4.ApplyPlayMode()", "Im4.StartRecording()"}},
    };
    return rows;
}

void PrintTo(const AudioRow& row, std::ostream* os) {
    *os << row.name;
}

class AudioCommandTest : public EveryCommandTest,
                         public ::testing::WithParamInterface<std::tuple<AudioRow, bool>> {};

// "Audio" on the skin and ID_AUDIO in the camera menu send the same steps per
// family; a recording is stopped, rests a second on each side of the change
// and starts again under the hourglass.
TEST_P(AudioCommandTest, SendsTheFamilysSteps) {
    const auto& [row, fromMenu] = GetParam();
    StartFour([&](CameraRecord& rec) { rec.Protocol = row.family; });
    // The session cookie of the camera's web login.
    Camera(2).ClientCookie = "cookie-2";
    Camera(2).Connected = row.connected;
    Camera(2).IsRecording = row.recording;
    Camera(2).AudioOn = row.audioOn;
    const std::int64_t before = Runtime().TickCount();
    if (fromMenu) {
        Tbr().Tools("ID_AUDIO").SetState(row.audioOn ? 1 : 0);
        Choose("ID_CAMMENU", "ID_AUDIO");
    } else {
        Click("Audio");
    }
    EXPECT_EQ(SentCalls(), row.calls);
    EXPECT_EQ(Camera(2).AudioOn, row.audioOnAfter);
    const auto& pointer = Runtime().PointerChanges();
    if (row.recording) {
        ASSERT_EQ(pointer.size(), 2u);
        EXPECT_EQ(pointer[0].shape, ui::PointerShape::Hourglass);
        EXPECT_EQ(pointer[1].shape, ui::PointerShape::Default);
        EXPECT_EQ(pointer[1].tick - pointer[0].tick, 2000);
    } else {
        EXPECT_TRUE(pointer.empty());
        EXPECT_EQ(Runtime().TickCount(), before);
    }
    EXPECT_TRUE(Runtime().Boxes().empty());
}

INSTANTIATE_TEST_SUITE_P(Families, AudioCommandTest,
                         ::testing::Combine(::testing::ValuesIn(AudioRows()), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<AudioRow, bool>>& info) {
                             return std::get<0>(info.param).name +
                                    (std::get<1>(info.param) ? "FromTheMenu" : "FromTheSkin");
                         });

// Where the guards refuse, nothing is sent and the audio state stays: the
// skin wants a connected camera of a family with sound in the live view;
// the menu wants a connected camera and stores the state of any family.
TEST_F(EveryCommandTest, AudioGuards) {
    struct Row {
        std::string name;
        std::int32_t family;
        bool connected;
        std::int16_t uiState;
        bool fromMenu;
        bool audioOnAfter;
    };
    const Row rows[] = {
        {"SkinNotConnected", 4, false, kUiLive, false, false},
        {"SkinFamilyWithoutSound", 1, true, kUiLive, false, false},
        {"SkinLocked", 4, true, kUiLocked, false, false},
        {"SkinScan", 4, true, kUiScan, false, false},
        {"MenuNotConnected", 4, false, kUiLive, true, false},
        {"MenuFamilyWithoutSound", 2, true, kUiLive, true, true},
    };
    StartFour();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Camera(2).Protocol = row.family;
        Camera(2).Connected = row.connected;
        Camera(2).AudioOn = false;
        Window().UiState = row.uiState;
        ClearAllCalls();
        if (row.fromMenu) {
            Tbr().Tools("ID_AUDIO").SetState(0);
            Choose("ID_CAMMENU", "ID_AUDIO");
        } else {
            Click("Audio");
        }
        EXPECT_EQ(Camera(2).AudioOn, row.audioOnAfter);
        EXPECT_TRUE(SentCalls().empty());
    }
}

// "Power" shows the power menu outside the locked state and the setting
// pages; "Status" flips the status panel in the live view only; "System"
// enters and leaves the setting mode unless a search, an apply or a camera
// job runs; "E-Map" and "Server" do nothing.
TEST_F(EveryCommandTest, SkinMenusAndModeSwitchesByGuard) {
    struct Row {
        std::string name;
        std::string element;
        std::int16_t uiState;
        std::function<void(MainWindowVariables&)> flags;
        std::string menu;  // the menu shown after the click
        std::int16_t uiStateAfter;
        std::int16_t panelModeAfter;
    };
    const auto none = [](MainWindowVariables&) {};
    const Row rows[] = {
        {"PowerLive", "Power", kUiLive, none, "ID_POWERMENU", kUiLive, 0},
        {"PowerScan", "Power", kUiScan, none, "ID_POWERMENU", kUiScan, 0},
        {"PowerLocked", "Power", kUiLocked, none, "", kUiLocked, 0},
        {"PowerSetting", "Power", kUiSetting, none, "", kUiSetting, 0},
        {"StatusLive", "Status", kUiLive, none, "", kUiLive, 1},
        {"StatusScan", "Status", kUiScan, none, "", kUiScan, 0},
        {"StatusSetting", "Status", kUiSetting, none, "", kUiSetting, 0},
        {"SystemEnters", "System", kUiLive, none, "", kUiSetting, 0},
        {"SystemLeaves", "System", kUiSetting, none, "", kUiLive, 0},
        {"SystemDuringSearch", "System", kUiLive,
         [](MainWindowVariables& w) { w.m_bSearch = true; }, "", kUiLive, 0},
        {"SystemWhileApplying", "System", kUiSetting,
         [](MainWindowVariables& w) { w.ApplyBusy = true; }, "", kUiSetting, 0},
        {"SystemWhileAddingACamera", "System", kUiLive,
         [](MainWindowVariables& w) { w.CameraJobBusy = true; }, "", kUiLive, 0},
        {"SystemLocked", "System", kUiLocked, none, "", kUiLocked, 0},
        {"SystemScan", "System", kUiScan, none, "", kUiScan, 0},
        {"EMap", "E-Map", kUiLive, none, "", kUiLive, 0},
        {"Server", "Server", kUiLive, none, "", kUiLive, 0},
    };
    StartFour();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Window().UiState = row.uiState;
        Window().StatusPanelMode = 0;
        row.flags(Window());
        Click(row.element);
        EXPECT_EQ(OpenMenu(), row.menu);
        EXPECT_EQ(Window().UiState, row.uiStateAfter);
        EXPECT_EQ(Window().StatusPanelMode, row.panelModeAfter);
        EXPECT_TRUE(Runtime().Boxes().empty());
        CloseMenu();
        Window().m_bSearch = false;
        Window().ApplyBusy = false;
        Window().CameraJobBusy = false;
    }
}

// Status twice returns to the camera list; the panel shows the current
// camera's details in between.
TEST_F(EveryCommandTest, StatusTwiceReturnsToTheCameraList) {
    StartFour();
    Click("Status");
    EXPECT_EQ(Window().StatusPanelMode, 1);
    Click("Status");
    EXPECT_EQ(Window().StatusPanelMode, 0);
    // Outside the live view and the scan the panel is only redrawn.
    Window().UiState = kUiLocked;
    App().Services().mainWindow->ToggleStatusPanel();
    EXPECT_EQ(Window().StatusPanelMode, 0);
    Window().UiState = kUiScan;
    App().Services().mainWindow->ToggleStatusPanel();
    EXPECT_EQ(Window().StatusPanelMode, 1);
}

// A camera menu tool chosen on slot 2: what is set up before, and the
// checks of the record of slot 2 and of the calls its controls get.
struct ToolRow {
    std::string name;
    std::string tool;
    std::function<void(EveryCommandTest&)> before;
    std::function<void(EveryCommandTest&)> check;
};

void PrintTo(const ToolRow& row, std::ostream* os) {
    *os << row.name;
}

const std::vector<ToolRow>& ToolRows() {
    static const std::vector<ToolRow> rows = {
        {"ConnectByConnectCaption", "ID_CONNECT",
         [](EveryCommandTest& t) {
             t.Camera(2).Enable = false;
             t.Tbr().Tools("ID_CONNECT").SetCaption(t.State().PopupToggleTexts[kConnect]);
         },
         [](EveryCommandTest& t) {
             EXPECT_TRUE(t.Camera(2).Enable);
             const Calls calls = t.CamCalls(2);
             EXPECT_NE(std::find(calls.begin(), calls.end(), "Run()"), calls.end());
         }},
        {"DisconnectByAnyOtherCaption", "ID_CONNECT",
         [](EveryCommandTest& t) {
             t.Camera(2).Connected = true;
             t.Camera(2).RecordMode = 3;
             t.Tbr().Tools("ID_CONNECT").SetCaption(t.State().PopupToggleTexts[kDisconnect]);
         },
         [](EveryCommandTest& t) {
             EXPECT_FALSE(t.Camera(2).Enable);
             EXPECT_FALSE(t.Camera(2).Connected);
             EXPECT_EQ(t.Camera(2).RecordMode, 0);
             const Calls calls = t.CamCalls(2);
             EXPECT_NE(std::find(calls.begin(), calls.end(), "Stop()"), calls.end());
         }},
        {"RotateChecked", "ID_ROTATE",
         [](EveryCommandTest& t) { t.Tbr().Tools("ID_ROTATE").SetState(0); },
         [](EveryCommandTest& t) {
             EXPECT_EQ(t.CamCalls(2), Calls{"RotateAngle=180"});
             EXPECT_EQ(t.Camera(2).RotateAngle, 180);
         }},
        {"RotateUncheckedWhateverTheFamily", "ID_ROTATE",
         [](EveryCommandTest& t) {
             t.Camera(2).Protocol = 3;
             t.Camera(2).RotateAngle = 180;
             t.Tbr().Tools("ID_ROTATE").SetState(1);
         },
         [](EveryCommandTest& t) {
             EXPECT_EQ(t.CamCalls(2), Calls{"RotateAngle=0"});
             EXPECT_EQ(t.Camera(2).RotateAngle, 0);
         }},
        {"Snapshot", "ID_SNAPSHOT",
         [](EveryCommandTest& t) { t.Runtime().AnswerNextFileDialog(t.folder.Path() / "a.jpg"); },
         [](EveryCommandTest& t) {
             EXPECT_EQ(t.Runtime().FileDialogs().size(), 1u);
             const Calls calls = t.CamCalls(2);
             EXPECT_NE(std::find(calls.begin(), calls.end(),
                                 "Capture(\"" + (t.folder.Path() / "a.jpg").string() + "\",0)"),
                       calls.end());
         }},
        {"ZoomMode", "ID_ZOOMMODE",
         [](EveryCommandTest& t) {
             t.App().Services().mainWindow->ChangeViewMode(kViewFour, 1, true);
         },
         [](EveryCommandTest& t) {
             EXPECT_EQ(t.State().ViewMode, kViewZoom);
             EXPECT_EQ(t.Window().ModeBeforeZoom, kViewFour);
             EXPECT_EQ(t.Window().ZoomLevel, 0);
             EXPECT_TRUE(t.App().Form().tmrZoom.Enabled());
             EXPECT_EQ(t.App().Form().tabMain().SelectedKey(), "Zoom");
         }},
        {"Trigger1OnByItsOnCaption", "ID_TRIG1",
         [](EveryCommandTest& t) {
             t.Tbr().Tools("ID_TRIG1").SetCaption(t.State().PopupToggleTexts[kTrig1On]);
         },
         [](EveryCommandTest& t) {
             EXPECT_EQ(t.Triggers().triggers, Calls{"2:1 on"});
             const auto& pointer = t.Runtime().PointerChanges();
             ASSERT_EQ(pointer.size(), 2u);
             EXPECT_EQ(pointer[1].tick - pointer[0].tick, 500);
         }},
        {"Trigger1OffByAnyOtherCaption", "ID_TRIG1",
         [](EveryCommandTest& t) {
             t.Tbr().Tools("ID_TRIG1").SetCaption(t.State().PopupToggleTexts[kTrig1Off]);
         },
         [](EveryCommandTest& t) { EXPECT_EQ(t.Triggers().triggers, Calls{"2:1 off"}); }},
        {"Trigger2On", "ID_TRIG2",
         [](EveryCommandTest& t) {
             t.Tbr().Tools("ID_TRIG2").SetCaption(t.State().PopupToggleTexts[kTrig2On]);
         },
         [](EveryCommandTest& t) { EXPECT_EQ(t.Triggers().triggers, Calls{"2:2 on"}); }},
        {"Trigger2Off", "ID_TRIG2",
         [](EveryCommandTest& t) { t.Tbr().Tools("ID_TRIG2").SetCaption("anything"); },
         [](EveryCommandTest& t) { EXPECT_EQ(t.Triggers().triggers, Calls{"2:2 off"}); }},
    };
    return rows;
}

class CameraMenuToolTest : public EveryCommandTest,
                           public ::testing::WithParamInterface<ToolRow> {};

// The camera menu's tools, chosen as the operator chooses them.
TEST_P(CameraMenuToolTest, DoesWhatItsRowSays) {
    const ToolRow& row = GetParam();
    StartFour();
    row.before(*this);
    ClearAllCalls();
    Runtime().ClearRecords();
    Choose("ID_CAMMENU", row.tool.c_str());
    row.check(*this);
    EXPECT_TRUE(Runtime().Boxes().empty());
}

INSTANTIATE_TEST_SUITE_P(Tools, CameraMenuToolTest, ::testing::ValuesIn(ToolRows()),
                         [](const ::testing::TestParamInfo<ToolRow>& info) {
                             return info.param.name;
                         });

// The tools that need a camera do nothing for an empty slot, and no tool
// does anything while code sets check marks.
TEST_F(EveryCommandTest, ToolGuardsRefuse) {
    const char* cameraTools[] = {"ID_CONNECT", "ID_SNAPSHOT", "ID_ROTATE", "ID_AUDIO",
                                 "ID_MANUAL_RECORD"};
    StartFour();
    State().CurrentCamera = 6;
    for (const char* tool : cameraTools) {
        SCOPED_TRACE(tool);
        Choose("ID_CAMMENU", tool);
        EXPECT_FALSE(Camera(6).Enable);
        EXPECT_EQ(Camera(6).RecordMode, 0);
        EXPECT_TRUE(CamCalls(6).empty());
        EXPECT_TRUE(Runtime().FileDialogs().empty());
    }
    State().CurrentCamera = 2;
    Window().MenuBusy = true;
    for (const char* tool : {"ID_CONNECT", "ID_ZOOMMODE", "ID_TRIG1", "ID_ROTATE"}) {
        SCOPED_TRACE(tool);
        Tbr().Tools("ID_CONNECT").SetCaption(State().PopupToggleTexts[kDisconnect]);
        Choose("ID_CAMMENU", tool);
    }
    Choose("ID_POWERMENU", "ID_EXIT");
    Window().MenuBusy = false;
    EXPECT_TRUE(Camera(2).Enable);
    EXPECT_NE(State().ViewMode, kViewZoom);
    EXPECT_TRUE(Triggers().triggers.empty());
    EXPECT_TRUE(CamCalls(2).empty());
    EXPECT_FALSE(App().Services().mainWindow->MainWindowClosed());
}

TEST_F(EveryCommandTest, MinimizeMinimisesTheMainWindow) {
    StartFour();
    App().Form().show();
    Choose("ID_POWERMENU", "ID_MINIMIZE");
    EXPECT_TRUE(App().Form().windowState() & Qt::WindowMinimized);
    EXPECT_FALSE(App().Services().mainWindow->MainWindowClosed());
}

// Exit chosen in a state: the window's state, the page's flags, how the
// page takes an apply, the answers given and what the pages are asked.
struct ExitRow {
    std::string name;
    std::int16_t uiState;
    bool regionsChanged;
    bool pageChanged;
    bool applies;
    std::deque<ui::MsgBoxResult> answers;
    std::vector<std::string> settingsCalls;  // %k: the page key
};

void PrintTo(const ExitRow& row, std::ostream* os) {
    *os << row.name;
}

const std::vector<ExitRow>& ExitRows() {
    static const std::vector<ExitRow> rows = {
        {"LiveView", kUiLive, true, true, true, {}, {}},
        {"UnchangedPage", kUiSetting, false, false, true, {}, {"PageChanged %k"}},
        {"EditedRegionYes",
         kUiSetting,
         true,
         false,
         true,
         {ui::vbYes},
         {"ApplyPage %k", "PageChanged %k"}},
        {"EditedRegionNo", kUiSetting, true, false, true, {ui::vbNo}, {"PageChanged %k"}},
        {"ChangedPageYes",
         kUiSetting,
         false,
         true,
         true,
         {ui::vbYes},
         {"PageChanged %k", "ApplyPage %k"}},
        {"ChangedPageRefusedStillEnds",
         kUiSetting,
         false,
         true,
         false,
         {ui::vbYes},
         {"PageChanged %k", "ApplyPage %k"}},
        {"BothNo", kUiSetting, true, true, true, {ui::vbNo, ui::vbNo}, {"PageChanged %k"}},
    };
    return rows;
}

class ExitCommandTest : public EveryCommandTest, public ::testing::WithParamInterface<ExitRow> {};

// Exit ends the program, with the profile saved and camera events ignored;
// from the setting pages it first offers a changed page for applying, as
// leaving the setting mode does, and ends whatever the answer.
TEST_P(ExitCommandTest, OffersAChangedPageAndEndsTheProgram) {
    const ExitRow& row = GetParam();
    StartFour();
    Window().UiState = row.uiState;
    Window().CurrentPageKey = "page-key";
    Window().RegionsChanged = row.regionsChanged;
    settings.changed = row.pageChanged;
    settings.applies = row.applies;
    for (const ui::MsgBoxResult answer : row.answers) {
        Runtime().AnswerNextBox(answer);
    }
    Camera(2).RotateAngle = 180;  // a change the saved profile must hold
    Choose("ID_POWERMENU", "ID_EXIT");
    ASSERT_EQ(Runtime().Boxes().size(), row.answers.size());
    for (const auto& box : Runtime().Boxes()) {
        EXPECT_EQ(box.prompt, App().Context().texts.SettingMessages[1]);
        EXPECT_EQ(box.style, ui::vbYesNo);
    }
    std::vector<std::string> expected;
    for (std::string call : row.settingsCalls) {
        call.replace(call.find("%k"), 2, "page-key");
        expected.push_back(call);
    }
    EXPECT_EQ(settings.journal, expected);
    EXPECT_FALSE(Window().RegionsChanged && row.uiState == kUiSetting);
    EXPECT_TRUE(Window().IgnoreCameraEvents);
    EXPECT_TRUE(App().Services().mainWindow->MainWindowClosed());
    GlobalState saved;
    InitDefaults(saved, folder.Path(), data.path(), std::chrono::system_clock::now());
    ASSERT_TRUE(LoadCameraConfig(saved, State().CfgFileName));
    EXPECT_EQ(saved.Cameras(2).RotateAngle, 180);
}

INSTANTIATE_TEST_SUITE_P(States, ExitCommandTest, ::testing::ValuesIn(ExitRows()),
                         [](const ::testing::TestParamInfo<ExitRow>& info) {
                             return info.param.name;
                         });

// Entering the setting mode always starts on the first page with the
// nodes of the first page and the recording branch expanded, whichever page
// was shown last, and clears the flags of the last visit.
TEST_F(EveryCommandTest, EnteringTheSettingModeStartsOnTheFirstPage) {
    StartFour();
    // The settings window's own nodes where its tree has them; a page the
    // tree does not offer gets a node here, which must stay closed.
    QTreeWidget& tree = App().Form().treSetting();
    auto* root = new QTreeWidgetItem(&tree);
    root->setData(0, Qt::UserRole, "root");
    std::vector<QTreeWidgetItem*> nodes(15, nullptr);
    for (QTreeWidgetItemIterator it(&tree); *it != nullptr; ++it) {
        for (std::size_t entry = 1; entry <= 14; ++entry) {
            if ((*it)->data(0, Qt::UserRole).toString().toStdString() == PageKey(entry)) {
                nodes[entry] = *it;
            }
        }
    }
    for (std::size_t entry = 1; entry <= 14; ++entry) {
        if (nodes[entry] == nullptr) {
            nodes[entry] = new QTreeWidgetItem(root);
            nodes[entry]->setData(0, Qt::UserRole, QString::fromStdString(PageKey(entry)));
        }
        if (nodes[entry]->childCount() == 0) {
            new QTreeWidgetItem(nodes[entry]);  // a child, so that expanding shows
        }
        nodes[entry]->setExpanded(false);
    }
    Window().CurrentPageKey = PageKey(5);
    Window().RegionsChanged = true;
    Window().CamerasChanged = true;
    Window().EditorPictureWanted(3) = true;
    Click("System");
    EXPECT_EQ(Window().UiState, kUiSetting);
    EXPECT_EQ(settings.journal, std::vector<std::string>{"LoadCameraListPage"});
    EXPECT_EQ(App().Form().tabMain().SelectedKey(), "Setting");
    EXPECT_EQ(App().Form().tab().SelectedKey(), PageKey(1));
    EXPECT_EQ(Window().CurrentPageKey, PageKey(1));
    ASSERT_NE(tree.currentItem(), nullptr);
    EXPECT_EQ(tree.currentItem()->data(0, Qt::UserRole).toString().toStdString(), PageKey(1));
    for (std::size_t entry = 1; entry <= 14; ++entry) {
        EXPECT_EQ(nodes[entry]->isExpanded(), entry == 1 || entry == 8) << entry;
    }
    EXPECT_FALSE(Window().RegionsChanged);
    EXPECT_FALSE(Window().CamerasChanged);
    EXPECT_FALSE(Window().EditorPictureWanted(3));
    // The skin shows the setting pages' looks: "System" pressed.
    EXPECT_EQ(LookShown(kSkinSystem), kLookPressed);
    EXPECT_EQ(LookShown(kSkinPower), kLookDisabled);
}

// The setting mode left with the page's flags, how the page takes an
// apply and the answers given; what the pages are asked and where the
// window ends up.
struct LeaveRow {
    std::string name;
    bool regionsChanged;
    bool pageChanged;
    bool applies;
    bool camerasChanged;
    std::int32_t viewMode;
    std::deque<ui::MsgBoxResult> answers;
    std::vector<std::string> settingsCalls;
    std::int16_t uiStateAfter;
    std::string tabAfter;
    std::int16_t pageStartAfter;
};

void PrintTo(const LeaveRow& row, std::ostream* os) {
    *os << row.name;
}

const std::vector<LeaveRow>& LeaveRows() {
    static const std::vector<LeaveRow> rows = {
        {"Unchanged",
         false,
         false,
         true,
         false,
         kViewFour,
         {},
         {"PageChanged k"},
         kUiLive,
         "View",
         5},
        {"EditedRegionNo",
         true,
         false,
         true,
         false,
         kViewFour,
         {ui::vbNo},
         {"PageChanged k"},
         kUiLive,
         "View",
         5},
        {"EditedRegionYes",
         true,
         false,
         true,
         false,
         kViewFour,
         {ui::vbYes},
         {"ApplyPage k", "PageChanged k"},
         kUiLive,
         "View",
         5},
        {"EditedAndStillChangedAsksTwice",
         true,
         true,
         false,
         false,
         kViewFour,
         {ui::vbYes, ui::vbNo},
         {"ApplyPage k", "PageChanged k"},
         kUiLive,
         "View",
         5},
        {"ChangedPageYesApplied",
         false,
         true,
         true,
         false,
         kViewFour,
         {ui::vbYes},
         {"PageChanged k", "ApplyPage k"},
         kUiLive,
         "View",
         5},
        {"ChangedPageRefusedStays",
         false,
         true,
         false,
         false,
         kViewFour,
         {ui::vbYes},
         {"PageChanged k", "ApplyPage k"},
         kUiSetting,
         "Setting",
         5},
        {"ChangedPageNo",
         false,
         true,
         true,
         false,
         kViewFour,
         {ui::vbNo},
         {"PageChanged k"},
         kUiLive,
         "View",
         5},
        {"CamerasChangedRelayout",
         false,
         false,
         true,
         true,
         kViewFour,
         {},
         {"PageChanged k"},
         kUiLive,
         "View",
         1},
        {"BackToTheZoomView",
         false,
         false,
         true,
         false,
         kViewZoom,
         {},
         {"PageChanged k"},
         kUiLive,
         "Zoom",
         5},
    };
    return rows;
}

class LeaveSettingModeTest : public EveryCommandTest,
                             public ::testing::WithParamInterface<LeaveRow> {};

// Leaving the setting mode: one question for an edited region, one more
// while the page differs from the stored settings; a refused apply keeps the
// mode; cameras added meanwhile lay the view out again from position 1; the
// zoom view comes back when it was on.
TEST_P(LeaveSettingModeTest, AsksAppliesAndRelaysByItsRow) {
    const LeaveRow& row = GetParam();
    StartFour();
    App().Services().mainWindow->ChangeViewMode(kViewFour, 5, true);
    State().ViewMode = row.viewMode;
    Click("System");
    ASSERT_EQ(Window().UiState, kUiSetting);
    Window().CurrentPageKey = "k";
    Window().RegionsChanged = row.regionsChanged;
    Window().CamerasChanged = row.camerasChanged;
    Window().EditorPictureWanted(1) = true;
    settings.changed = row.pageChanged;
    settings.applies = row.applies;
    settings.journal.clear();
    for (const ui::MsgBoxResult answer : row.answers) {
        Runtime().AnswerNextBox(answer);
    }
    Click("System");
    EXPECT_EQ(Runtime().Boxes().size(), row.answers.size());
    EXPECT_EQ(settings.journal, row.settingsCalls);
    EXPECT_EQ(Window().UiState, row.uiStateAfter);
    EXPECT_EQ(App().Form().tabMain().SelectedKey(), row.tabAfter);
    EXPECT_EQ(State().PageStart, row.pageStartAfter);
    EXPECT_FALSE(Window().RegionsChanged);
    EXPECT_EQ(Window().EditorPictureWanted(1), row.uiStateAfter == kUiSetting);
    EXPECT_TRUE(Runtime().ScriptProblems().empty());
}

INSTANTIATE_TEST_SUITE_P(Pages, LeaveSettingModeTest, ::testing::ValuesIn(LeaveRows()),
                         [](const ::testing::TestParamInfo<LeaveRow>& info) {
                             return info.param.name;
                         });

// The tools whose captions choose their command start on the language
// file's texts of the action they offer first, so that a camera whose
// output states cannot be read switches its output on, not off.
TEST_F(EveryCommandTest, ToggledToolsStartOnTheLanguagesTexts) {
    StartFour();
    const auto& toggles = State().PopupToggleTexts;
    EXPECT_EQ(toggles[kTrig1On], "Output 1 On");
    EXPECT_EQ(Tbr().Tools("ID_CONNECT").Caption(), toggles[kConnect]);
    EXPECT_EQ(Tbr().Tools("ID_TRIG1").Caption(), toggles[kTrig1On]);
    EXPECT_EQ(Tbr().Tools("ID_TRIG2").Caption(), toggles[kTrig2On]);
    Choose("ID_CAMMENU", "ID_TRIG1");
    EXPECT_EQ(Triggers().triggers, Calls{"2:1 on"});
}

// In every layout each shown panel's border skin covers the panel: its four
// borders lie on the panel's own edges, whatever the panel's size, and in
// the multi-panel layouts the lit border frames the current camera's panel.
TEST_F(EveryCommandTest, PanelBordersFollowThePanelInEveryLayout) {
    StartQuiet(16, nullptr);
    App().Form().show();
    const std::int32_t modes[] = {kViewSingle, kViewFour, kViewSix,      kViewEight,
                                  kViewNine,   kViewTen,  kViewThirteen, kViewSixteen};
    for (const std::int32_t mode : modes) {
        SCOPED_TRACE("mode " + std::to_string(mode));
        App().Services().mainWindow->ChangeViewMode(mode, 1, true);
        std::vector<int> shown;
        if (mode == kViewSingle) {
            shown = {State().CurrentCamera};
        } else {
            for (std::size_t k = 0; k < MultiPanelLayout(mode)->places.size(); ++k) {
                shown.push_back(static_cast<int>(k) + 1);
            }
        }
        for (const int panel : shown) {
            SCOPED_TRACE("panel " + std::to_string(panel));
            const QSize size = App().Form().PicCam(panel).widget()->size();
            ui::SkinForm& border = App().Form().sknCam(panel);
            EXPECT_EQ(border.geometry(), QRect(QPoint(0, 0), size));
            ui::SkinElement& root = border.RootElement();
            const int w = size.width();
            const int h = size.height();
            EXPECT_EQ(root.ElementByName("Top").AbsoluteRect(), QRect(0, 0, w, 3));
            EXPECT_EQ(root.ElementByName("Bottom").AbsoluteRect(), QRect(0, h - 3, w, 3));
            EXPECT_EQ(root.ElementByName("Left").AbsoluteRect(), QRect(0, 0, 3, h));
            EXPECT_EQ(root.ElementByName("Right").AbsoluteRect(), QRect(w - 3, 0, 3, h));
            if (mode != kViewSingle) {
                const bool lit = root.ElementByName("Top").CurrentLook().bgColor.value_or(0) != 0;
                EXPECT_EQ(lit, panel == State().CurrentCamera);
            }
        }
    }
}

}  // namespace
}  // namespace pv::viewer::test
