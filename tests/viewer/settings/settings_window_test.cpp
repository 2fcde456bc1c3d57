// The settings window on the harness: the tree as built, the node click with
// its questions, refusals and camera guard (the page shown, the node selected
// and the current key after each), and the change test and apply of every
// page through the window's dispatch.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <fstream>

#include "settings_fixture.h"

namespace pv::viewer::test {
namespace {

// Clicks through the settings tree as an operator would and checks the page shown, the node
// selected, the current key and the boxes raised. Tests call EnterSettings first, which opens the
// camera list, then edit controls on a loaded page and queue answers before the click that asks.
// NodeClickTest runs one such click from a table of cases; the other tests go through the Apply
// button or call PageChanged and ApplyPage directly. Results are read from the shared state, the
// files written and the journal of camera calls.
class SettingsWindowTest : public SettingsFixture {
protected:
    // A change the scan delay page's test sees, and that applies.
    void ChangeScanDelay(int index) { Control<QComboBox>("cboScanDelay").setCurrentIndex(index); }
    // A change the account page's test sees; its apply is refused while the
    // login file cannot be written (its folder is a plain file).
    void ChangeAccountRefused() {
        std::ofstream(data.path() / "Data") << "not a folder";
        Control<QLineEdit>("txtAdminID").setText("newoperator");
    }
};

// Pages are recognised by the number stored in their node, and the text is checked separately
// against the page's key.
TEST_F(SettingsWindowTest, TreeHoldsThePagesUnderTheirParentsAndNotThePanTiltPage) {
    EnterSettings(1);
    QTreeWidgetItem* root = Tree().topLevelItem(0);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(Tree().topLevelItemCount(), 1);
    EXPECT_EQ(root->text(0).toStdString(), State().AppTitle);
    EXPECT_EQ(root->data(0, kRowKeyRole).toString(), "root");
    // Children in order, by page number.
    const std::vector<std::pair<int, std::vector<int>>> branches = {
        {0, {1, 6, 7, 8, 10, 13, 14, 11}}, {1, {2, 3, 4, 5}}, {8, {9}}};
    // The lists give the order on screen, which is not ascending: page 11 stands last under the
    // root, after 13 and 14.
    for (const auto& [parent, children] : branches) {
        QTreeWidgetItem* node = Window().NodeOf(parent);
        ASSERT_NE(node, nullptr);
        std::vector<int> seen;
        for (int i = 0; i < node->childCount(); ++i) {
            seen.push_back(node->child(i)->data(0, kNodePageRole).toInt());
            EXPECT_EQ(node->child(i)->text(0).toStdString(), Key(seen.back()));
        }
        EXPECT_EQ(seen, children) << "under page " << parent;
    }
    EXPECT_EQ(Window().NodeOf(kPagePanTilt), nullptr);
    // Building again does not add a second tree.
    App().Services().settings->BuildSettingTree();
    EXPECT_EQ(Tree().topLevelItemCount(), 1);
}

// One click: the situation before it, the answers waiting for its questions, and what must hold
// afterwards. The cases name their fields, and such initialisers have to follow the order of
// declaration, so moving a field here means moving it in the cases too. Fields left out keep their
// defaults.
struct ClickCase {
    const char* name;
    int cameras;
    int from;  // the page shown before the click
    int clicked;
    bool searching = false;
    bool regionsChanged = false;
    // The edit is made on the page the click leaves, so kScanDelay goes with page 10 and
    // kAccountRefused with page 14.
    enum Edit { kNone, kScanDelay, kAccountRefused } edit = kNone;
    // Used up in order by the boxes the click raises.
    std::vector<ui::MsgBoxResult> answers = {};
    // after the click
    int shown;
    // Differs from the clicked page when the click is turned down: a refused apply on page 14
    // leaves node 14 selected though 11 was clicked.
    int selected;
    // Kept apart from the shown page because the two can differ: without a camera, a click on page
    // 13 falls back to page 1, yet the key is that of page 13.
    int currentKeyPage;  // page whose key is current; 0 the root's "root"
    int questions;       // apply questions asked
    bool noCameraBox = false;
    bool refusedBox = false;
    // The stored scan delay after the click; 0 means that the edit, if there was one, was not
    // applied.
    int scanDelayStored = 0;
};

// Joins the window fixture with the table, so each case starts from a fresh viewer.
class NodeClickTest : public SettingsWindowTest, public ::testing::WithParamInterface<ClickCase> {};

TEST_P(NodeClickTest, ShowsSelectsAndAsks) {
    const ClickCase& c = GetParam();
    EnterSettings(c.cameras);
    // EnterSettings already leaves the camera list open, so a first click is needed just for the
    // other starting pages.
    if (c.from != kPageCameraList) {
        Click(c.from);
        ASSERT_EQ(ShownPage(), c.from);
    }
    // Edits come after the starting page has opened, because opening a page loads its controls
    // from the stored values.
    if (c.edit == ClickCase::kScanDelay) {
        ChangeScanDelay(4);
    } else if (c.edit == ClickCase::kAccountRefused) {
        ChangeAccountRefused();
    }
    // Set after the first click, since a search in progress would have held that click on the
    // camera list.
    App().Context().window.m_bSearch = c.searching;
    App().Context().window.RegionsChanged = c.regionsChanged;
    for (ui::MsgBoxResult answer : c.answers) {
        Runtime().AnswerNextBox(answer);
    }
    // Drops the boxes recorded so far but leaves the queued answers in place; the Yes cases rely
    // on that.
    Runtime().ClearRecords();
    const std::string keyBefore = CurrentKey();
    Click(c.clicked);

    EXPECT_EQ(ShownPage(), c.shown);
    EXPECT_EQ(SelectedPage(), c.selected);
    // The root belongs to no numbered page, so case value 0 stands for its literal key.
    EXPECT_EQ(CurrentKey(), c.currentKeyPage == 0 ? std::string("root") : Key(c.currentKeyPage));
    const auto boxes = BoxTexts();
    // Boxes are counted by their text, so a question asked twice fails even when the page shown is
    // right.
    EXPECT_EQ(std::count(boxes.begin(), boxes.end(), Message(2)), c.questions);
    EXPECT_EQ(std::count(boxes.begin(), boxes.end(), Message(3)), c.noCameraBox ? 1 : 0);
    EXPECT_EQ(std::count(boxes.begin(), boxes.end(), "ErrApplyAccount"), c.refusedBox ? 1 : 0);
    EXPECT_EQ(State().ScanDelay, c.scanDelayStored);
    // A click outside a search must leave the mark for edited regions cleared, whether or not the
    // changes were applied. During a search the click is ignored and the mark may stay.
    EXPECT_FALSE(App().Context().window.RegionsChanged && !c.searching);
    EXPECT_TRUE(Runtime().ScriptProblems().empty());
    if (c.searching) {
        EXPECT_EQ(CurrentKey(), keyBefore);
    }
}

// Page 10 has the scan delay and page 14 the account. Choosing index 4 on page 10 and clicking 11
// asks once: Yes stores 4, No leaves 0, and both go on to 11. Clicking 10 again asks nothing and
// stores nothing. Edited regions together with a changed delay still give one question. The root
// shows page 1 and selects its node, but the current key becomes "root". Case names become part of
// the test names, so they must be unique and consist of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, NodeClickTest,
    ::testing::Values(ClickCase{.name = "PlainClickOpensThePage",
                                .cameras = 1,
                                .from = 1,
                                .clicked = 10,
                                .shown = 10,
                                .selected = 10,
                                .currentKeyPage = 10,
                                .questions = 0},
                      ClickCase{.name = "SearchKeepsTheCameraList",
                                .cameras = 1,
                                .from = 1,
                                .clicked = 14,
                                .searching = true,
                                .shown = 1,
                                .selected = 1,
                                .currentKeyPage = 1,
                                .questions = 0},
                      ClickCase{.name = "NoCameraGuardFallsBackToTheList",
                                .cameras = 0,
                                .from = 1,
                                .clicked = 13,
                                .shown = 1,
                                .selected = 1,
                                .currentKeyPage = 13,
                                .questions = 0,
                                .noCameraBox = true},
                      ClickCase{.name = "GuardedPageWithACamera",
                                .cameras = 2,
                                .from = 1,
                                .clicked = 13,
                                .shown = 13,
                                .selected = 13,
                                .currentKeyPage = 13,
                                .questions = 0},
                      ClickCase{.name = "ChangedPageNoKeepsTheStoredValue",
                                .cameras = 1,
                                .from = 10,
                                .clicked = 11,
                                .edit = ClickCase::kScanDelay,
                                .answers = {ui::vbNo},
                                .shown = 11,
                                .selected = 11,
                                .currentKeyPage = 11,
                                .questions = 1},
                      ClickCase{.name = "ChangedPageYesApplies",
                                .cameras = 1,
                                .from = 10,
                                .clicked = 11,
                                .edit = ClickCase::kScanDelay,
                                .answers = {ui::vbYes},
                                .shown = 11,
                                .selected = 11,
                                .currentKeyPage = 11,
                                .questions = 1,
                                .scanDelayStored = 4},
                      ClickCase{.name = "SameNodeAsksNothingAndReloads",
                                .cameras = 1,
                                .from = 10,
                                .clicked = 10,
                                .regionsChanged = true,
                                .edit = ClickCase::kScanDelay,
                                .shown = 10,
                                .selected = 10,
                                .currentKeyPage = 10,
                                .questions = 0},
                      ClickCase{.name = "RefusedApplyKeepsPageAndItsNode",
                                .cameras = 1,
                                .from = 14,
                                .clicked = 11,
                                .edit = ClickCase::kAccountRefused,
                                .answers = {ui::vbYes},
                                .shown = 14,
                                .selected = 14,
                                .currentKeyPage = 14,
                                .questions = 1,
                                .refusedBox = true},
                      ClickCase{.name = "EditedRegionsYesAppliesThenNoSecondQuestion",
                                .cameras = 1,
                                .from = 10,
                                .clicked = 11,
                                .regionsChanged = true,
                                .edit = ClickCase::kScanDelay,
                                .answers = {ui::vbYes},
                                .shown = 11,
                                .selected = 11,
                                .currentKeyPage = 11,
                                .questions = 1,
                                .scanDelayStored = 4},
                      ClickCase{.name = "RootShowsTheCameraList",
                                .cameras = 1,
                                .from = 10,
                                .clicked = 0,
                                .shown = 1,
                                .selected = 1,
                                .currentKeyPage = 0,
                                .questions = 0}),
    [](const auto& info) { return std::string(info.param.name); });

// After a refused apply the clicked page must not become the target of the Apply button.
TEST_F(SettingsWindowTest, RefusedApplyLeavesTheApplyButtonOnTheShownPage) {
    EnterSettings(1);
    Click(kPageAccount);
    ChangeAccountRefused();
    // Queued before the click, because the click itself raises the apply question.
    Runtime().AnswerNextBox(ui::vbYes);
    Click(kPageAbout);
    ASSERT_EQ(ShownPage(), kPageAccount);
    // Apply acts on the shown page: the account page refuses again.
    Runtime().ClearRecords();
    // Had the current key moved on to the about page, this click would not raise the account
    // page's refusal again.
    Control<QPushButton>("cmdApply").click();
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"ErrApplyAccount"});
    // The busy mark has to be cleared on the refused path as well as after a successful apply.
    EXPECT_FALSE(App().Context().window.ApplyBusy);
    EXPECT_NE(State().OperatorUser, "newoperator");
}

