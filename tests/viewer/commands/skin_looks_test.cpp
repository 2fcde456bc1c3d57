// The looks of the main skin's command elements: what pressing, hovering,
// leaving and releasing gives each element by the window's state and the
// current camera, the looks of all 35 by the window's state, the pan/tilt
// elements and the lit border for the current camera, and the tool tips.
#include <gtest/gtest.h>

#include <string>

#include "operate_fixture.h"
#include "pv/viewer/core/view_modes.h"

namespace pv::viewer::test {
namespace {

// The disabled word starts at the seventh character and ends before the
// next blank; without such a blank, or with a blank there, there is none.
TEST(DisabledWordTest, TakesTheWordFromTheSeventhCharacter) {
    struct Case {
        std::string text;
        std::optional<std::string> word;
    };
    const Case cases[] = {
        {"Image PT-S_D -", "PT-S_D"},
        {"Image X -", "X"},
        {"Image  PT-S_D -", std::nullopt},  // the seventh character is a blank
        {"Image PT-S_D", std::nullopt},     // no blank after it
        {"Image", std::nullopt},
        {"", std::nullopt},
        {"BgColor 255 -", "r"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DisabledWord(c.text), c.word) << '"' << c.text << '"';
    }
}

enum class Mouse { Over, Leave, Press, RightPress, ReleaseIn, ReleaseOut, RightRelease };

enum CameraFlag : unsigned {
    kPanTilt = 1,
    kAssigned = 2,
    kRecording = 4,
    kStarted = 8,
    kAudioOn = 16,
    kRotated = 32,
    kZoomed = 64,  // the window shows the digital zoom
};

struct MouseCase {
    const char* element;
    Mouse mouse;
    std::int16_t uiState;
    std::int32_t family;
    unsigned flags;
    std::int16_t statusMode;
    int before;  // the look given before the mouse acts
    int after;
};

class SkinLooksTest : public OperateFixture {
protected:
    void SetCamera(std::int32_t family, unsigned flags) {
        CameraRecord& camera = Camera(1);
        State().CurrentCamera = 1;
        camera.Protocol = family;
        camera.SupplyPT = (flags & kPanTilt) != 0;
        camera.Assign = (flags & kAssigned) != 0;
        camera.IsRecording = (flags & kRecording) != 0;
        camera.Enable = (flags & kStarted) != 0;
        camera.AudioOn = (flags & kAudioOn) != 0;
        camera.RotateAngle = (flags & kRotated) != 0 ? 180 : 0;
        State().ViewMode = (flags & kZoomed) != 0 ? kViewZoom : kViewSingle;
    }
};

// One mouse action on one element, from a known look: the look it leaves.
TEST_F(SkinLooksTest, MouseActionsByStateAndCamera) {
    constexpr std::int16_t live = kUiLive;
    constexpr unsigned on = kAssigned;
    constexpr unsigned pt = kAssigned | kPanTilt;
    const MouseCase cases[] = {
        {"Power", Mouse::Over, live, 1, on, 0, kLookNormal, kLookHover},
        {"Power", Mouse::Press, kUiScan, 1, on, 0, kLookNormal, kLookPressed},
        {"Power", Mouse::Over, kUiLocked, 1, on, 0, kLookDisabled, kLookDisabled},
        {"Power", Mouse::Press, kUiLoading, 1, on, 0, kLookDisabled, kLookDisabled},
        {"Record", Mouse::Over, kUiScan, 1, on, 0, kLookDisabled, kLookDisabled},
        {"Lock", Mouse::Press, kUiSetting, 1, on, 0, kLookDisabled, kLookDisabled},
        {"System", Mouse::Over, live, 1, on, 0, kLookNormal, kLookHover},
        {"Mode-3", Mouse::Over, kUiScan, 1, on, 0, kLookPressed, kLookHover},
        {"Mode-Scan", Mouse::Leave, kUiScan, 1, on, 0, kLookPressed, kLookNormal},
        {"Up", Mouse::Press, live, 1, on, 0, kLookNormal, kLookPressed},
        {"Down", Mouse::RightPress, live, 1, on, 0, kLookHover, kLookHover},
        {"Down", Mouse::RightRelease, live, 1, on, 0, kLookPressed, kLookPressed},
        {"Down", Mouse::ReleaseIn, live, 1, on, 0, kLookPressed, kLookHover},
        {"Down", Mouse::ReleaseOut, live, 1, on, 0, kLookPressed, kLookNormal},
        {"E-Map", Mouse::Over, live, 1, on, 0, kLookNormal, kLookNormal},
        {"Server", Mouse::Press, live, 1, on, 0, kLookNormal, kLookNormal},
        // The pan/tilt elements follow a camera that can pan and tilt only.
        {"PT-U", Mouse::Over, live, 1, pt, 0, kLookNormal, kLookHover},
        {"PT-U", Mouse::Over, live, 1, on, 0, kLookNormal, kLookNormal},
        {"PT-U", Mouse::Press, kUiScan, 1, pt, 0, kLookNormal, kLookNormal},
        {"PT-H", Mouse::Leave, live, 4, pt, 0, kLookPressed, kLookNormal},
        {"PT-S", Mouse::Over, live, 1, pt, 0, kLookNormal, kLookHover},
        // ... and those showing their disabled image keep it.
        {"PT-S", Mouse::Over, live, 3, pt, 0, kLookDisabled, kLookDisabled},
        {"PT-S", Mouse::Leave, live, 4, pt, 0, kLookDisabled, kLookDisabled},
        {"PT-LU", Mouse::Press, live, 4, pt, 0, kLookDisabled, kLookDisabled},
        {"PT-RD", Mouse::ReleaseOut, live, 4, pt, 0, kLookDisabled, kLookDisabled},
        {"PT-LU", Mouse::Press, live, 1, pt, 0, kLookNormal, kLookPressed},
        // The status button is pressed while the details show.
        {"Status", Mouse::Over, live, 1, on, 0, kLookNormal, kLookHover},
        {"Status", Mouse::Over, live, 1, on, 1, kLookPressed, kLookPressed},
        {"Status", Mouse::Leave, live, 1, on, 1, kLookHover, kLookPressed},
        {"Status", Mouse::Leave, live, 1, on, 0, kLookHover, kLookNormal},
        {"Connect", Mouse::Leave, live, 1, on | kStarted, 0, kLookHover, kLookPressed},
        {"Connect", Mouse::Leave, live, 1, on, 0, kLookHover, kLookNormal},
        {"Connect", Mouse::Over, live, 1, 0, 0, kLookDisabled, kLookDisabled},
        {"Snapshot", Mouse::Press, live, 1, on, 0, kLookNormal, kLookPressed},
        {"Snapshot", Mouse::Press, live, 1, 0, 0, kLookDisabled, kLookDisabled},
        // Rotate: not for the MPEG-4 families, not while recording.
        {"Rotate", Mouse::Over, live, 3, on, 0, kLookNormal, kLookDisabled},
        {"Rotate", Mouse::Over, live, 5, on, 0, kLookNormal, kLookDisabled},
        {"Rotate", Mouse::Leave, live, 5, on, 0, kLookHover, kLookDisabled},
        {"Rotate", Mouse::Press, live, 3, on, 0, kLookNormal, kLookNormal},
        {"Rotate", Mouse::Over, live, 1, on | kRecording, 0, kLookNormal, kLookNormal},
        {"Rotate", Mouse::Leave, live, 1, on | kRecording, 0, kLookHover, kLookDisabled},
        {"Rotate", Mouse::Press, live, 1, on | kRecording, 0, kLookNormal, kLookNormal},
        {"Rotate", Mouse::Leave, live, 1, on | kRotated, 0, kLookHover, kLookPressed},
        {"Rotate", Mouse::Leave, live, 2, on, 0, kLookHover, kLookNormal},
        {"Rotate", Mouse::ReleaseOut, live, 1, on, 0, kLookPressed, kLookNormal},
        // Audio: only the families with sound.
        {"Audio", Mouse::Over, live, 0, on, 0, kLookDisabled, kLookDisabled},
        {"Audio", Mouse::Press, live, 50, on, 0, kLookDisabled, kLookDisabled},
        {"Audio", Mouse::Over, live, 4, on, 0, kLookNormal, kLookHover},
        {"Audio", Mouse::Leave, live, 3, on | kAudioOn, 0, kLookHover, kLookPressed},
        {"Audio", Mouse::Leave, live, 5, on, 0, kLookHover, kLookNormal},
        {"Zoom", Mouse::Leave, live, 1, on | kZoomed, 0, kLookHover, kLookPressed},
        {"Zoom", Mouse::Leave, live, 1, on, 0, kLookHover, kLookNormal},
    };
    StartQuiet(1, nullptr);
    for (const MouseCase& c : cases) {
        const int id = SkinElementIdOf(c.element);
        SCOPED_TRACE(std::string(c.element) + " action " +
                     std::to_string(static_cast<int>(c.mouse)) + " state " +
                     std::to_string(c.uiState) + " family " + std::to_string(c.family) + " flags " +
                     std::to_string(c.flags));
        Window().UiState = kUiLive;
        SetCamera(c.family, c.flags);
        Window().StatusPanelMode = c.statusMode;
        // Shown, so that the handler's own condition decides.
        Element(c.element).SetElementLevel(0);
        MoveTo(kAwayFromElements);
        Window().UiState = c.uiState;
        const QPoint centre = Centre(c.element);
        switch (c.mouse) {
            case Mouse::Over:
                Give(id, c.before);
                MoveTo(centre);
                break;
            case Mouse::Leave:
                MoveTo(centre);
                Give(id, c.before);
                MoveTo(kAwayFromElements);
                break;
            case Mouse::Press:
            case Mouse::RightPress:
                MoveTo(centre);
                Give(id, c.before);
                Press(centre, c.mouse == Mouse::Press ? ui::kLeftButton : ui::kRightButton);
                break;
            case Mouse::ReleaseIn:
            case Mouse::ReleaseOut:
            case Mouse::RightRelease: {
                const int button =
                    c.mouse == Mouse::RightRelease ? ui::kRightButton : ui::kLeftButton;
                MoveTo(centre);
                Press(centre, button);
                Give(id, c.before);
                Release(c.mouse == Mouse::ReleaseOut ? kAwayFromElements : centre, button);
                break;
            }
        }
        EXPECT_EQ(LookShown(id), c.after);
        // Let go of a press before the next case.
        Window().UiState = kUiLoading;
        if (c.mouse == Mouse::Press || c.mouse == Mouse::RightPress) {
            Release(kAwayFromElements,
                    c.mouse == Mouse::Press ? ui::kLeftButton : ui::kRightButton);
        }
    }
    EXPECT_TRUE(Runtime().Boxes().empty());
}

// A release gives the hover look only with the cursor strictly inside the
// element's rectangle, which for an element of a group lies where the group
// puts it; a cursor on an edge is outside.
TEST_F(SkinLooksTest, ReleaseTestsTheCursorAgainstTheElementsRectangle) {
    StartQuiet(1, nullptr);
    const QRect rect = Element("Down").AbsoluteRect();
    const int left = rect.x();
    const int top = rect.y();
    const int right = rect.x() + rect.width();
    const int bottom = rect.y() + rect.height();
    const int midX = rect.center().x();
    const int midY = rect.center().y();
    struct Case {
        QPoint at;
        int look;
    };
    const Case cases[] = {
        {{left + 1, top + 1}, kLookHover},
        {{right - 1, bottom - 1}, kLookHover},
        {{left, midY}, kLookNormal},
        {{right, midY}, kLookNormal},
        {{midX, top}, kLookNormal},
        {{midX, bottom}, kLookNormal},
        {{right + 5, bottom + 5}, kLookNormal},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.at.x()) + "," + std::to_string(c.at.y()));
        MoveTo(rect.center());
        Press(rect.center());
        Give(kSkinDown, kLookPressed);
        Release(c.at);
        EXPECT_EQ(LookShown(kSkinDown), c.look);
    }
}

