// Pan/tilt from the main skin's ten pan/tilt elements, on the harness: the
// commands each element sends to the current camera's image control by
// family, the pause and the settle wait of a diagonal on the MPEG-4 cameras,
// the wait pointer, the guards, and the boxes of a command the camera
// refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "live_fixture.h"
#include "viewer/core/forms/frm_main.h"

namespace pv::viewer::test {
namespace {

constexpr dispatch::DispId kPanTiltCommandId = 0x74;

class PanTiltTest : public LiveFixture {
protected:
    // The commands the slot's image control was given, in order.
    std::vector<std::string> Commands(int slot) {
        std::vector<std::string> sent;
        for (const std::string& call : CamCalls(slot)) {
            if (call.starts_with("PT_CMD(")) {
                sent.push_back(call.substr(7, call.size() - 8));
            }
        }
        return sent;
    }
    // How long the wait pointer was shown, from the first change on; -1
    // when it was not shown or not taken back.
    std::int64_t WaitPointerTime() {
        const auto& changes = Runtime().PointerChanges();
        if (changes.size() != 2 || changes[0].shape != ui::PointerShape::Hourglass ||
            changes[1].shape != ui::PointerShape::Default) {
            return -1;
        }
        return changes[1].tick - changes[0].tick;
    }
};

// Each element sends its code; the MPEG-4 cameras (family 3) take a diagonal
// as the vertical, then after 100 ms the horizontal command, followed by a
// 3 s settle wait, and take no swing.
TEST_F(PanTiltTest, EachElementSendsItsCommandsByFamily) {
    struct Case {
        std::int32_t family;
        std::string element;
        std::vector<std::string> commands;
        std::int64_t waitAtLeast;  // the wait pointer's time
        std::int64_t waitBelow;
    };
    const Case cases[] = {
        {1, "PT-RD", {"8"}, 0, 1},
        {1, "PT-LU", {"0"}, 0, 1},
        {1, "PT-U", {"1"}, 0, 1},
        {1, "PT-RU", {"2"}, 0, 1},
        {1, "PT-L", {"3"}, 0, 1},
        {1, "PT-H", {"4"}, 0, 1},
        {1, "PT-R", {"5"}, 0, 1},
        {1, "PT-LD", {"6"}, 0, 1},
        {1, "PT-D", {"7"}, 0, 1},
        {1, "PT-S", {"52"}, 0, 1},
        {4, "PT-S", {"52"}, 0, 1},
        {50, "PT-D", {"7"}, 0, 1},
        {3, "PT-RD", {"7", "5"}, 3100, 3200},
        {3, "PT-LU", {"1", "3"}, 3100, 3200},
        {3, "PT-RU", {"1", "5"}, 3100, 3200},
        {3, "PT-LD", {"7", "3"}, 3100, 3200},
        {3, "PT-U", {"1"}, 0, 1},
        {3, "PT-H", {"4"}, 0, 1},
        {3, "PT-S", {}, 0, 1},
    };
    StartQuiet(2, [](int, CameraRecord& rec) { rec.SupplyPT = true; });
    State().CurrentCamera = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.element + " on family " + std::to_string(c.family));
        State().Cameras(2).Protocol = c.family;
        ClearAllCalls();
        Runtime().ClearRecords();
        ClickSkin(c.element);
        EXPECT_EQ(Commands(2), c.commands);
        EXPECT_TRUE(Commands(1).empty());
        const std::int64_t waited = WaitPointerTime();
        EXPECT_GE(waited, c.waitAtLeast);
        EXPECT_LT(waited, c.waitBelow);
    }
    EXPECT_TRUE(Runtime().Boxes().empty());
}

// The swing modes 0 and 1 have no element; their codes give 50 and 51, and
// nothing to an MPEG-4 camera. A free slot sends nothing and shows no wait
// pointer.
TEST_F(PanTiltTest, SwingCodesAndAFreeSlot) {
    StartQuiet(2, [](int slot, CameraRecord& rec) { rec.Protocol = slot == 1 ? 2 : 3; });
    CameraServices& cameras = *App().Services().cameras;
    cameras.SendPanTilt(1, 10);
    cameras.SendPanTilt(1, 11);
    cameras.SendPanTilt(1, 9);
    EXPECT_EQ(Commands(1), (std::vector<std::string>{"50", "51", "52"}));
    cameras.SendPanTilt(2, 10);
    cameras.SendPanTilt(2, 11);
    EXPECT_TRUE(Commands(2).empty());
    Runtime().ClearRecords();
    cameras.SendPanTilt(5, 1);
    EXPECT_TRUE(Commands(5).empty());
    EXPECT_TRUE(Runtime().PointerChanges().empty());
}

