/*
 * Drives ChangeViewMode on the live fixture and checks what it leaves behind: panel rectangles,
 * the sizes and handles passed to the fake camera controls, and the view state (mode, page, page
 * start, current camera, selected list row). Expected places come from the layout tables or from
 * literals. Each test starts its cameras first, then changes the view and reads the result. The
 * controls' calls accumulate, so a test that needs only the latest change clears them before it.
 */
#include <gtest/gtest.h>

#include "live_fixture.h"
#include "viewer/core/forms/frm_main.h"
#include "viewer/mainwindow/layout_tables.h"

namespace pv::viewer::test {
namespace {

constexpr dispatch::DispId kPreviewWidth = 0x9;
constexpr dispatch::DispId kPreviewHeight = 0xa;

// Helpers that turn a view change into values to compare. Panels are numbered from 1, with 1 to 16
// belonging to camera slots and 17 to 26 being spares without a control.
class ViewLayoutsTest : public LiveFixture {
protected:
    void StartWith(int count, const std::function<void(int, CameraRecord&)>& edit = nullptr) {
        StartQuiet(count, edit);
    }
    // The position is a display position, not a camera slot. With force the page is laid out even
    // if it is already showing.
    void Change(std::int32_t mode, int position, bool force) {
        App().Services().mainWindow->ChangeViewMode(mode, static_cast<std::int16_t>(position),
                                                    force);
    }
    PanelRect Rect(int panel) {
        const QRect g = App().Form().PicCam(panel).widget()->geometry();
        return {g.x(), g.y(), g.width(), g.height()};
    }
    // The last preview size the slot's image control was given.
    std::pair<int, int> Preview(int slot) {
        const auto widths = CamOf(slot).CallsTo(kPreviewWidth);
        const auto heights = CamOf(slot).CallsTo(kPreviewHeight);
        // The pair -1, -1 matches no real size, so a control that was never given one fails the
        // comparison instead of reading an empty list.
        if (widths.empty() || heights.empty()) {
            return {-1, -1};
        }
        return {widths.back().args.back().i4(), heights.back().args.back().i4()};
    }
    std::string Handle(int panel) { return std::to_string(App().Form().PicCam(panel).handle()); }
};

// Every multi-panel mode and every page: the panel of each place, its
// rectangle, its control's image size; the panels off the page parked.
TEST_F(ViewLayoutsTest, EveryModeAndPageAgainstTheTables) {
    StartWith(16);
    for (std::int32_t mode = kViewFour; mode <= kViewSixteen; ++mode) {
        const Layout* layout = MultiPanelLayout(mode);
        const int n = static_cast<int>(layout->places.size());
        // Rounds up so that a partly filled last page counts: six places need (16 + 5) / 6 = 3
        // pages.
        const int pages = mode == kViewSixteen ? 1 : (16 + n - 1) / n;
        for (int page = 1; page <= pages; ++page) {
            const int first = (page - 1) * n + 1;
            // Without this, Preview could return a size left from the page before and hide a
            // control that was not updated.
            ClearAllCalls();
            Change(mode, first, true);
            EXPECT_EQ(State().PageStart, first);
            EXPECT_EQ(App().Context().window.m_iPage, page);
            EXPECT_EQ(State().ViewMode, mode);
            EXPECT_EQ(State().CurrentCamera, first);
            // Indexed by panel number with entry 0 unused. The highest panel is reached by
            // thirteen places on page 2, which shows 14 to 26.
            std::vector<bool> shown(27, false);
            for (int k = 1; k <= n; ++k) {
                const int position = first + k - 1;
                const int panel = position;  // identity order
                const LayoutPlace& place = layout->places[static_cast<std::size_t>(k - 1)];
                shown[static_cast<std::size_t>(panel)] = true;
                EXPECT_EQ(Rect(panel), place.panel) << mode << " page " << page << " place " << k;
                // Positions above 16 have no camera, so only their panel's rectangle can be
                // checked.
                if (position <= 16) {
                    EXPECT_EQ(Preview(panel), std::make_pair(place.imageWidth, place.imageHeight))
                        << mode << " place " << k;
                }
            }
            for (int panel = 1; panel <= 26; ++panel) {
                if (!shown[static_cast<std::size_t>(panel)]) {
                    EXPECT_EQ(Rect(panel), kParkedPanel) << mode << " panel " << panel;
                    if (panel <= 16) {
                        EXPECT_EQ(Preview(panel), std::make_pair(320, 240)) << panel;
                    }
                }
            }
        }
    }
}

TEST_F(ViewLayoutsTest, SparePanelsFillTheLastPageAndGetNoControl) {
    StartWith(16);
    // Page 3 of six starts at 13 and shows panels 13 to 18, so the spares 17 and 18 take places 5
    // and 6 in the bottom row.
    Change(kViewSix, 13, false);
    EXPECT_EQ(State().PageStart, 13);
    EXPECT_EQ(Rect(17), (PanelRect{218, 325, 214, 160}));
    EXPECT_EQ(Rect(18), (PanelRect{432, 325, 214, 160}));
    Change(kViewThirteen, 14, false);
    for (int panel = 17; panel <= 26; ++panel) {
        EXPECT_NE(Rect(panel), kParkedPanel) << panel;
    }
    // Nine panels page 2 to four panels page 1: the spare panels are parked.
    Change(kViewNine, 10, false);
    Change(kViewFour, 1, false);
    EXPECT_EQ(Rect(17), kParkedPanel);
    EXPECT_EQ(Rect(18), kParkedPanel);
}

TEST_F(ViewLayoutsTest, SingleViewShowsTheCurrentCameraLarge) {
    StartWith(16);
    Change(kViewSingle, 3, false);
    EXPECT_EQ(State().CurrentCamera, 3);
    EXPECT_EQ(State().ViewMode, kViewSingle);
    EXPECT_EQ(Rect(3), kSingleViewPanel);
    for (int slot = 1; slot <= 16; ++slot) {
        // All the controls get the large size, including those whose panels are parked.
        EXPECT_EQ(Preview(slot), std::make_pair(640, 480)) << slot;
        if (slot != 3) {
            EXPECT_EQ(Rect(slot), kParkedPanel) << slot;
        }
    }
    EXPECT_EQ(App().Form().tabMain().SelectedKey(), "View");
    // Laid out again even for the camera already shown.
    ClearAllCalls();
    Change(kViewSingle, 3, false);
    EXPECT_FALSE(CamCalls(3).empty());
}

TEST_F(ViewLayoutsTest, HandOverByFamily) {
    StartWith(16, [](int slot, CameraRecord& rec) {
        // Slot 1 is reached through the Zel control, slot 10 through the Im4 control and the
        // others through the image control, so one layout change covers three ways of handing over
        // a panel.
        rec.Protocol = slot == 1 ? 3 : slot == 10 ? 5 : 1;
    });
    Change(kViewEight, 1, true);
    const std::vector<std::string> zel = ZelCalls(1);
    ASSERT_FALSE(zel.empty());
    EXPECT_EQ(zel.back(), "SetImageSizeEx(" + Handle(1) + ",476,356)");
    // The first size is 160 by 120 less 4, and the last is that of place 1, 480 by 360 less 4; the
    // order matters because the last call decides what is shown.
    EXPECT_EQ(zel.front(), "SetImageSizeEx(" + Handle(1) + ",156,116)");
    Change(kViewThirteen, 1, true);
    const std::vector<std::string> im4 = Im4Calls(10);
    ASSERT_FALSE(im4.empty());
    // Place 10 of thirteen is 162 by 120, so the image is 158 by 116.
    EXPECT_EQ(im4.back(), "DrawInto(" + Handle(10) + ",158,116)");
    EXPECT_EQ(Preview(2), std::make_pair(156, 118));
    // An image control is given its whole panel.
    ClearAllCalls();
    Change(kViewFour, 1, true);
    const std::vector<std::string> cam = CamCalls(2);
    // The order is part of the check: sizes and offsets come before the window handle. A place of
    // 324 by 244 gives 320 by 240, the same size parked panels get, so the two size pairs look
    // alike here.
    const std::vector<std::string> expected = {
        "PreviewWidth=320",  "PreviewHeight=240",   "PreviewWidth=320",
        "PreviewHeight=240", "PreviewTargetLeft=0", "PreviewTargetTop=0",
        "PreviewLeft=0",     "PreviewTop=0",        "PreviewhWnd=" + Handle(2),
    };
    // Two more calls follow the nine compared exactly. The PreviewDC value is not predictable, so
    // only its prefix is checked.
    ASSERT_GE(cam.size(), expected.size() + 2);
    EXPECT_EQ(std::vector<std::string>(cam.begin(), cam.begin() + 9), expected);
    EXPECT_EQ(cam[9].rfind("PreviewDC=", 0), 0u);
    EXPECT_EQ(cam[10], "DrawImage=True");
}

TEST_F(ViewLayoutsTest, CameraOrderIsFollowed) {
    StartWith(16);
    // CameraOrder maps a display position to a slot. With 1 and 5 swapped, page 1 of four shows
    // slot 5 first and slot 1 moves to page 2.
    State().CameraOrder(1) = 5;
    State().CameraOrder(5) = 1;
    Change(kViewFour, 1, true);
    EXPECT_EQ(Rect(5), (PanelRect{1, 1, 324, 244}));
    EXPECT_EQ(Rect(1), kParkedPanel);
    EXPECT_EQ(State().CurrentCamera, 5);
    Change(kViewFour, 5, false);
    EXPECT_EQ(Rect(1), (PanelRect{1, 1, 324, 244}));
    EXPECT_EQ(State().CurrentCamera, 1);
    // The list row follows the display position, not the slot: position 5 is row 4 although the
    // current camera is slot 1.
    EXPECT_EQ(App().Form().pvlbPanel().SelectedRow(), 4);
}

TEST_F(ViewLayoutsTest, SamePageMovesNothingAndModeZeroDoesNothing) {
    StartWith(16);
    Change(kViewSixteen, 1, false);
    ClearAllCalls();
    // Position 11 is on the page already showing, so the current camera and list row move while
    // the controls receive no calls.
    Change(kViewSixteen, 11, false);
    EXPECT_EQ(State().CurrentCamera, 11);
    EXPECT_EQ(State().PageStart, 1);
    for (int slot = 1; slot <= 16; ++slot) {
        EXPECT_TRUE(CamCalls(slot).empty()) << slot;
    }
    EXPECT_EQ(App().Form().pvlbPanel().SelectedRow(), 10);
    // Even with force, this mode leaves the view mode and the current camera as they were.
    Change(kViewScan, 4, true);
    EXPECT_EQ(State().ViewMode, kViewSixteen);
    EXPECT_EQ(State().CurrentCamera, 11);
    // Four panels: position 16 is page 4.
    Change(kViewFour, 16, false);
    EXPECT_EQ(App().Context().window.m_iPage, 4);
    EXPECT_EQ(State().PageStart, 13);
}

TEST_F(ViewLayoutsTest, LeavingTheScanStopsItsTimer) {
    StartWith(4);
    // The scan is set up by hand through its three parts: mode, window state and timer. Changing
    // to the scan mode again must leave the window state alone; changing to the single view must
    // reset it to live and stop the timer.
    State().ViewMode = kViewScan;
    App().Context().window.UiState = kUiScan;
    App().Form().tmrScan.SetEnabled(true);
    Change(kViewScan, 2, false);
    EXPECT_EQ(App().Context().window.UiState, kUiScan);
    Change(kViewSingle, 2, false);
    EXPECT_EQ(App().Context().window.UiState, kUiLive);
    EXPECT_FALSE(App().Form().tmrScan.Enabled());
    EXPECT_EQ(State().CurrentCamera, 2);
}

}  // namespace
}  // namespace pv::viewer::test