// The looks of all 35 elements by the window's state, one letter per
// element in id order: N normal, P pressed, H hover (the look each had
// before: kept), D disabled. The status panel's refresh that follows sets
// the camera buttons (29 to 34) in the live view.
TEST_F(SkinLooksTest, RefreshButtonStatesByTheWindowsState) {
    struct Case {
        std::int16_t uiState;
        std::int32_t family;
        bool panTilt;
        std::string looks;
    };
    //                 Power..Lock E-Map,Server Up..Mode-Scan  PT-LU..PT-RD  Status..Zoom
    const Case cases[] = {
        {kUiLive, 1, true,
         "NNNNN"
         "HH"
         "NNNNNNNNNNNN"
         "NNNNNNNNNN"
         "NNNNDN"},
        {kUiLive, 3, true,
         "NNNNN"
         "HH"
         "NNNNNNNNNNNN"
         "NNNNDNNNNN"
         "NNDNNN"},
        {kUiLive, 4, true,
         "NNNNN"
         "HH"
         "NNNNNNNNNNNN"
         "DNDNDNNDND"
         "NNNNNN"},
        {kUiLive, 1, false,
         "NNNNN"
         "HH"
         "NNNNNNNNNNNN"
         "HHHHHHHHHH"
         "NNNNDN"},
        {kUiLocked, 1, true,
         "DDDDP"
         "DD"
         "DDDDDDDDDDDD"
         "DDDDDDDDDD"
         "DDDDDD"},
        {kUiSetting, 1, true,
         "DDDPD"
         "DD"
         "DDDDDDDDDDDD"
         "DDDDDDDDDD"
         "DDDDDD"},
        {kUiScan, 1, true,
         "HDDDD"
         "DD"
         "DDPPPPPPPPPP"
         "DDDDDDDDDD"
         "DDDDDD"},
        {kUiLoading, 1, true,
         "DDDDD"
         "DD"
         "DDDDDDDDDDDD"
         "DDDDDDDDDD"
         "DDDDDD"},
    };
    StartQuiet(1, nullptr);
    MoveTo(kAwayFromElements);
    for (const Case& c : cases) {
        SCOPED_TRACE("state " + std::to_string(c.uiState) + " family " + std::to_string(c.family) +
                     (c.panTilt ? " pan/tilt" : ""));
        ASSERT_EQ(c.looks.size(), 35u);
        Window().UiState = kUiLive;
        State().ViewMode = kViewSingle;
        Camera(1).Protocol = c.family;
        Camera(1).SupplyPT = c.panTilt;
        Cmds().PutActiveBorder(1);
        for (int id = 0; id < kSkinElements; ++id) {
            Give(id, kLookHover);
        }
        Window().UiState = c.uiState;
        Cmds().RefreshButtonStates();
        for (int id = 0; id < kSkinElements; ++id) {
            const int shown = LookShown(id);
            const char letter = shown < 0 ? '?' : "NPHD"[shown];
            EXPECT_EQ(letter, c.looks[static_cast<std::size_t>(id)])
                << kSkinElementNames[static_cast<std::size_t>(id)];
            // The tool tip goes with a usable element only (the camera
            // buttons change after the tool tips are set).
            if (id >= kSkinStatus) {
                continue;
            }
            const bool panTiltHidden = id >= 19 && id <= 28 && !c.panTilt;
            const std::string tip = c.looks[static_cast<std::size_t>(id)] == 'D' || panTiltHidden
                                        ? std::string()
                                        : State()
                                              .SkinButtonTable[static_cast<std::size_t>(id)]
                                              .StateTexts[kToolTipColumn];
            EXPECT_EQ(Element(kSkinElementNames[static_cast<std::size_t>(id)]).ToolTipText(), tip)
                << kSkinElementNames[static_cast<std::size_t>(id)];
        }
    }
}

