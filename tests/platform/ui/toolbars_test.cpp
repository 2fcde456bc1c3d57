// The pop-up menu component and its layout files, driven through real menus
// on offscreen Qt.
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>

#include <string>
#include <vector>

#include "platform/ui/fake_runtime.h"
#include "platform/ui/toolbar_layout.h"
#include "platform/ui/toolbars.h"
#include "program_folder.h"
#include "ui_driver.h"
#include "ui_environment.h"

namespace pv::ui {
namespace {

using testkit::ui::ChooseTool;
using testkit::ui::EntriesOf;

TEST(ToolLayout, RefusesBrokenLayoutsWithAClearMessage) {
    struct Case {
        const char* name;
        const char* text;
        const char* errorPart;
    };
    // Some rows refuse a value, others a relation between tools. The "holds itself" rows cover a
    // menu that lists itself and a longer ring, M to N to O and back to M, which a check of direct
    // items alone would miss.
    const Case cases[] = {
        {"unknown type", "[A]\nType=Slider\n", "[A] Type"},
        {"bad enabled flag", "[A]\nEnabled=yes\n", "[A] Enabled"},
        {"bad state", "[A]\nType=Check\nState=2\n", "[A] State"},
        {"items of a button", "[A]\nItems=B\n[B]\n", "only a tool of Type=Menu"},
        {"unknown item", "[M]\nType=Menu\nItems=A, Nope\n[A]\n", "no tool \"Nope\""},
        {"empty item", "[M]\nType=Menu\nItems=A,,A\n[A]\n", "an empty entry"},
        {"menu in itself", "[M]\nType=Menu\nItems=M\n", "holds itself"},
        {"menus in each other",
         "[M]\nType=Menu\nItems=N\n[N]\nType=Menu\nItems=O\n[O]\n"
         "Type=Menu\nItems=M\n",
         "holds itself"},
        {"separator as a tool", "[-]\n", "is not \"-\""},
    };
    for (const Case& c : cases) {
        const ToolLayoutParse parsed = ParseToolLayout(c.text);
        EXPECT_FALSE(parsed) << c.name;
        EXPECT_NE(parsed.error.find(c.errorPart), std::string::npos)
            << c.name << ": " << parsed.error;
    }
    // An unknown key is no error: the layout still loads and the key ends up in warnings.
    const ToolLayoutParse warned = ParseToolLayout("[A]\nCaption=a\nColour=red\n");
    ASSERT_TRUE(warned) << warned.error;
    ASSERT_EQ(warned.layout.warnings.size(), 1u);
    EXPECT_NE(warned.layout.warnings[0].find("[A] Colour"), std::string::npos);
}

TEST(ToolLayout, ASubMenuMaySitInTwoMenus) {
    // Inner is reached twice, directly from Outer and again through Other. That is no ring, so the
    // check for menus holding themselves must not refuse a tool merely because it has been met
    // before.
    const ToolLayoutParse parsed = ParseToolLayout(
        "[Outer]\nType=Menu\nItems=Inner, -, Other\n[Other]\nType=Menu\nItems=Inner\n"
        "[Inner]\nType=Menu\nItems=Leaf\n[Leaf]\nType=Check\nState=1\nEnabled=0\n");
    ASSERT_TRUE(parsed) << parsed.error;
    // The separator stays in the item list but is no tool, so four sections give four tools. They
    // keep the file's order, which makes index 3 Leaf.
    ASSERT_EQ(parsed.layout.tools.size(), 4u);
    EXPECT_EQ(parsed.layout.tools[0].items, (std::vector<std::string>{"Inner", "-", "Other"}));
    EXPECT_EQ(parsed.layout.tools[3].kind, ToolKind::Check);
    EXPECT_EQ(parsed.layout.tools[3].state, 1);
    EXPECT_FALSE(parsed.layout.tools[3].enabled);
}

// The viewer's own layout, loaded as the main window loads it.
class ViewerMenus : public ::testing::Test {
protected:
    void SetUp() override {
        // ASSERT in SetUp makes a failed load skip the test body, so the tests below can rely on
        // the tools being there.
        const ToolLoad loaded = toolbars_.LoadLayout(folder_.LanguageFolder() / "main.atb");
        ASSERT_TRUE(loaded) << loaded.error;
        EXPECT_TRUE(loaded.warnings.empty());
        // The record holds the state as it is inside the handler, for example "ID_AUDIO:1", so a
        // test can tell whether the state changed before or after the call.
        toolbars_.SetOnToolClick([this](Tool& tool) {
            clicks_.push_back(tool.ID() + ":" + std::to_string(tool.State()));
        });
        runtime_.SetCursorPosition({200, 150});
    }
    void TearDown() override {
        // OpenPopup gives null when no menu is open. A menu that a test left open is closed here,
        // before the members it works with are destroyed.
        if (QMenu* open = toolbars_.OpenPopup()) {
            open->close();
        }
    }

