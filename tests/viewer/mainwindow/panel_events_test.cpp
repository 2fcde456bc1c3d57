// Choosing a camera by its panel or its camera list row, on the harness: the
// releases of the mouse buttons on the panels by the window's state, the
// camera menu by family and state (trigger states read from the fake
// controls), the double click that shows one camera alone, and the list
// selection in the layouts, the scan and the zoom view.
#include <gtest/gtest.h>

#include <QMenu>

#include <functional>
#include <string>
#include <vector>

#include "live_fixture.h"
#include "pv/viewer/core/view_modes.h"
#include "ui_driver.h"
#include "viewer/core/forms/frm_main.h"
#include "viewer/mainwindow/layout_tables.h"

namespace pv::viewer::test {
namespace {

using dispatch::Variant;

constexpr dispatch::DispId kRotateAngleId = 0xd;
constexpr dispatch::DispId kTriggersId = 0x59;
constexpr dispatch::DispId kCgiConfigId = 0xa0;
constexpr dispatch::DispId kParameterValueId = 0xa6;
constexpr dispatch::DispId kPreviewWidthId = 0x9;
constexpr dispatch::DispId kOutputStatesId = 84;

constexpr const char* kCameraMenuTools[] = {"ID_CONNECT", "ID_SNAPSHOT",  "ID_ROTATE",
                                            "ID_AUDIO",   "ID_ZOOMMODE",  "ID_TRIG1",
                                            "ID_TRIG2",   "ID_RECORDMENU"};
constexpr const char* kRecordTools[] = {"ID_MANUAL_RECORD", "ID_SCHEDULE_RECORD",
                                        "ID_MOTION_RECORD"};

class PanelEventsTest : public LiveFixture {
protected:
    QWidget& Panel(int index) { return *App().Form().PicCam(index).widget(); }
    void Click(int index, int button) {
        testkit::ui::ClickWidget(Panel(index), {5, 5}, button, &Runtime());
    }
    void Show(std::int32_t mode, int position) {
        App().Services().mainWindow->ChangeViewMode(mode, static_cast<std::int16_t>(position),
                                                    true);
    }
    MainWindowVariables& Window() { return App().Context().window; }
    ui::ToolBars& Menus() { return App().Form().tbr(); }
    bool MenuOpen() { return Menus().OpenPopup() != nullptr; }
    void CloseMenu() {
        if (QMenu* menu = Menus().OpenPopup()) {
            menu->close();
        }
    }
    // One line per tool: "ID_TRIG1 on 'Output 1 Off'", "ID_ROTATE off", with
    // " checked" for a check tool that is checked.
    std::string MenuState() {
        std::string text;
        for (const char* id : kCameraMenuTools) {
            const ui::Tool& tool = Menus().Tools(id);
            text += std::string(id) + (tool.Enabled() ? " on" : " off");
            if (tool.Kind() == ui::ToolKind::Check && tool.State() != 0) {
                text += " checked";
            }
            if (std::string_view(id) == "ID_CONNECT" ||
                std::string_view(id).starts_with("ID_TRIG")) {
                text += " '" + tool.Caption() + "'";
            }
            text += "\n";
        }
        return text;
    }
    std::string RecordChecks() {
        std::string checks;
        for (const char* id : kRecordTools) {
            checks += Menus().Tools(id).State() != 0 ? "1" : "0";
        }
        return checks;
    }
    void ConnectWithTriggers(int count) {
        for (int slot = 1; slot <= count; ++slot) {
            State().Cameras(slot).Connected = true;
            State().Cameras(slot).SupplyTrig = true;
        }
    }
    // The calls that ask a camera for its output states, in order.
    static std::vector<std::string> TriggerCalls(const std::vector<std::string>& calls) {
        std::vector<std::string> asked;
        for (const std::string& call : calls) {
            for (const char* member :
                 {"CGIAPNAME", "GetCGIConfig", "GetParameterValue", "GetOutputTriggerValue",
                  "FormPath", "ReadForm", "SendForm", "OutputStates"}) {
                if (call.starts_with(member)) {
                    asked.push_back(call);
                }
            }
        }
        return asked;
    }
    // Captions and checks that a case must either set or leave.
    void MarkMenu() {
        Menus().Tools("ID_TRIG1").SetCaption("Trig1 before");
        Menus().Tools("ID_TRIG2").SetCaption("Trig2 before");
        for (const char* id : kRecordTools) {
            Menus().Tools(id).SetState(1);
        }
    }
};

// A release on a panel makes its camera current only for an assigned slot
// in the live view, and only for the left and right buttons; it always
// remembers the button, except while loading and on the spare panels.
TEST_F(PanelEventsTest, AReleaseOnAPanelSelectsItsCameraInTheLiveViewOnly) {
    struct Case {
        std::string name;
        std::int16_t uiState;
        int index;
        int button;
        int current;     // CurrentCamera afterwards (2 before)
        int lastButton;  // LastMouseButton afterwards (9 before)
        bool menu;
    };
    const Case cases[] = {
        {"left on camera 3", kUiLive, 3, ui::kLeftButton, 3, ui::kLeftButton, false},
        {"right on camera 4", kUiLive, 4, ui::kRightButton, 4, ui::kRightButton, true},
        {"middle on camera 3", kUiLive, 3, ui::kMiddleButton, 2, ui::kMiddleButton, false},
        {"left on a free slot", kUiLive, 6, ui::kLeftButton, 2, ui::kLeftButton, false},
        {"left on a spare panel", kUiLive, 20, ui::kLeftButton, 2, 9, false},
        {"while loading", kUiLoading, 3, ui::kLeftButton, 2, 9, false},
        {"while locked", kUiLocked, 3, ui::kRightButton, 2, ui::kRightButton, false},
        {"in the setting pages", kUiSetting, 3, ui::kLeftButton, 2, ui::kLeftButton, false},
    };
    StartQuiet(5, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Show(kViewEight, 2);
        Window().LastMouseButton = 9;
        Window().UiState = c.uiState;
        Click(c.index, c.button);
        EXPECT_EQ(State().CurrentCamera, c.current);
        EXPECT_EQ(Window().LastMouseButton, c.lastButton);
        EXPECT_EQ(App().Form().pvlbPanel().SelectedRow(), c.current - 1);
        EXPECT_EQ(MenuOpen(), c.menu);
        EXPECT_FALSE(Window().MenuBusy);
        CloseMenu();
        Window().UiState = kUiLive;
    }
    EXPECT_TRUE(Runtime().Boxes().empty());
}

struct MenuCase {
    std::string name;
    std::function<void(CameraRecord&)> camera;
    // What the fake controls of the slot answer.
    std::function<void(PanelEventsTest&, int slot)> answers;
    std::string menu;
    std::string recordChecks;  // manual, schedule, motion ("111" before)
};

void PrintTo(const MenuCase& c, std::ostream* os) {
    *os << c.name;
}

class CameraMenuTest : public PanelEventsTest, public ::testing::WithParamInterface<MenuCase> {
public:
    testkit::ui::FakeControl& Cam(int slot) { return CamOf(slot); }
    testkit::ui::FakeControl& Im4(int slot) { return Im4Of(slot); }
};

// A right release on a camera's panel opens the camera menu with its entries
// set by the camera's family and state; the output triggers' captions come
// from the camera (kept when it cannot say).
TEST_P(CameraMenuTest, ShowsEntriesByFamilyAndState) {
    const MenuCase& c = GetParam();
    StartQuiet(3, [&](int slot, CameraRecord& rec) {
        if (slot == 2) {
            c.camera(rec);
        }
    });
    // Connected and the trigger support are the run's own state.
    CameraRecord& camera = State().Cameras(2);
    camera.Connected = true;
    camera.SupplyTrig = true;
    c.camera(camera);
    if (c.answers) {
        c.answers(*this, 2);
    }
    MarkMenu();
    Click(2, ui::kRightButton);
    EXPECT_TRUE(MenuOpen());
    EXPECT_EQ(MenuState(), c.menu);
    EXPECT_EQ(RecordChecks(), c.recordChecks);
    EXPECT_FALSE(Window().MenuBusy);
    EXPECT_TRUE(Runtime().Boxes().empty());
    CloseMenu();
}

const std::string kNotConnected =
    "ID_CONNECT on 'Connect'\nID_SNAPSHOT off\nID_ROTATE off\nID_AUDIO off\nID_ZOOMMODE off\n"
    "ID_TRIG1 off 'Trig1 before'\nID_TRIG2 off 'Trig2 before'\nID_RECORDMENU off\n";

std::string Connected(const std::string& rotate, const std::string& audio, const std::string& trig1,
                      const std::string& trig2) {
    return "ID_CONNECT on 'Disconnect'\nID_SNAPSHOT on\nID_ROTATE " + rotate + "\nID_AUDIO " +
           audio + "\nID_ZOOMMODE on\nID_TRIG1 " + trig1 + "\nID_TRIG2 " + trig2 +
           "\nID_RECORDMENU on\n";
}

void Triggers(PanelEventsTest& t, int slot, std::int32_t result, std::int32_t first,
              std::int32_t second);

// A connected family-1 camera without output triggers.
const std::string kNoTriggers = Connected("on", "off", "off 'Trig1 before'", "off 'Trig2 before'");

std::function<void(CameraRecord&)> RecordModeOf(std::int32_t mode, bool recording) {
    return [mode, recording](CameraRecord& r) {
        r.SupplyTrig = false;
        r.RecordMode = mode;
        r.IsRecording = recording;
    };
}

INSTANTIATE_TEST_SUITE_P(
    Families, CameraMenuTest,
    ::testing::Values(
        MenuCase{"NotConnected",
                 [](CameraRecord& r) {
                     r.Connected = false;
                     r.RecordMode = 2;
                 },
                 nullptr, kNotConnected, "111"},
        MenuCase{"Family1TriggersReadAndRotated", [](CameraRecord& r) { r.Protocol = 1; },
                 [](PanelEventsTest& t, int slot) {
                     static_cast<CameraMenuTest&>(t).Cam(slot).SetResult(kRotateAngleId,
                                                                         Variant::I4(180));
                     Triggers(t, slot, -1, 1, 0);
                 },
                 Connected("on checked", "off", "on 'Output 1 Off'", "on 'Output 2 On'"), "000"},
        MenuCase{"Family0SecondTriggerOn", [](CameraRecord& r) { r.Protocol = 0; },
                 [](PanelEventsTest& t, int slot) { Triggers(t, slot, -1, 0, 3); },
                 Connected("on", "off", "on 'Output 1 On'", "on 'Output 2 Off'"), "000"},
        MenuCase{"Family2TriggersNotRead", [](CameraRecord& r) { r.Protocol = 2; },
                 [](PanelEventsTest& t, int slot) { Triggers(t, slot, 0, 1, 1); },
                 Connected("on", "off", "on 'Trig1 before'", "on 'Trig2 before'"), "000"},
        MenuCase{"Family50WithoutTriggers",
                 [](CameraRecord& r) {
                     r.Protocol = 50;
                     r.SupplyTrig = false;
                 },
                 [](PanelEventsTest& t, int slot) { Triggers(t, slot, -1, 1, 1); },
                 Connected("on", "off", "off 'Trig1 before'", "off 'Trig2 before'"), "000"},
        MenuCase{"Family3WithAudio",
                 [](CameraRecord& r) {
                     r.Protocol = 3;
                     r.AudioOn = true;
                 },
                 nullptr,
                 Connected("off", "on checked", "off 'Trig1 before'", "off 'Trig2 before'"), "000"},
        MenuCase{"Family4ActivatedOne", [](CameraRecord& r) { r.Protocol = 4; },
                 [](PanelEventsTest& t, int slot) {
                     auto& cam = static_cast<CameraMenuTest&>(t).Cam(slot);
                     cam.SetResult(kCgiConfigId, Variant::I4(-1));
                     cam.SetResult(kParameterValueId, Variant::BStr("1"));
                 },
                 Connected("on", "on", "on 'Output 1 Off'", "off 'Trig2 before'"), "000"},
        MenuCase{"Family4ActivatedZero",
                 [](CameraRecord& r) {
                     r.Protocol = 4;
                     r.AudioOn = true;
                 },
                 [](PanelEventsTest& t, int slot) {
                     auto& cam = static_cast<CameraMenuTest&>(t).Cam(slot);
                     cam.SetResult(kCgiConfigId, Variant::I4(-1));
                     cam.SetResult(kParameterValueId, Variant::BStr(" 0 "));
                 },
                 Connected("on", "on checked", "on 'Output 1 On'", "off 'Trig2 before'"), "000"},
        MenuCase{"Family4PageNotRead", [](CameraRecord& r) { r.Protocol = 4; },
                 [](PanelEventsTest& t, int slot) {
                     auto& cam = static_cast<CameraMenuTest&>(t).Cam(slot);
                     cam.SetResult(kCgiConfigId, Variant::I4(0));
                     cam.SetResult(kParameterValueId, Variant::BStr("not read"));
                 },
                 Connected("on", "on", "on 'Trig1 before'", "off 'Trig2 before'"), "000"},
        MenuCase{"Family5OutputBits", [](CameraRecord& r) { r.Protocol = 5; },
                 [](PanelEventsTest& t, int slot) {
                     static_cast<CameraMenuTest&>(t).Im4(slot).SetResult(kOutputStatesId,
                                                                         Variant::I4(2));
                 },
                 Connected("off", "on", "on 'Output 1 On'", "on 'Output 2 Off'"), "000"},
        MenuCase{"Family5BothOutputsOn", [](CameraRecord& r) { r.Protocol = 5; },
                 [](PanelEventsTest& t, int slot) {
                     static_cast<CameraMenuTest&>(t).Im4(slot).SetResult(kOutputStatesId,
                                                                         Variant::I4(6));
                 },
                 Connected("off", "on", "on 'Output 1 On'", "on 'Output 2 On'"), "000"},
        // The record submenu's checks by the record mode.
        MenuCase{"ManualRecordNotRecording", RecordModeOf(1, false), nullptr, kNoTriggers, "000"},
        MenuCase{"ManualRecordRecording", RecordModeOf(1, true), nullptr, kNoTriggers, "100"},
        MenuCase{"ScheduleRecord", RecordModeOf(2, false), nullptr, kNoTriggers, "010"},
        MenuCase{"MotionRecord", RecordModeOf(3, false), nullptr, kNoTriggers, "001"},
        MenuCase{"UnknownRecordModeLeavesTheChecks", RecordModeOf(7, false), nullptr, kNoTriggers,
                 "111"}),
    [](const ::testing::TestParamInfo<MenuCase>& info) { return info.param.name; });

void Triggers(PanelEventsTest& t, int slot, std::int32_t result, std::int32_t first,
              std::int32_t second) {
    auto& cam = static_cast<CameraMenuTest&>(t).Cam(slot);
    cam.SetResult(kTriggersId, Variant::I4(result));
    cam.SetOutValues(kTriggersId, {Variant::I4(first), Variant::I4(second)});
}

// How each family's trigger state is asked for: the family-4 page through
// the current camera's image control, the family-5 form pages through its
// own control with the hourglass shown for a second, the others' output
// states through the image control.
TEST_F(PanelEventsTest, TheTriggerStateIsAskedOfTheCameraByFamily) {
    StartQuiet(3, [](int slot, CameraRecord& rec) {
        rec.Protocol = slot == 1 ? 4 : slot == 2 ? 5 : 1;
    });
    ConnectWithTriggers(3);
    Click(1, ui::kRightButton);
    EXPECT_EQ(TriggerCalls(CamCalls(1)),
              (std::vector<std::string>{"CGIAPNAME=\"/goform/trigger_cfg\"", "GetCGIConfig(1)"}));
    CloseMenu();
    Click(2, ui::kRightButton);
    EXPECT_EQ(TriggerCalls(Im4Calls(2)),
              (std::vector<std::string>{"FormPath=\"/goform/trigger.cgi\"", "ReadForm()",
                                        "SendForm()", "OutputStates?"}));
    ASSERT_GE(Runtime().PointerChanges().size(), 2u);
    const auto& changes = Runtime().PointerChanges();
    const auto& shown = changes[changes.size() - 2];
    EXPECT_EQ(shown.shape, ui::PointerShape::Hourglass);
    EXPECT_EQ(changes.back().shape, ui::PointerShape::Default);
    EXPECT_GE(changes.back().tick - shown.tick, 1000);
    CloseMenu();
    Click(3, ui::kRightButton);
    EXPECT_EQ(TriggerCalls(CamCalls(3)), std::vector<std::string>{"GetOutputTriggerValue()"});
    CloseMenu();
}

// A failure while the menu is built ends with the box "ErrPicCam_MouseUp"
// and no menu; the busy flag that holds off the menu's tool clicks is clear
// again, so the next right click opens the menu.
TEST_F(PanelEventsTest, AFailureWhileTheMenuIsBuiltShowsTheBoxAndLeavesTheMenusUsable) {
    struct Case {
        std::string name;
        std::int32_t family;
        std::function<void(testkit::ui::FakeControl&)> fault;
    };
    const Case cases[] = {
        {"an Activated value that is no number", 4,
         [](testkit::ui::FakeControl& cam) {
             cam.SetResult(kCgiConfigId, Variant::I4(-1));
             cam.SetResult(kParameterValueId, Variant::BStr("yes"));
         }},
        {"a failing trigger read", 1,
         [](testkit::ui::FakeControl& cam) { cam.SetFailure(kTriggersId, dispatch::E_FAIL); }},
        {"a failing rotation read", 0,
         [](testkit::ui::FakeControl& cam) { cam.SetFailure(kRotateAngleId, dispatch::E_FAIL); }},
    };
    StartQuiet(3, [&](int slot, CameraRecord& rec) {
        rec.Protocol = cases[static_cast<std::size_t>(slot - 1)].family;
    });
    ConnectWithTriggers(3);
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        const Case& c = cases[k];
        SCOPED_TRACE(c.name);
        const int camera = static_cast<int>(k) + 1;
        c.fault(CamOf(camera));
        Runtime().ClearRecords();
        Click(camera, ui::kRightButton);
        ASSERT_EQ(Runtime().Boxes().size(), 1u);
        EXPECT_EQ(Runtime().Boxes()[0].prompt, "ErrPicCam_MouseUp");
        EXPECT_EQ(Runtime().Boxes()[0].style, ui::vbOKOnly);
        EXPECT_FALSE(MenuOpen());
        EXPECT_FALSE(Window().MenuBusy);
        EXPECT_EQ(State().CurrentCamera, camera);
    }
    // A camera whose menu builds opens it as before.
    CamOf(1).SetResult(kParameterValueId, Variant::BStr("1"));
    Runtime().ClearRecords();
    Click(1, ui::kRightButton);
    EXPECT_TRUE(MenuOpen());
    EXPECT_TRUE(Runtime().Boxes().empty());
    CloseMenu();
}

// A left double click in a multi-panel layout shows that camera alone and
// makes its display position the page start; in the single view, with the
// right button, on a free slot or outside the live view it changes nothing.
TEST_F(PanelEventsTest, ADoubleClickShowsTheCameraAlone) {
    struct Case {
        std::string name;
        std::int32_t mode;
        std::int16_t uiState;
        int index;
        int button;
        bool taken;
    };
    const Case cases[] = {
        {"camera 3 in four panels", kViewFour, kUiLive, 3, ui::kLeftButton, true},
        {"camera 2 in nine panels", kViewNine, kUiLive, 2, ui::kLeftButton, true},
        {"in the single view", kViewSingle, kUiLive, 1, ui::kLeftButton, false},
        {"with the right button", kViewFour, kUiLive, 3, ui::kRightButton, false},
        {"on a free slot", kViewSix, kUiLive, 5, ui::kLeftButton, false},
        {"while locked", kViewFour, kUiLocked, 3, ui::kLeftButton, false},
    };
    StartQuiet(4, nullptr);
    // Display positions 2 and 3 show slots 3 and 2.
    State().CameraOrder(2) = 3;
    State().CameraOrder(3) = 2;
    State().Cameras(3).CamNo = 2;
    State().Cameras(2).CamNo = 3;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Show(c.mode, 1);
        CloseMenu();
        Window().UiState = c.uiState;
        const std::int16_t pageStart = State().PageStart;
        testkit::ui::DoubleClickWidget(Panel(c.index), {5, 5}, &Runtime(), c.button);
        CloseMenu();
        Window().UiState = kUiLive;
        if (!c.taken) {
            EXPECT_EQ(State().ViewMode, c.mode);
            EXPECT_EQ(State().PageStart, pageStart);
            continue;
        }
        EXPECT_EQ(State().ViewMode, kViewSingle);
        EXPECT_EQ(State().CurrentCamera, c.index);
        EXPECT_EQ(State().PageStart, c.index == 3 ? 2 : 3);
        const QRect shown = Panel(c.index).geometry();
        EXPECT_EQ((PanelRect{shown.x(), shown.y(), shown.width(), shown.height()}),
                  kSingleViewPanel);
        EXPECT_EQ(App().Form().tabMain().currentWidget(), &App().Form().Picture1());
    }
}