// The lit border marks the current camera's panel in the layouts of more
// than one panel; the pan/tilt elements are usable for an assigned camera
// that pans and tilts, outside the scan.
TEST_F(SkinLooksTest, ActiveBorderAndPanTiltElementsFollowTheCurrentCamera) {
    struct Case {
        std::int32_t viewMode;
        std::int32_t family;
        bool panTilt;
        bool assigned;
        int lit;  // the panel with the lit border, 0 for none
        bool usable;
        std::string looks;  // PT-LU .. PT-RD while usable
    };
    const Case cases[] = {
        {kViewFour, 1, true, true, 2, true, "NNNNNNNNNN"},
        {kViewSixteen, 4, true, true, 2, true, "DNDNDNNDND"},
        {kViewNine, 3, true, true, 2, true, "NNNNDNNNNN"},
        {kViewSingle, 1, true, true, 0, true, "NNNNNNNNNN"},
        {kViewScan, 1, true, true, 0, false, ""},
        {kViewFour, 1, false, true, 2, false, ""},
        {kViewFour, 1, true, false, 2, false, ""},
    };
    StartQuiet(3, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.viewMode) + " family " + std::to_string(c.family) +
                     (c.panTilt ? " pan/tilt" : "") + (c.assigned ? " assigned" : ""));
        State().ViewMode = c.viewMode;
        State().CurrentCamera = 1;
        Camera(1).Protocol = c.family;
        Camera(1).SupplyPT = c.panTilt;
        Camera(1).Assign = c.assigned;
        Cmds().PutActiveBorder(2);
        for (int panel = 1; panel <= 16; ++panel) {
            const std::uint32_t colour = panel == c.lit ? 255 : 0;
            for (const char* border : {"Top", "Bottom", "Left", "Right"}) {
                const ui::Look& look =
                    App().Form().sknCam(panel).RootElement().ElementByName(border).CurrentLook();
                EXPECT_EQ(look.bgColor, colour) << "panel " << panel << ' ' << border;
            }
        }
        for (int id = 19; id <= 28; ++id) {
            const auto& row = State().SkinButtonTable[static_cast<std::size_t>(id)];
            ui::SkinElement& element = Element(kSkinElementNames[static_cast<std::size_t>(id)]);
            SCOPED_TRACE(element.Name());
            EXPECT_EQ(element.ElementLevel(), c.usable ? 0 : ui::kSkinLevelHidden);
            if (c.usable) {
                EXPECT_EQ("NPHD"[LookShown(id)], c.looks[static_cast<std::size_t>(id - 19)]);
                EXPECT_EQ(element.ExtraText(), row.StateTexts[kExtraColumn]);
                EXPECT_EQ(element.HintText(), row.StateTexts[kToolTipColumn]);
                EXPECT_EQ(element.ElementFlags(), 18);
            } else {
                EXPECT_EQ(element.ExtraText(), "");
                EXPECT_EQ(element.HintText(), "");
                EXPECT_EQ(element.ElementFlags(), 2);
            }
        }
    }
}