// The web page sits on a panel of its own, so the main tab has to switch along with the page
// number.
TEST_F(SettingsWindowTest, WebNodeShowsTheWebPanel) {
    EnterSettings(1);
    Click(kPageWeb);
    EXPECT_EQ(App().Form().tabMain().SelectedKey(), "Web");
    EXPECT_EQ(ShownPage(), kPageWeb);
}

TEST_F(SettingsWindowTest, PagesWithTheSameTextStayApart) {
    // A language file without the texts gives several pages one key.
    EnterSettings(1);
    auto& keys = App().Context().texts.SettingPageKeys;
    // Both pages now share one key, so a lookup by text could not tell them apart; the click has
    // to go by the page number in the node.
    keys[kPageOthers] = keys[kPageAbout] = "";
    // Rebuilt so that the nodes take over the changed texts.
    App().Services().settings->BuildSettingTree();
    Click(kPageAbout);
    EXPECT_EQ(ShownPage(), kPageAbout);
    EXPECT_EQ(SelectedPage(), kPageAbout);
}

// Every page's change test right after its load, and ApplyPage writing
// main.ini for every key, also where nothing is applied.
TEST_F(SettingsWindowTest, EveryKeyAppliesAndWritesMainIni) {
    // Two cameras, so that the click on page 13 further down is not turned away by the camera
    // guard.
    EnterSettings(2);
    // Keys whose apply succeeds as loaded; the others' pages read their own
    // controls, which only their loaders fill.
    std::vector<std::pair<std::string, bool>> keys = {
        {"root", true}, {State().AppTitle, true}, {"no such page", true}};
    for (int page = 1; page <= kSettingPages; ++page) {
        // Success is expected for pages 1, 2, 5 and from 10 on. For 3, 4 and 6 to 9 the result is
        // left open and the file alone is checked.
        keys.emplace_back(Key(page), page <= 2 || page == 5 || page >= 10);
    }
    for (const auto& [key, succeeds] : keys) {
        // Removed before each key, so finding the file afterwards proves that this very call wrote
        // it.
        std::filesystem::remove(MainIni());
        const bool applied = App().Services().settings->ApplyPage(key);
        if (succeeds) {
            EXPECT_TRUE(applied) << key;
        }
        EXPECT_TRUE(std::filesystem::exists(MainIni())) << key;
        // The file has just been created anew, so its mode comes from this write: the owner may
        // read and write, and group and others get nothing.
        EXPECT_EQ(std::filesystem::status(MainIni()).permissions() & std::filesystem::perms::all,
                  std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    }
    // Each click loads its page first, so the change test compares freshly filled controls with
    // the values they came from.
    for (int page : {1, 2, 10, 11, 13, 14}) {
        Click(page);
        EXPECT_FALSE(App().Services().settings->PageChanged(Key(page))) << page;
    }
}

TEST_F(SettingsWindowTest, ChangeTestsSeeTheirPagesEdits) {
    EnterSettings(1);
    Click(kPageOthers);
    ChangeScanDelay(7);
    EXPECT_TRUE(App().Services().settings->PageChanged(Key(kPageOthers)));
    // Each change test looks at its own page's controls, so the edited scan delay does not make
    // the account page count as changed.
    EXPECT_FALSE(App().Services().settings->PageChanged(Key(kPageAccount)));
    Click(kPageAccount);  // answers No (the default)
    Control<QLineEdit>("txtAdminID").setText("  " + QString::fromStdString(State().OperatorUser));
    EXPECT_FALSE(App().Services().settings->PageChanged(Key(kPageAccount)))
        << "blanks around the name are no change";
    // The name still equals the stored one, so the password alone has to make the difference.
    Control<QLineEdit>("txtAdminPassword").setText("secret");
    EXPECT_TRUE(App().Services().settings->PageChanged(Key(kPageAccount)));
}

TEST_F(SettingsWindowTest, ApplyButtonWithTheCameraListWritesTheProfile) {
    EnterSettings(2);
    // The profile is removed first, so its existence afterwards shows that the button wrote it.
    std::filesystem::remove(State().CfgFileName);
    Click(0);  // the root: Apply acts on the camera list's node
    Control<QPushButton>("cmdApply").click();
    ASSERT_TRUE(std::filesystem::exists(State().CfgFileName));
    // The profile gets the same owner-only mode as main.ini.
    EXPECT_EQ(
        std::filesystem::status(State().CfgFileName).permissions() & std::filesystem::perms::all,
        std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

// The camera page's buttons and its search list reach camera management,
// each Add button with its own index.
TEST_F(SettingsWindowTest, CameraPageCommandsReachCameraManagement) {
    EnterSettings(1);
    ASSERT_EQ(ShownPage(), kPageCameraList);
    // Entering the settings mode may already have left camera calls in the journal; the list
    // compared below must start empty.
    CameraCalls().clear();
    Control<QPushButton>("cmdSearch").click();
    Control<QPushButton>("cmdAddCamera", 0).click();
    Control<QPushButton>("cmdAddCamera", 1).click();
    Control<QPushButton>("cmdChangeIP").click();
    Control<QPushButton>("cmdDeleteCamera").click();
    auto& found = Control<QTreeWidget>("ListViewSearch");
    // Created with the list as parent, which adds the row to it and makes the list its owner.
    auto* row = new QTreeWidgetItem(&found);
    // The signals are raised by hand. itemClicked carries no mouse button, and the page passes 1
    // on for it, hence "MouseUp 1".
    emit found.itemClicked(row, 0);
    emit found.itemDoubleClicked(row, 0);
    // The journal notes these commands without passing them on, so no real search or delete runs;
    // the comparison covers their order as well as the index of each Add button.
    EXPECT_EQ(CameraCalls(), (std::vector<std::string>{"Search", "Add 0", "Add 1", "ChangeAddress",
                                                       "Delete", "MouseUp 1", "DoubleClick"}));
}

}  // namespace
}  // namespace pv::viewer::test