// The elements work for an assigned camera that can pan and tilt, in the
// live view only; "PT-S" not while it shows its disabled image.
TEST_F(PanTiltTest, TheElementsGuards) {
    StartQuiet(3, [](int slot, CameraRecord& rec) { rec.SupplyPT = slot != 2; });
    struct Case {
        std::string name;
        int current;
        std::int16_t uiState;
        std::string element;
        bool sent;
    };
    const Case cases[] = {
        {"a pan/tilt camera", 1, kUiLive, "PT-U", true},
        {"a camera without pan/tilt", 2, kUiLive, "PT-U", false},
        {"a free slot", 4, kUiLive, "PT-U", false},
        {"locked", 1, kUiLocked, "PT-U", false},
        {"the setting pages", 1, kUiSetting, "PT-U", false},
        {"the scan", 1, kUiScan, "PT-U", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        State().CurrentCamera = static_cast<std::int16_t>(c.current);
        App().Context().window.UiState = c.uiState;
        ClearAllCalls();
        ClickSkin(c.element);
        EXPECT_EQ(Commands(c.current).size(), c.sent ? 1u : 0u);
    }
    App().Context().window.UiState = kUiLive;
    State().CurrentCamera = 1;
    ui::SkinElement* swing = App().Form().sknMain().RootElement().FindElement("PT-S");
    ASSERT_NE(swing, nullptr);
    swing->ApplyLook(State().SkinButtonTable[23].StateTexts[3]);
    ClearAllCalls();
    ClickSkin("PT-S");
    EXPECT_TRUE(Commands(1).empty());
    swing->ApplyLook(State().SkinButtonTable[23].StateTexts[0]);
    ClickSkin("PT-S");
    EXPECT_EQ(Commands(1), std::vector<std::string>{"52"});
}

// A command that fails as a control call ends in the click's error box; the
// ordinary pointer comes back all the same.
TEST_F(PanTiltTest, AFailingCommandShowsTheClicksBoxAndRestoresThePointer) {
    StartQuiet(1, [](int, CameraRecord& rec) {
        rec.SupplyPT = true;
        rec.Protocol = 3;
    });
    CamOf(1).SetFailure(kPanTiltCommandId, dispatch::E_FAIL);
    ClickSkin("PT-RD");
    ASSERT_EQ(Runtime().Boxes().size(), 1u);
    EXPECT_EQ(Runtime().Boxes()[0].prompt, "Err_sknMain_Click");
    EXPECT_EQ(Runtime().Pointer(), ui::PointerShape::Default);
}

// The end of a command refused with an HTTP status of 400 to 409 shows that
// status's text and the camera's label; success and other statuses show
// nothing.
TEST_F(PanTiltTest, ARefusedCommandShowsTheHttpErrorWithTheCamerasLabel) {
    struct Case {
        int slot;
        std::int32_t status;
        std::string box;  // empty: none
    };
    const Case cases[] = {
        {2, 404, "HTTP 404: Not found : Camera 2"},
        {1, 400, "HTTP 400: Bad request : Camera 1"},
        {3, 409, "HTTP 409: Conflict : Camera 3"},
        {2, -1, ""},
        {2, 410, ""},
        {2, 399, ""},
        {2, 0, ""},
    };
    StartQuiet(3, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE("status " + std::to_string(c.status));
        Runtime().ClearRecords();
        CamOf(c.slot).Fire(10, {dispatch::Variant::I4(c.status)});
        if (c.box.empty()) {
            EXPECT_TRUE(Runtime().Boxes().empty());
            continue;
        }
        ASSERT_EQ(Runtime().Boxes().size(), 1u);
        EXPECT_EQ(Runtime().Boxes()[0].prompt, c.box);
        EXPECT_EQ(Runtime().Boxes()[0].style, ui::vbExclamation + ui::vbOKOnly);
        EXPECT_EQ(Runtime().Boxes()[0].title, State().AppTitle);
    }
}

}  // namespace
}  // namespace pv::viewer::test