// A tool tip is cleared for an element without an image, for one whose
// image is named in its disabled look and for one out of use.
TEST_F(SkinLooksTest, ToolTipsOnlyForUsableElements) {
    StartQuiet(1, nullptr);
    Window().UiState = kUiLive;
    Cmds().RefreshButtonStates();
    struct Case {
        const char* element;
        const char* look;  // applied before the tool tips are set
        int level;
        bool tip;
    };
    const Case cases[] = {
        {"Power", "Image Power_N -", 0, true},      {"Power", "BgColor 0 -", 0, false},  // no image
        {"Lock", "Image Lock_D -", 0, false},        // its disabled image
        {"Record", "Image Record_H -", 255, false},  // out of use
        {"Record", "Image Record_H -", 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.element) + " " + c.look);
        Element(c.element).ApplyLook(c.look);
        Element(c.element).SetElementLevel(c.level);
        Cmds().SkinToolTips();
        const int id = SkinElementIdOf(c.element);
        EXPECT_EQ(
            Element(c.element).ToolTipText(),
            c.tip ? State().SkinButtonTable[static_cast<std::size_t>(id)].StateTexts[kToolTipColumn]
                  : std::string());
        Element(c.element).SetElementLevel(0);
    }
}

}  // namespace
}  // namespace pv::viewer::test
