// The status panel in its two modes against the cameras' states, the camera
// buttons it sets in the live view (by family, recording and where the
// cursor is), the clock, and the error boxes of a panel or clock that keeps
// failing.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "local_clock.h"
#include "operate_fixture.h"
#include "pv/viewer/core/view_modes.h"
#include "temp_folder.h"

namespace pv::viewer::test {
namespace {

using testkit::LocalClock;

class StatusPanelTest : public OperateFixture {
protected:
    std::string Text(const std::string& element) { return Element(element).Text(); }
    std::size_t BoxesSaying(std::string_view prompt) {
        std::size_t count = 0;
        for (const auto& box : Runtime().Boxes()) {
            count += box.prompt == prompt ? 1 : 0;
        }
        return count;
    }
    // A skin that lacks every element the panel and the clock write to.
    void LoadBareSkin() {
        bare.write("Bare.skn", "[Skin]\nSize=100 100\n\n[Element Power]\nRect=0 0 10 10\n");
        ASSERT_TRUE(Skin().LoadSkin(bare / "Bare.skn"));
    }
    void LoadMainSkin() { ASSERT_TRUE(Skin().LoadSkin(State().LanguageFolder / "MainSkin.skn")); }

    testkit::TempFolder bare;
};

// The camera list: one row per display position with the label of the
// position and the state of the camera shown there; a position whose slot
// holds no camera gets four empty cells.
TEST_F(StatusPanelTest, CameraListShowsEachPositionsCamera) {
    StartQuiet(4, [](int slot, CameraRecord& camera) { camera.Assign = slot != 3; });
    Camera(2).Connected = true;
    Camera(2).IsRecording = true;
    Camera(2).MotionLed = true;
    Camera(4).Connected = true;
    // Positions 1 and 2 show slots 2 and 1.
    State().CameraOrder(1) = 2;
    State().CameraOrder(2) = 1;
    ui::ListPanel& list = App().Form().pvlbPanel();
    list.SetCell(2, 0, "stale");
    list.SetVisible(false);
    Window().StatusPanelMode = 0;
    Cmds().RefreshStatusPanel();
    EXPECT_TRUE(list.Visible());
    const std::vector<std::vector<std::string>> rows = {
        {"Camera 1", "Connected", "Recording", "Motion"},
        {"Camera 2", "Not connected", "", ""},
        {"", "", "", ""},
        {"Camera 4", "Connected", "", ""},
    };
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            EXPECT_EQ(list.Cell(row, column),
                      rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)])
                << "row " << row << " column " << column;
        }
    }
    EXPECT_TRUE(Runtime().Boxes().empty());
}

