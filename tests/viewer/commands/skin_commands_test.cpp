// The layout buttons "Mode-1" to "Mode-8" and the page buttons "Up" and
// "Down" of the main skin, clicked as an operator clicks them: their guards
// against the window's state, the layout and page they show, the camera
// list row they select, and a failing control call ending in the command's
// error box.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "live_fixture.h"
#include "pv/viewer/core/view_modes.h"
#include "ui_driver.h"
#include "viewer/core/forms/frm_main.h"
#include "viewer/mainwindow/layout_tables.h"

namespace pv::viewer::test {
namespace {

class SkinCommandsTest : public LiveFixture {
protected:
    void Click(std::string_view element) {
        testkit::ui::ClickElement(App().Form().sknMain(), element, &Runtime());
    }
    void Show(std::int32_t mode, int position) {
        App().Services().mainWindow->ChangeViewMode(mode, static_cast<std::int16_t>(position),
                                                    true);
    }
    std::int16_t Page() { return App().Context().window.m_iPage; }
    PanelRect Rect(int panel) {
        const QRect g = App().Form().PicCam(panel).widget()->geometry();
        return {g.x(), g.y(), g.width(), g.height()};
    }
};

// Each layout button shows its layout from list position 1 whatever page
// was shown before; the button of the layout already shown does nothing.
TEST_F(SkinCommandsTest, LayoutButtonsShowTheirLayoutFromTheFirstPosition) {
    struct Case {
        std::int32_t mode;
        int position;  // shown before the click
        std::string button;
        std::int32_t viewMode;
        int page;
        int pageStart;
        int current;
    };
    const Case cases[] = {
        {kViewSingle, 1, "Mode-2", kViewFour, 1, 1, 1},
        {kViewFour, 9, "Mode-3", kViewSix, 1, 1, 1},
        {kViewSix, 13, "Mode-4", kViewEight, 1, 1, 1},
        {kViewFour, 5, "Mode-5", kViewNine, 1, 1, 1},
        {kViewFour, 5, "Mode-6", kViewTen, 1, 1, 1},
        {kViewFour, 5, "Mode-7", kViewThirteen, 1, 1, 1},
        {kViewFour, 13, "Mode-8", kViewSixteen, 1, 1, 1},
        {kViewSixteen, 7, "Mode-1", kViewSingle, 1, 1, 1},
        // Already shown: the page stays, list position 1 does not come back.
        {kViewSingle, 5, "Mode-1", kViewSingle, 1, 1, 5},
        {kViewFour, 9, "Mode-2", kViewFour, 3, 9, 9},
    };
    StartQuiet(16, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button + " after mode " + std::to_string(c.mode) + " at " +
                     std::to_string(c.position));
        Show(c.mode, c.position);
        Click(c.button);
        EXPECT_EQ(State().ViewMode, c.viewMode);
        EXPECT_EQ(Page(), c.page);
        EXPECT_EQ(State().PageStart, c.pageStart);
        EXPECT_EQ(State().CurrentCamera, c.current);
        if (c.viewMode != kViewSingle) {
            const Layout* layout = MultiPanelLayout(c.viewMode);
            ASSERT_NE(layout, nullptr);
            for (std::size_t k = 0; k < layout->places.size() && k < 16; ++k) {
                const int panel = c.pageStart + static_cast<int>(k);
                if (panel <= 26) {
                    EXPECT_EQ(Rect(panel), layout->places[k].panel) << "panel " << panel;
                }
            }
        } else {
            EXPECT_EQ(Rect(c.current), kSingleViewPanel);
        }
        EXPECT_EQ(App().Form().pvlbPanel().SelectedRow(), c.current - 1);
    }
}

// The window's state decides: loading, locked and the setting pages take no
// layout button; the automatic scan does, and the click leaves the scan.
TEST_F(SkinCommandsTest, LayoutButtonsByTheWindowsState) {
    struct Case {
        std::int16_t uiState;
        bool taken;
    };
    const Case cases[] = {
        {kUiLoading, false}, {kUiLocked, false}, {kUiSetting, false}, {kUiScan, true}};
    StartQuiet(16, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE("UiState " + std::to_string(c.uiState));
        Show(kViewSingle, 1);
        App().Context().window.UiState = c.uiState;
        if (c.uiState == kUiScan) {
            State().ViewMode = kViewScan;
            App().Form().tmrScan.SetEnabled(true);
        }
        Click("Mode-3");
        EXPECT_EQ(State().ViewMode, c.taken ? kViewSix : kViewSingle);
        if (c.taken) {
            EXPECT_EQ(App().Context().window.UiState, kUiLive);
            EXPECT_FALSE(App().Form().tmrScan.Enabled());
            EXPECT_EQ(State().PageStart, 1);
        } else {
            EXPECT_EQ(App().Context().window.UiState, c.uiState);
        }
        App().Context().window.UiState = kUiLive;
    }
}

struct PagingCase {
    std::string name;
    int cameras;
    std::int32_t mode;
    std::string button;
    std::vector<int> pageStarts;  // after each click
};

void PrintTo(const PagingCase& c, std::ostream* os) {
    *os << c.name;
}

class PageButtonsTest : public SkinCommandsTest,
                        public ::testing::WithParamInterface<PagingCase> {};

// "Down" and "Up" turn the pages of the shown layout with wrap-around; in
// the single view a page is one camera. Each click makes the first camera of
// the new page current and selects its row of the camera list.
TEST_P(PageButtonsTest, TurnThePagesWithWrapAround) {
    const PagingCase& c = GetParam();
    StartQuiet(c.cameras, nullptr);
    Show(c.mode, 1);
    for (std::size_t k = 0; k < c.pageStarts.size(); ++k) {
        SCOPED_TRACE("click " + std::to_string(k + 1));
        Click(c.button);
        const int start = c.pageStarts[k];
        EXPECT_EQ(State().ViewMode, c.mode);
        EXPECT_EQ(State().PageStart, start);
        EXPECT_EQ(State().CurrentCamera, start);
        EXPECT_EQ(App().Form().pvlbPanel().SelectedRow(), start - 1);
        if (c.mode == kViewSingle) {
            EXPECT_EQ(Rect(start), kSingleViewPanel);
        } else if (c.mode != kViewSixteen) {
            EXPECT_EQ(Page(), (start - 1) / CamerasPerPage(c.mode) + 1);
            EXPECT_EQ(Rect(start), MultiPanelLayout(c.mode)->places[0].panel);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, PageButtonsTest,
    ::testing::Values(PagingCase{"FiveInFourPanelsDown", 5, kViewFour, "Down", {5, 1, 5}},
                      PagingCase{"FiveInFourPanelsUp", 5, kViewFour, "Up", {5, 1}},
                      PagingCase{"SixteenInFourPanelsDown", 16, kViewFour, "Down", {5, 9, 13, 1}},
                      PagingCase{"SixteenInFourPanelsUp", 16, kViewFour, "Up", {13, 9, 5, 1}},
                      PagingCase{"ThirteenInSixPanels", 13, kViewSix, "Down", {7, 13, 1}},
                      PagingCase{"FourteenInThirteenPanels", 14, kViewThirteen, "Up", {14, 1}},
                      PagingCase{"ThreeInTheSingleViewDown", 3, kViewSingle, "Down", {2, 3, 1, 2}},
                      PagingCase{"ThreeInTheSingleViewUp", 3, kViewSingle, "Up", {3, 2, 1, 3}},
                      // Everything on one page, or a layout without pages: nothing moves.
                      PagingCase{"FourInFourPanels", 4, kViewFour, "Down", {1, 1}},
                      PagingCase{"NineInNinePanels", 9, kViewNine, "Up", {1}},
                      PagingCase{"SixteenInSixteenPanels", 16, kViewSixteen, "Down", {1, 1}}),
    [](const ::testing::TestParamInfo<PagingCase>& info) { return info.param.name; });

// The page buttons work in the live view only.
TEST_F(SkinCommandsTest, PageButtonsOnlyInTheLiveView) {
    StartQuiet(16, nullptr);
    for (const std::int16_t uiState : {kUiLoading, kUiLocked, kUiSetting, kUiScan}) {
        Show(kViewFour, 1);
        App().Context().window.UiState = uiState;
        Click("Down");
        Click("Up");
        Click("Up");
        EXPECT_EQ(State().PageStart, 1) << uiState;
        EXPECT_EQ(Page(), 1) << uiState;
        App().Context().window.UiState = kUiLive;
    }
}

// A control call that fails while a layout is shown ends the command with
// its error box; a button of a command not built does nothing.
TEST_F(SkinCommandsTest, AFailingControlCallShowsTheCommandsErrorBox) {
    StartQuiet(4, nullptr);
    Click("E-Map");
    Click("Server");
    EXPECT_TRUE(Runtime().Boxes().empty());
    EXPECT_EQ(State().ViewMode, kViewSingle);
    CamOf(1).SetFailure(0x9, dispatch::E_FAIL);  // PreviewWidth
    Click("Mode-2");
    ASSERT_EQ(Runtime().Boxes().size(), 1u);
    EXPECT_EQ(Runtime().Boxes()[0].prompt, "Err_sknMain_Click");
    EXPECT_EQ(Runtime().Boxes()[0].style & ui::vbCritical, ui::vbCritical);
}

}  // namespace
}  // namespace pv::viewer::test