// A list selection makes the camera at that display position current and
// shows its page; the scan only moves the current camera; the zoom view goes
// back to the layout before it at its first position; a row beyond the
// cameras, no row, or a selection outside the live view selects the current
// camera's row again.
TEST_F(PanelEventsTest, AListSelectionShowsTheCamerasPage) {
    StartQuiet(8, nullptr);
    ui::ListPanel& list = App().Form().pvlbPanel();
    {
        SCOPED_TRACE("four panels");
        Show(kViewFour, 1);
        list.SetSelectedRow(5);
        EXPECT_EQ(State().CurrentCamera, 6);
        EXPECT_EQ(State().PageStart, 5);
        EXPECT_EQ(State().ViewMode, kViewFour);
        EXPECT_EQ(Window().m_iPage, 2);
    }
    {
        SCOPED_TRACE("the zoom view");
        Show(kViewSix, 1);
        State().ViewMode = kViewZoom;
        Window().ModeBeforeZoom = kViewSix;
        list.SetSelectedRow(7);
        EXPECT_EQ(State().ViewMode, kViewSix);
        EXPECT_EQ(State().PageStart, 1);
        EXPECT_EQ(list.SelectedRow(), 0);
    }
    {
        SCOPED_TRACE("a row beyond the cameras");
        Show(kViewFour, 3);
        list.AddRow(8);
        list.SetSelectedRow(8);
        EXPECT_EQ(State().CurrentCamera, 3);
        EXPECT_EQ(list.SelectedRow(), 2);
        EXPECT_EQ(State().PageStart, 1);
    }
    {
        SCOPED_TRACE("no row selected");
        Show(kViewFour, 2);
        list.SetSelectedRow(-1);
        EXPECT_EQ(State().CurrentCamera, 2);
        EXPECT_EQ(list.SelectedRow(), 1);
    }
    {
        SCOPED_TRACE("the scan");
        Show(kViewFour, 1);
        State().ViewMode = kViewScan;
        list.SetSelectedRow(4);
        EXPECT_EQ(State().CurrentCamera, 5);
        EXPECT_EQ(State().ViewMode, kViewScan);
    }
    {
        SCOPED_TRACE("locked");
        Show(kViewFour, 2);
        Window().UiState = kUiLocked;
        list.SetSelectedRow(6);
        EXPECT_EQ(State().CurrentCamera, 2);
        EXPECT_EQ(list.SelectedRow(), 1);
        Window().UiState = kUiLive;
    }
    {
        SCOPED_TRACE("while controls are filled from code");
        Show(kViewFour, 1);
        Window().EventGuard = true;
        list.SetSelectedRow(6);
        EXPECT_EQ(State().CurrentCamera, 1);
        Window().EventGuard = false;
    }
    EXPECT_TRUE(Runtime().Boxes().empty());
}

// A failure while the selection shows the camera's page ends with the box
// "pvlbPanel_SelectChange".
TEST_F(PanelEventsTest, AFailingSelectionShowsItsBox) {
    StartQuiet(8, nullptr);
    Show(kViewFour, 1);
    CamOf(5).SetFailure(kPreviewWidthId, dispatch::E_FAIL);
    App().Form().pvlbPanel().SetSelectedRow(5);
    ASSERT_FALSE(Runtime().Boxes().empty());
    EXPECT_EQ(Runtime().Boxes()[0].prompt, "pvlbPanel_SelectChange");
    EXPECT_EQ(Runtime().Boxes()[0].style & ui::vbCritical, ui::vbCritical);
}

}  // namespace
}  // namespace pv::viewer::test