// The details of the current camera by family: the MPEG-4 family stops
// after the port, family 5 takes its picture size from its own control,
// the pan/tilt line only for a camera that pans and tilts (never family 4).
TEST_F(StatusPanelTest, DetailsOfTheCurrentCameraByFamily) {
    struct Case {
        std::int32_t family;
        bool panTilt;
        bool assigned;
        std::map<std::string, std::string> lines;  // the others stay empty
    };
    const std::map<std::string, std::string> versions = {{"Line4", "IP address:127.0.0.1"},
                                                         {"Line5", "Port:8481"},
                                                         {"Line6", "MAC address:00 11 22 33 44 FF"},
                                                         {"Line7", "Model:M1"},
                                                         {"Line8", "Hardware:H1"},
                                                         {"Line9", "Firmware:F1"},
                                                         {"Line10", "ROM:R1"}};
    auto with = [&](std::map<std::string, std::string> more) {
        std::map<std::string, std::string> lines = versions;
        lines["LineID"] = "Name:Gate";
        lines["Line1"] = "Camera 1";
        lines.insert(more.begin(), more.end());
        return lines;
    };
    const Case cases[] = {
        {1, true, true,
         with({{"Line11", "Width:640   Height:480"}, {"Line12", "Pan/tilt X:12   Y:-34"}})},
        {2, false, true, with({{"Line11", "Width:640   Height:480"}})},
        {4, true, true, with({{"Line11", "Width:640   Height:480"}})},
        {5, false, true, with({{"Line11", "Width:320   Height:240"}})},
        {3,
         true,
         true,
         {{"LineID", "Name:Gate"},
          {"Line1", "Camera 1"},
          {"Line4", "IP address:127.0.0.1"},
          {"Line5", "Port:8481"}}},
        {1, true, false, {{"LineID", "No camera"}, {"Line1", "Camera 1"}}},
    };
    StartQuiet(1, nullptr);
    CamOf(1).SetResult(0x78, dispatch::Variant::I4(640));  // ImageWidth
    CamOf(1).SetResult(0x79, dispatch::Variant::I4(480));  // ImageHeight
    CamOf(1).SetResult(0x7a, dispatch::Variant::I4(12));   // PTCoordinatesX
    CamOf(1).SetResult(0x7b, dispatch::Variant::I4(-34));  // PTCoordinatesY
    Im4Of(1).SetResult(67, dispatch::Variant::I4(320));    // PictureWidth
    Im4Of(1).SetResult(68, dispatch::Variant::I4(240));    // PictureHeight
    CameraRecord& camera = Camera(1);
    camera.ServerName = "Gate";
    camera.IPAddress = "127.0.0.1";
    camera.Port = 8481;
    camera.MacAddress = "0.17.34.51.68.255";
    camera.ServerModel = "M1";
    camera.HWVersion = "H1";
    camera.FWVersion = "F1";
    camera.ROMVersion = "R1";
    Window().StatusPanelMode = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE("family " + std::to_string(c.family) + (c.panTilt ? " pan/tilt" : "") +
                     (c.assigned ? "" : " no camera"));
        camera.Protocol = c.family;
        camera.SupplyPT = c.panTilt;
        camera.Assign = c.assigned;
        // Left over from another camera: the refresh empties every line.
        for (int line = 1; line <= 16; ++line) {
            Element("Line" + std::to_string(line)).SetText("old");
            Element("Line" + std::to_string(line) + "-2").SetText("old");
        }
        Cmds().RefreshStatusPanel();
        EXPECT_FALSE(App().Form().pvlbPanel().Visible());
        EXPECT_EQ(LookShown(kSkinStatus), kLookPressed);
        EXPECT_EQ(Element("LineID").ElementLevel(), 0);
        EXPECT_EQ(Element("Line1").ElementLevel(), ui::kSkinLevelHidden);
        EXPECT_EQ(Element("Line7-2").ElementLevel(), ui::kSkinLevelHidden);
        EXPECT_EQ(Text("LineID"), c.lines.at("LineID"));
        for (int line = 1; line <= 16; ++line) {
            const std::string name = "Line" + std::to_string(line);
            const auto expected = c.lines.find(name);
            EXPECT_EQ(Text(name), expected == c.lines.end() ? "" : expected->second) << name;
            EXPECT_EQ(Text(name + "-2"), "") << name;
        }
    }
    EXPECT_TRUE(Runtime().Boxes().empty());
}

// What a refresh does to the six camera buttons (Status, Connect, Rotate,
// Snapshot, Audio, Zoom), one letter each: N normal, P pressed (the look
// they had before: kept), H hover, D disabled.
TEST_F(StatusPanelTest, CameraButtonsByStateFamilyRecordingAndCursor) {
    enum Cursor { kAway, kOnAudio, kOnAudioEdge, kOnRotate };
    struct Case {
        std::int16_t uiState;
        std::int32_t viewMode;
        std::int32_t family;
        bool assigned;
        bool recording;
        Cursor cursor;
        std::string looks;
    };
    const Case cases[] = {
        {kUiLocked, kViewFour, 1, true, false, kAway, "PPPPPP"},
        {kUiSetting, kViewFour, 1, true, false, kAway, "PPPPPP"},
        {kUiScan, kViewScan, 1, true, false, kAway, "PPPPPP"},
        {kUiLoading, kViewFour, 1, true, false, kAway, "DPPPPP"},
        {kUiLive, kViewFour, 1, false, false, kAway, "PDDDDD"},
        {kUiLive, kViewScan, 1, true, false, kAway, "PPPPPP"},
        {kUiLive, kViewFour, 1, true, false, kAway, "PNNNDN"},
        {kUiLive, kViewFour, 50, true, false, kOnAudio, "PNNNDN"},
        {kUiLive, kViewFour, 1, true, true, kOnRotate, "PNDNDN"},
        {kUiLive, kViewFour, 2, true, false, kOnRotate, "PNHNDN"},
        {kUiLive, kViewZoom, 4, true, true, kOnAudio, "PNDNHN"},
        {kUiLive, kViewFour, 4, true, false, kOnRotate, "PNHNNN"},
        {kUiLive, kViewFour, 4, true, false, kOnAudioEdge, "PNNNNN"},
        {kUiLive, kViewFour, 3, true, false, kOnAudio, "PNDNHN"},
        {kUiLive, kViewFour, 5, true, false, kOnRotate, "PNDNNN"},
    };
    StartQuiet(1, nullptr);
    Window().StatusPanelMode = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE("state " + std::to_string(c.uiState) + " mode " + std::to_string(c.viewMode) +
                     " family " + std::to_string(c.family) + (c.assigned ? "" : " no camera") +
                     (c.recording ? " recording" : "") + " cursor " + std::to_string(c.cursor));
        Window().UiState = c.uiState;
        State().ViewMode = c.viewMode;
        Camera(1).Protocol = c.family;
        Camera(1).Assign = c.assigned;
        Camera(1).IsRecording = c.recording;
        QPoint at = kAwayFromElements;
        if (c.cursor == kOnAudio) {
            at = Centre("Audio");
        } else if (c.cursor == kOnRotate) {
            at = Centre("Rotate");
        } else if (c.cursor == kOnAudioEdge) {
            at = QPoint(Element("Audio").AbsoluteRect().x(), Centre("Audio").y());
        }
        const QPoint global = Skin().mapToGlobal(at);
        Runtime().SetCursorPosition({global.x(), global.y()});
        for (int id = kSkinStatus; id <= kSkinZoom; ++id) {
            Give(id, kLookPressed);
        }
        Cmds().RefreshStatusPanel();
        std::string looks;
        for (int id = kSkinStatus; id <= kSkinZoom; ++id) {
            const int shown = LookShown(id);
            looks += shown < 0 ? '?' : "NPHD"[shown];
        }
        EXPECT_EQ(looks, c.looks);
    }
    EXPECT_TRUE(Runtime().Boxes().empty());
}

