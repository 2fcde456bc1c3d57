// The automatic scan (started by "Mode-Scan", moved on by its timer), the
// page buttons in the layouts of 8, 9 and 10 panels and where they do
// nothing, and the current camera's "Connect" and "Rotate" buttons.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "operate_fixture.h"
#include "pv/viewer/core/view_modes.h"
#include "viewer/mainwindow/layout_tables.h"

namespace pv::viewer::test {
namespace {

class ScanAndCameraButtonsTest : public OperateFixture {
protected:
    PanelRect PanelOf(int panel) {
        const QRect g = App().Form().PicCam(panel).widget()->geometry();
        return {g.x(), g.y(), g.width(), g.height()};
    }
    bool Called(const std::vector<std::string>& calls, const std::string& call) {
        return std::find(calls.begin(), calls.end(), call) != calls.end();
    }
};

// With fewer than two cameras the scan stops its timer and says why;
// nothing else changes.
TEST_F(ScanAndCameraButtonsTest, ScanNeedsTwoCameras) {
    StartQuiet(1, nullptr);
    App().Form().tmrScan.SetEnabled(true);
    Click("Mode-Scan");
    EXPECT_FALSE(App().Form().tmrScan.Enabled());
    ASSERT_EQ(Runtime().Boxes().size(), 1u);
    EXPECT_EQ(Runtime().Boxes()[0].prompt, App().Context().texts.SettingMessages[8]);
    EXPECT_EQ(Runtime().Boxes()[0].style, ui::vbExclamation + ui::vbOKOnly);
    EXPECT_EQ(Runtime().Boxes()[0].title, State().AppTitle);
    EXPECT_EQ(Window().UiState, kUiLive);
    EXPECT_EQ(State().ViewMode, kViewSingle);
}

// The scan shows list position 1, then one position further every
// ScanDelay + 1 seconds, after the last the first again; the camera shown
// is the one the display order puts at that position. Clicking "Mode-Scan"
// again starts over at position 1.
TEST_F(ScanAndCameraButtonsTest, ScanShowsThePositionsInTurnWithWrapAround) {
    StartQuiet(3, nullptr);
    State().ScanDelay = 2;
    State().CameraOrder(1) = 3;
    State().CameraOrder(2) = 1;
    State().CameraOrder(3) = 2;
    App().Services().mainWindow->ChangeViewMode(kViewFour, 1, true);
    Click("Mode-Scan");
    EXPECT_EQ(Window().UiState, kUiScan);
    EXPECT_EQ(State().ViewMode, kViewScan);
    EXPECT_EQ(App().Form().tmrScan.Interval(), ui::Milliseconds(3000));
    EXPECT_TRUE(App().Form().tmrScan.Enabled());
    for (int id = kSkinMode1; id <= kSkinModeScan; ++id) {
        EXPECT_EQ(LookShown(id), kLookPressed) << kSkinElementNames[static_cast<std::size_t>(id)];
    }
    EXPECT_EQ(LookShown(kSkinUp), kLookDisabled);
    const int positions[] = {1, 2, 3, 1, 2};
    for (std::size_t tick = 0; tick < std::size(positions); ++tick) {
        SCOPED_TRACE("tick " + std::to_string(tick));
        if (tick > 0) {
            Runtime().Advance(ui::Milliseconds(2999));
            EXPECT_EQ(State().PageStart, positions[tick - 1]);
            Runtime().Advance(ui::Milliseconds(1));
        }
        const int position = positions[tick];
        const int slot = State().CameraOrder(position);
        EXPECT_EQ(State().PageStart, position);
        EXPECT_EQ(State().CurrentCamera, slot);
        EXPECT_EQ(App().Form().pvlbPanel().SelectedRow(), position - 1);
        EXPECT_EQ(PanelOf(slot), kSingleViewPanel);
        EXPECT_EQ(App().Form().tabMain().SelectedKey(), "View");
        // No lit border once the scan has moved on.
        for (int panel = 1; panel <= 3 && tick > 0; ++panel) {
            EXPECT_EQ(
                App().Form().sknCam(panel).RootElement().ElementByName("Top").CurrentLook().bgColor,
                0u);
        }
        EXPECT_EQ(Window().UiState, kUiScan);
        EXPECT_EQ(State().ViewMode, kViewScan);
    }
    Click("Mode-Scan");
    EXPECT_EQ(State().PageStart, 1);
    EXPECT_EQ(State().CurrentCamera, 3);
    Runtime().Advance(ui::Milliseconds(3000));
    EXPECT_EQ(State().PageStart, 2);
    EXPECT_TRUE(Runtime().Boxes().empty());
}

// A scan tick that keeps failing shows its box once; after a good tick the
// next run of failures shows it once more.
TEST_F(ScanAndCameraButtonsTest, AFailingScanTickShowsItsBoxOnce) {
    StartQuiet(3, nullptr);
    Click("Mode-Scan");
    auto boxes = [&] {
        return std::count_if(Runtime().Boxes().begin(), Runtime().Boxes().end(),
                             [](const auto& box) { return box.prompt.starts_with("tmrScan"); });
    };
    // Slot 16 is parked on every tick.
    CamOf(16).SetFailure(0x9, dispatch::E_FAIL);  // PreviewWidth
    Runtime().Advance(ui::Milliseconds(5000));
    EXPECT_EQ(boxes(), 1);
    CamOf(16).SetFailure(0x9, dispatch::S_OK);
    Runtime().Advance(ui::Milliseconds(1000));
    CamOf(16).SetFailure(0x9, dispatch::E_FAIL);
    Runtime().Advance(ui::Milliseconds(4000));
    EXPECT_EQ(boxes(), 2);
}

struct PagingRow {
    std::string name;
    int cameras;
    std::int32_t mode;
    std::string button;
    std::vector<int> pageStarts;  // after each click
};

void PrintTo(const PagingRow& row, std::ostream* os) {
    *os << row.name;
}

class PagingInEveryLayoutTest : public ScanAndCameraButtonsTest,
                                public ::testing::WithParamInterface<PagingRow> {};

// The layouts of 8, 9 and 10 panels page with wrap-around; the scan view
// and the zoom view do not page.
TEST_P(PagingInEveryLayoutTest, PageButtonsWrapAround) {
    const PagingRow& row = GetParam();
    StartQuiet(row.cameras, nullptr);
    if (CamerasPerPage(row.mode) > 0) {
        App().Services().mainWindow->ChangeViewMode(row.mode, 1, true);
    } else {
        State().ViewMode = row.mode;
    }
    for (const int start : row.pageStarts) {
        Click(row.button);
        EXPECT_EQ(State().PageStart, start);
        EXPECT_EQ(State().ViewMode, row.mode);
        if (CamerasPerPage(row.mode) > 0) {
            EXPECT_EQ(State().CurrentCamera, start);
            EXPECT_EQ(PanelOf(start), MultiPanelLayout(row.mode)->places[0].panel);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, PagingInEveryLayoutTest,
    ::testing::Values(PagingRow{"SixteenInEightPanels", 16, kViewEight, "Down", {9, 1, 9}},
                      PagingRow{"TwelveInEightPanels", 12, kViewEight, "Up", {9, 1}},
                      PagingRow{"SixteenInNinePanels", 16, kViewNine, "Up", {10, 1, 10}},
                      PagingRow{"SixteenInTenPanels", 16, kViewTen, "Down", {11, 1}},
                      PagingRow{"TenInTenPanels", 10, kViewTen, "Down", {1}},
                      PagingRow{"TheScanView", 16, kViewScan, "Down", {1}},
                      PagingRow{"TheZoomView", 16, kViewZoom, "Up", {1}}),
    [](const ::testing::TestParamInfo<PagingRow>& info) { return info.param.name; });

// "Connect" stops a started camera (its record mode back to none) and
// starts a stopped one, then shows the hourglass for a second.
TEST_F(ScanAndCameraButtonsTest, ConnectStartsOrStopsTheCurrentCamera) {
    struct Case {
        bool started;
        bool assigned;
        std::int16_t uiState;
        bool enabledAfter;
        const char* call;  // made on the image control, or null for none
    };
    const Case cases[] = {
        {true, true, kUiLive, false, "Stop()"},   {false, true, kUiLive, true, "Run()"},
        {false, false, kUiLive, false, nullptr},  {true, true, kUiScan, true, nullptr},
        {false, true, kUiLocked, false, nullptr},
    };
    StartQuiet(2, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.started ? "started" : "stopped") +
                     (c.assigned ? "" : " no camera") + " state " + std::to_string(c.uiState));
        State().CurrentCamera = 2;
        Camera(2).Enable = c.started;
        Camera(2).Assign = c.assigned;
        Camera(2).RecordMode = 1;
        Window().UiState = c.uiState;
        ClearAllCalls();
        Runtime().ClearRecords();
        Click("Connect");
        Window().UiState = kUiLive;
        EXPECT_EQ(Camera(2).Enable, c.enabledAfter);
        if (c.call == nullptr) {
            EXPECT_TRUE(CamCalls(2).empty());
            EXPECT_TRUE(Runtime().PointerChanges().empty());
            EXPECT_EQ(Camera(2).RecordMode, 1);
            continue;
        }
        EXPECT_TRUE(Called(CamCalls(2), c.call));
        EXPECT_EQ(Camera(2).RecordMode, c.started ? 0 : 1);
        const auto& pointer = Runtime().PointerChanges();
        ASSERT_GE(pointer.size(), 2u);
        EXPECT_EQ(pointer[pointer.size() - 2].shape, ui::PointerShape::Hourglass);
        EXPECT_EQ(pointer.back().shape, ui::PointerShape::Default);
        EXPECT_EQ(pointer.back().tick - pointer[pointer.size() - 2].tick, 1000);
    }
}

// "Rotate" turns the picture between 0 and 180 degrees by what the image
// control reports, whatever the family; not while the camera records.
TEST_F(ScanAndCameraButtonsTest, RotateTurnsThePictureHalfRound) {
    struct Case {
        std::int32_t family;
        std::int32_t controlAngle;
        bool recording;
        std::int32_t angleAfter;  // -1: nothing put
    };
    const Case cases[] = {
        {1, 0, false, 180},   {1, 180, false, 0}, {2, 90, false, 180},
        {4, 270, false, 180}, {3, 0, false, 180}, {1, 0, true, -1},
    };
    StartQuiet(1, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE("family " + std::to_string(c.family) + " angle " +
                     std::to_string(c.controlAngle) + (c.recording ? " recording" : ""));
        Camera(1).Protocol = c.family;
        Camera(1).IsRecording = c.recording;
        Camera(1).RotateAngle = 7;
        CamOf(1).SetResult(0xd, dispatch::Variant::I4(c.controlAngle));  // RotateAngle
        ClearAllCalls();
        Click("Rotate");
        if (c.angleAfter < 0) {
            EXPECT_TRUE(CamCalls(1).empty());
            EXPECT_EQ(Camera(1).RotateAngle, 7);
        } else {
            EXPECT_TRUE(Called(CamCalls(1), "RotateAngle=" + std::to_string(c.angleAfter)));
            EXPECT_EQ(Camera(1).RotateAngle, c.angleAfter);
        }
    }
    EXPECT_TRUE(Runtime().Boxes().empty());
}

}  // namespace
}  // namespace pv::viewer::test