    testkit::ui::TempProgramFolder folder_;
    FakeRuntime runtime_;
    // Declared after runtime_ because it takes a reference to it: members are built in this order
    // and destroyed in reverse, so the runtime outlives the menus.
    ToolBars toolbars_{runtime_};
    std::vector<std::string> clicks_;
};

TEST_F(ViewerMenus, HoldTheMenusTheMainWindowShows) {
    EXPECT_EQ(EntriesOf(*toolbars_.Tools("ID_POWERMENU").Menu()),
              (std::vector<std::string>{"ID_EXIT", "ID_MINIMIZE"}));
    EXPECT_EQ(
        EntriesOf(*toolbars_.Tools("ID_RECORDMENU").Menu()),
        (std::vector<std::string>{"ID_MANUAL_RECORD", "ID_SCHEDULE_RECORD", "ID_MOTION_RECORD"}));
    std::vector<std::string> camera;
    for (const std::string& entry : EntriesOf(*toolbars_.Tools("ID_CAMMENU").Menu())) {
        // Separators are left out, so the check covers which tools there are and their order, but
        // not how they are grouped.
        if (entry != "-") {
            camera.push_back(entry);
        }
    }
    EXPECT_EQ(camera,
              (std::vector<std::string>{"ID_CONNECT", "ID_SNAPSHOT", "ID_ROTATE", "ID_AUDIO",
                                        "ID_ZOOMMODE", "ID_TRIG1", "ID_TRIG2", "ID_RECORDMENU"}));
    for (const char* check :
         {"ID_ROTATE", "ID_AUDIO", "ID_MANUAL_RECORD", "ID_SCHEDULE_RECORD", "ID_MOTION_RECORD"}) {
        EXPECT_EQ(toolbars_.Tools(check).Kind(), ToolKind::Check) << check;
    }
    EXPECT_EQ(toolbars_.Tools("ID_EXIT").Caption(), "Exit");
    EXPECT_EQ(toolbars_.FindTool("id_exit"), nullptr) << "IDs are compared exactly";
    EXPECT_THROW(toolbars_.Tools("ID_NONE"), ToolBarsError);
    EXPECT_THROW(toolbars_.ShowPopup("ID_EXIT"), ToolBarsError) << "a button is no menu";
}

TEST_F(ViewerMenus, ShowPopupOpensTheMenuAtThePointer) {
    toolbars_.ShowPopup("ID_POWERMENU");
    QMenu* open = toolbars_.OpenPopup();
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open, toolbars_.Tools("ID_POWERMENU").Menu());
    EXPECT_EQ(open->pos(), QPoint(200, 150));
    EXPECT_TRUE(clicks_.empty()) << "showing a menu chooses nothing";
}

TEST_F(ViewerMenus, ACheckToolChangesItsStateAndRaisesToolClickOnce) {
    Tool& audio = toolbars_.Tools("ID_AUDIO");
    EXPECT_EQ(audio.State(), 0);
    toolbars_.ShowPopup("ID_CAMMENU");
    ASSERT_TRUE(ChooseTool(toolbars_, "ID_AUDIO"));
    EXPECT_EQ(clicks_, (std::vector<std::string>{"ID_AUDIO:1"}))
        << "the state has changed when ToolClick is raised";
    EXPECT_EQ(audio.State(), 1);
    EXPECT_EQ(toolbars_.OpenPopup(), nullptr) << "the choice closes the menu";

    // The first choice closed the menu, so it has to be shown again. The second choice takes the
    // state from 1 back to 0.
    toolbars_.ShowPopup("ID_CAMMENU");
    ASSERT_TRUE(ChooseTool(toolbars_, "ID_AUDIO"));
    EXPECT_EQ(clicks_, (std::vector<std::string>{"ID_AUDIO:1", "ID_AUDIO:0"}));
}

TEST_F(ViewerMenus, StatesCaptionsAndFlagsSetFromCodeRaiseNothing) {
    for (const char* id : {"ID_MANUAL_RECORD", "ID_SCHEDULE_RECORD", "ID_MOTION_RECORD"}) {
        toolbars_.Tools(id).SetState(1);
        EXPECT_EQ(toolbars_.Tools(id).State(), 1);
        // The tool's state and the check mark of its QAction must stay in step, although no click
        // is raised.
        EXPECT_TRUE(toolbars_.Tools(id).Action()->isChecked());
        toolbars_.Tools(id).SetState(0);
        EXPECT_EQ(toolbars_.Tools(id).State(), 0);
    }
    toolbars_.Tools("ID_CONNECT").SetCaption("Disconnect");
    toolbars_.Tools("ID_TRIG1").SetEnabled(false);
    EXPECT_EQ(toolbars_.Tools("ID_CONNECT").Caption(), "Disconnect");
    EXPECT_FALSE(toolbars_.Tools("ID_TRIG1").Enabled());
    EXPECT_TRUE(clicks_.empty());
}

TEST_F(ViewerMenus, ADisabledToolRaisesNothing) {
    toolbars_.Tools("ID_SNAPSHOT").SetEnabled(false);
    toolbars_.ShowPopup("ID_CAMMENU");
    // ChooseTool reports that the tool was found in the open menu, not that ToolClick was raised,
    // so it gives true for a disabled one too.
    ASSERT_TRUE(ChooseTool(toolbars_, "ID_SNAPSHOT"));
    EXPECT_TRUE(clicks_.empty());
    toolbars_.Tools("ID_SNAPSHOT").SetEnabled(true);
    // Choosing a disabled entry may leave the menu open, so it is shown again only if it has
    // closed.
    if (toolbars_.OpenPopup() == nullptr) {
        toolbars_.ShowPopup("ID_CAMMENU");
    }
    ASSERT_TRUE(ChooseTool(toolbars_, "ID_SNAPSHOT"));
    EXPECT_EQ(clicks_, (std::vector<std::string>{"ID_SNAPSHOT:0"}));
}

TEST_F(ViewerMenus, TheRecordMenuWorksAloneAndAsTheCameraMenusSubMenu) {
    toolbars_.ShowPopup("ID_RECORDMENU");
    ASSERT_TRUE(ChooseTool(toolbars_, "ID_MOTION_RECORD"));
    toolbars_.ShowPopup("ID_CAMMENU");
    // ID_SCHEDULE_RECORD is not an entry of the camera menu itself; it is found through the
    // ID_RECORDMENU entry in it.
    ASSERT_TRUE(ChooseTool(toolbars_, "ID_SCHEDULE_RECORD"));
    EXPECT_EQ(clicks_, (std::vector<std::string>{"ID_MOTION_RECORD:1", "ID_SCHEDULE_RECORD:1"}));
    // Tools not in the open menu cannot be chosen.
    toolbars_.ShowPopup("ID_POWERMENU");
    EXPECT_FALSE(ChooseTool(toolbars_, "ID_SNAPSHOT"));
    EXPECT_EQ(clicks_.size(), 2u);
}

TEST_F(ViewerMenus, AThrowingHandlerDoesNotEndTheProgram) {
    // This replaces the recording handler of SetUp. The exception has to be caught before it
    // passes through Qt's event delivery, which does not support that; the test passes if
    // ChooseTool returns true.
    toolbars_.SetOnToolClick([](Tool&) { throw ToolBarsError("handler failed"); });
    toolbars_.ShowPopup("ID_POWERMENU");
    EXPECT_TRUE(ChooseTool(toolbars_, "ID_MINIMIZE"));
}

TEST_F(ViewerMenus, AFailedLoadKeepsTheTools) {
    folder_.Write("broken.atb", "[M]\nType=Menu\nItems=M\n");
    const ToolLoad loaded = toolbars_.LoadLayout(folder_.Path() / "broken.atb");
    EXPECT_FALSE(loaded);
    EXPECT_NE(loaded.error.find("broken.atb"), std::string::npos) << loaded.error;
    // ID_EXIT comes from the main.atb of SetUp, so finding it shows that the failed load did not
    // clear the tools.
    EXPECT_NE(toolbars_.FindTool("ID_EXIT"), nullptr);
    EXPECT_FALSE(toolbars_.LoadLayout(folder_.Path() / "missing.atb"));
}

}  // namespace
}  // namespace pv::ui