// The clock writes the local date and time into "Time" on each tick.
TEST_F(StatusPanelTest, ClockShowsTheLocalDateAndTime) {
    StartQuiet(1, nullptr);
    ASSERT_TRUE(App().Form().tmrTime.Enabled());
    Runtime().SetNow(LocalClock(2026, 3, 7, 8, 5, 9));
    Runtime().Advance(ui::Milliseconds(1000));
    EXPECT_EQ(Text("Time"), "2026-03-07 08:05:10");
    Runtime().SetNow(LocalClock(2026, 12, 31, 23, 59, 58));
    Runtime().Advance(ui::Milliseconds(1000));
    EXPECT_EQ(Text("Time"), "2026-12-31 23:59:59");
}

// A clock or panel that fails on every run shows its box once, and again
// only after it has worked in between.
TEST_F(StatusPanelTest, ALastingFaultShowsItsBoxOnceUntilItWorksAgain) {
    StartQuiet(2, nullptr);
    Window().StatusPanelMode = 0;
    // The clock without its skin element.
    LoadBareSkin();
    Runtime().Advance(ui::Milliseconds(5000));
    EXPECT_EQ(BoxesSaying("Error_tmrTime_Timer"), 1u);
    LoadMainSkin();
    Runtime().Advance(ui::Milliseconds(1000));
    EXPECT_FALSE(Text("Time").empty());
    LoadBareSkin();
    Runtime().Advance(ui::Milliseconds(3000));
    EXPECT_EQ(BoxesSaying("Error_tmrTime_Timer"), 2u);
    // The refresh without the camera buttons (no timer runs meanwhile).
    Window().UiState = kUiLive;
    LoadMainSkin();
    Cmds().RefreshStatusPanel();
    const std::size_t before = BoxesSaying("ErrRefreshStatusPanel !");
    LoadBareSkin();
    for (int i = 0; i < 3; ++i) {
        Cmds().RefreshStatusPanel();
    }
    EXPECT_EQ(BoxesSaying("ErrRefreshStatusPanel !"), before + 1);
    LoadMainSkin();
    Cmds().RefreshStatusPanel();
    LoadBareSkin();
    Cmds().RefreshStatusPanel();
    EXPECT_EQ(BoxesSaying("ErrRefreshStatusPanel !"), before + 2);
    LoadMainSkin();
    Cmds().RefreshStatusPanel();
    // The camera list without its language texts.
    const std::size_t displayBefore = BoxesSaying("ErrDisplayStatusPanel");
    auto strings = App().Context().texts.StatusPanelStrings;
    App().Context().texts.StatusPanelStrings.reset();
    for (int i = 0; i < 3; ++i) {
        Cmds().RefreshStatusPanel();
    }
    EXPECT_EQ(BoxesSaying("ErrDisplayStatusPanel"), displayBefore + 1);
    App().Context().texts.StatusPanelStrings = strings;
    Cmds().RefreshStatusPanel();
    App().Context().texts.StatusPanelStrings.reset();
    Cmds().RefreshStatusPanel();
    EXPECT_EQ(BoxesSaying("ErrDisplayStatusPanel"), displayBefore + 2);
    for (const auto& box : Runtime().Boxes()) {
        EXPECT_EQ(box.style, ui::vbOKOnly) << box.prompt;
    }
}

}  // namespace
}  // namespace pv::viewer::test
