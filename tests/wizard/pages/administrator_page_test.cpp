// Next on the camera list and on the administrator page, and the check
// boxes of the new values, on widgets of the test's own with fake controls.
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

#include "app_environment.h"
#include "wizard/pages/administrator_page.h"
#include "wizard_access_fixture.h"

namespace pv::wizard {
namespace {

using dispatch::Variant;

// Runs the two Next steps of an AdministratorPage on plain widgets, with fakes in place of the
// camera controls. The page gets callbacks for reading the camera, waiting for a restart and
// showing a page; here each one records its call, and the read follows a script that either copies
// readSettings into settings or fails. The tests then compare those records, the message boxes
// kept by runtime and the state of the widgets. The page is the last member because it is built
// from the widgets, strings and lambdas set up around it. A derived fixture skips the camera list
// and fills settings itself.
class AdministratorPageTest : public kit::WizardAccessTest {
protected:
    // The fake gives one address for whichever row is chosen, so all rows count as the same camera
    // until a test changes the answer. The parts are decimal: 0.17.34.51.68.85 is
    // 00:11:22:33:44:55 in hex.
    void SetUp() override {
        window.show();
        Answer(*camFake, "FoundMACAddress", Variant::BStr(dispatch::Text("0.17.34.51.68.85")));
    }

    // The window owns each box as its parent and deletes it, so the raw pointers in the fixture
    // need no delete.
    QLineEdit* Box() { return new QLineEdit(&window); }
    void AddRows(int count) {
        for (int i = 0; i < count; ++i) {
            list.AddRow(i);
        }
    }
    // Reads: the results of the scripted reads, in order; a read may run a
    // repair that sets IpRepairChoice.
    void ScriptReads(std::vector<bool> results, std::int16_t repairChoice = kRepairNone) {
        // This does not reset readModes, whose size is the position in the script. A test that has
        // already read must clear readModes as well, or the new results are looked up from the old
        // count onwards.
        readResults = std::move(results);
        repairOnRead = repairChoice;
    }
    void Type(QLineEdit* box, const char* text) { box->setText(text); }
    // Closed means three things at once: disabled, emptied and painted grey. The colour is
    // compared without regard to case because hex digits may be written either way.
    bool ClosedBox(const QLineEdit* box) const {
        return !box->isEnabled() && box->text().isEmpty() &&
               box->styleSheet().contains("#c0c0c0", Qt::CaseInsensitive);
    }

    // Declared before everything that uses it as parent, so it is destroyed after them; the list
    // panel, a member by value, has then already left the window's children and is not deleted
    // twice.
    QWidget window;
    ui::ListPanel list{&window};
    QLineEdit* txtAdminID = Box();
    QLineEdit* txtAdminPWD = Box();
    QCheckBox* ChkUserName = new QCheckBox(&window);
    QLineEdit* txtNewAdminID = Box();
    QLineEdit* txtComfirmNewAdminID = Box();
    QCheckBox* ChkPassword = new QCheckBox(&window);
    QLineEdit* txtNewPWD = Box();
    QLineEdit* txtComfirmNewPWD = Box();
    QLineEdit* txtIPAddress = Box();
    QLineEdit* txtSubnetMask = Box();
    QLineEdit* txtDefaultGateway = Box();
    QLineEdit* txtPriDNS = Box();
    QLineEdit* txtSecDNS = Box();

    // The page writes the account read from the camera through to these two strings, which lets
    // the tests look at it directly.
    std::string savedAdminID;
    std::string savedAdminPassword;
    std::vector<std::int16_t> readModes;
    std::vector<bool> readResults;
    // Copied into state.IpRepairChoice when the first read fails, standing in for a repair that
    // ran during that read.
    std::int16_t repairOnRead = kRepairNone;
    int rebootWaits = 0;
    bool rebootAnswer = true;
    std::vector<int> pagesShown;
    // What a successful read puts into the working copy.
    CameraSettings readSettings;

    AdministratorPage page{
        AdministratorPageControls{list, *txtAdminID, *txtAdminPWD, *ChkUserName, *txtNewAdminID,
                                  *txtComfirmNewAdminID, *ChkPassword, *txtNewPWD,
                                  *txtComfirmNewPWD, *txtIPAddress, *txtSubnetMask,
                                  *txtDefaultGateway, *txtPriDNS, *txtSecDNS},
        AdministratorPageContext{runtime, cam, camWeb, zelViewer, settings, state, messages,
                                 savedAdminID, savedAdminPassword,
                                 [this](std::int16_t mode) {
                                     // Recording the mode first makes the size the number of the
                                     // current read, counted from 1. With the script {false,
                                     // true}, the first call has size 1 and takes entry 0, the
                                     // second has size 2 and takes entry 1. A read past the end of
                                     // the script fails.
                                     readModes.push_back(mode);
                                     const bool ok = readModes.size() <= readResults.size() &&
                                                     readResults[readModes.size() - 1];
                                     if (ok) {
                                         // The account is saved before the whole structure is
                                         // overwritten, so it can be put back when readSettings
                                         // carries no AdminID.
                                         const std::string id = settings.AdminID;
                                         const std::string password = settings.AdminPassword;
                                         settings = readSettings;
                                         if (readSettings.AdminID.empty()) {
                                             // A family whose reader leaves the account alone.
                                             settings.AdminID = id;
                                             settings.AdminPassword = password;
                                         }
                                     } else if (mode == -1) {
                                         // Only a failed first read, mode -1, sets the choice; a
                                         // failed second read in mode 0 leaves it as it was.
                                         state.IpRepairChoice = repairOnRead;
                                     }
                                     return ok;
                                 },
                                 [this] {
                                     ++rebootWaits;
                                     // The answer after the restart is handed back through state,
                                     // not as a return value, so the page has to look at
                                     // RebootAnswered once the wait returns.
                                     state.RebootAnswered = rebootAnswer;
                                 },
                                 [this](int shown) { pagesShown.push_back(shown); }}};
};

TEST_F(AdministratorPageTest, CameraListNeedsARowAndAChoiceBeforeAnyRead) {
    EXPECT_FALSE(page.NextFromCameraList());
    AddRows(2);
    // Row -1 means no choice, which separates the second refusal, rows without a choice, from the
    // first, an empty list.
    list.SetSelectedRow(-1);
    EXPECT_FALSE(page.NextFromCameraList());
    // ASSERT stops the test here, since the lines below index both boxes.
    ASSERT_EQ(runtime.Boxes().size(), 2u);
    EXPECT_EQ(runtime.Boxes()[0].prompt, "Msg(19)");
    EXPECT_EQ(runtime.Boxes()[1].prompt, "Msg(20)");
    EXPECT_EQ(runtime.Boxes()[1].style, ui::vbOKOnly);
    EXPECT_TRUE(readModes.empty());
    EXPECT_TRUE(pagesShown.empty());
}

// Each case is one path through the camera list step. A first read in mode -1 that succeeds opens
// page 2. If it fails without a repair choice, the step ends silently. If it fails with one, the
// page waits once for the restart and, when the camera answers, reads again in mode 0; no answer
// or a second failure gives Msg(26).
TEST_F(AdministratorPageTest, ReadOutcomesDecideTheAdministratorPage) {
    const struct {
        const char* what;
        std::vector<bool> reads;
        std::int16_t repair;
        bool rebootAnswer;
        std::vector<std::int16_t> modes;
        int rebootWaits;
        bool page2;
        std::vector<std::string> boxes;
    } cases[] = {
        {"read at once", {true}, kRepairNone, true, {-1}, 0, true, {}},
        {"read fails silently (family 2, or cancelled)",
         {false},
         kRepairNone,
         true,
         {-1},
         0,
         false,
         {}},
        {"repaired, answers, read again",
         {false, true},
         kRepairFreeAddress,
         true,
         {-1, 0},
         1,
         true,
         {}},
        {"repaired, typed address", {false, true}, kRepairTypedAddress, true, {-1, 0}, 1, true, {}},
        {"repaired but no answer after the restart",
         {false, true},
         kRepairFreeAddress,
         false,
         {-1},
         1,
         false,
         {"Msg(26)"}},
        {"repaired, answers, second read fails",
         {false, false},
         kRepairFreeAddress,
         true,
         {-1, 0},
         1,
         false,
         {"Msg(26)"}},
    };
    AddRows(3);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one fixture, so all records are emptied first; readModes matters most,
        // as its size picks the scripted result.
        readModes.clear();
        rebootWaits = 0;
        pagesShown.clear();
        runtime.ClearRecords();
        ScriptReads(c.reads, c.repair);
        rebootAnswer = c.rebootAnswer;
        state.RebootAnswered = false;
        list.SetSelectedRow(1);
        EXPECT_EQ(page.NextFromCameraList(), c.page2);
        // The list counts rows from 0 and SelectedCamera from 1, so row 1 becomes camera 2.
        EXPECT_EQ(state.SelectedCamera, 2);
        EXPECT_EQ(readModes, c.modes);
        EXPECT_EQ(rebootWaits, c.rebootWaits);
        EXPECT_EQ(pagesShown, c.page2 ? std::vector<int>{2} : std::vector<int>{});
        std::vector<std::string> boxes;
        for (const auto& box : runtime.Boxes()) {
            boxes.push_back(box.prompt);
        }
        EXPECT_EQ(boxes, c.boxes);
    }
    // Each read starts with no repair choice: a later camera whose read
    // fails for another reason waits for no restart.
    ScriptReads({false}, kRepairNone);
    state.IpRepairChoice = kRepairFreeAddress;
    rebootWaits = 0;
    EXPECT_FALSE(page.NextFromCameraList());
    EXPECT_EQ(rebootWaits, 0);
}

// Families 0 to 2 let the user name be changed, 3 to 5 do not. The passes share the widgets, and
// each dirties them first so that closing them again is really the work of Next.
TEST_F(AdministratorPageTest, TheAdministratorPageOpensClosedAndKeepsTheTypedAccount) {
    const struct {
        std::int32_t family;
        bool idChangeable;
    } cases[] = {{0, true}, {1, true}, {2, true}, {3, false}, {4, false}, {5, false}};
    AddRows(1);
    list.SetSelectedRow(0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.family);
        readSettings.Protocol = c.family;
        readSettings.AdminID = "camid";
        readSettings.AdminPassword = "campw";
        ScriptReads({true});
        readModes.clear();
        Type(txtAdminID, "typed");
        Type(txtAdminPWD, "typedpw");
        // This works even after a pass that disabled the check box, because disabling stops the
        // user's clicks but not setChecked.
        ChkUserName->setChecked(true);
        ChkPassword->setChecked(true);
        Type(txtNewAdminID, "new");
        Type(txtComfirmNewPWD, "new");
        ASSERT_TRUE(page.NextFromCameraList());
        EXPECT_EQ(ChkUserName->isEnabled(), c.idChangeable);
        EXPECT_FALSE(ChkUserName->isChecked());
        EXPECT_FALSE(ChkPassword->isChecked());
        for (const QLineEdit* box :
             {txtNewAdminID, txtComfirmNewAdminID, txtNewPWD, txtComfirmNewPWD}) {
            EXPECT_TRUE(ClosedBox(box));
        }
        // Two accounts are kept apart: what the user typed stays in the boxes, while the one read
        // from the camera goes only to the saved strings.
        EXPECT_EQ(txtAdminID->text(), "typed");
        EXPECT_EQ(txtAdminPWD->text(), "typedpw");
        EXPECT_EQ(savedAdminID, "camid");
        EXPECT_EQ(savedAdminPassword, "campw");
        EXPECT_EQ(window.focusWidget(), txtAdminID);
    }
}

// No Next is pressed here, so the check boxes must be connected as soon as the page is
// constructed. Both setChecked and a simulated click have to trigger the change.
TEST_F(AdministratorPageTest, CheckBoxesOpenAndCloseTheirPairOfBoxes) {
    ChkPassword->setChecked(true);
    EXPECT_TRUE(txtNewPWD->isEnabled());
    EXPECT_TRUE(txtComfirmNewPWD->isEnabled());
    // An empty style sheet shows the grey has been removed, not just that the box was enabled.
    EXPECT_EQ(txtNewPWD->styleSheet(), "");
    Type(txtNewPWD, "abc");
    Type(txtComfirmNewPWD, "abc");
    ChkPassword->setChecked(false);
    EXPECT_TRUE(ClosedBox(txtNewPWD));
    EXPECT_TRUE(ClosedBox(txtComfirmNewPWD));
    ChkUserName->click();
    EXPECT_TRUE(txtNewAdminID->isEnabled());
    EXPECT_TRUE(txtComfirmNewAdminID->isEnabled());
}

// Choosing another camera forgets the account read from the one before, so
// no later check compares with it; the same camera again keeps it.
TEST_F(AdministratorPageTest, AnotherCameraForgetsTheAccountOfTheOneBefore) {
    // Cameras are told apart by FoundMACAddress, not by row. First the row moves from 0 to 1 with
    // the address unchanged and the account stays; then the row stays and the address ends in 99
    // instead of 85, and the account is cleared even though the read fails.
    AddRows(2);
    list.SetSelectedRow(0);
    readSettings.Protocol = 4;
    readSettings.AdminID = "first";
    readSettings.AdminPassword = "firstpw";
    ScriptReads({true});
    ASSERT_TRUE(page.NextFromCameraList());
    EXPECT_EQ(settings.AdminID, "first");

    // The same camera (found again at another row) does not answer: its
    // account stays for the repair's check.
    readSettings = {};
    readResults = {false};
    // Starts the script again at entry 0; the earlier successful read has already used one
    // position.
    readModes.clear();
    list.SetSelectedRow(1);
    EXPECT_FALSE(page.NextFromCameraList());
    EXPECT_EQ(settings.AdminID, "first");
    EXPECT_EQ(settings.AdminPassword, "firstpw");

    // Another camera that does not answer: nothing of the first is left.
    Answer(*camFake, "FoundMACAddress", Variant::BStr(dispatch::Text("0.17.34.51.68.99")));
    readModes.clear();
    EXPECT_FALSE(page.NextFromCameraList());
    EXPECT_EQ(settings.AdminID, "");
    EXPECT_EQ(settings.AdminPassword, "");
    const auto indexes = camFake->CallsTo("FoundIndex");
    ASSERT_FALSE(indexes.empty());
    // FoundIndex takes the row counted from 0, so the second row is passed as 1, unlike
    // SelectedCamera.
    EXPECT_EQ(indexes.back().args.at(0).i4(), 1);
}

// Starts from a login that succeeds: well-formed typed account, and 3 as the answer to
// CheckPasswordBroadcast, where 2 is a refusal. The gateway and the second DNS are left unset on
// purpose for the network page check.
class AdministratorNextTest : public AdministratorPageTest {
protected:
    void SetUp() override {
        AdministratorPageTest::SetUp();
        settings.Protocol = 0;
        settings.IPAddress = "10.213.1.2";
        settings.SubnetMask = "255.255.255.0";
        settings.PrimaryDNS = "10.213.1.1";
        Answer(*camFake, "IsRequireAuthenticationBroadcast", Variant::I4(2));
        Answer(*camFake, "CheckPasswordBroadcast", Variant::I4(3));
        Type(txtAdminID, "admin");
        Type(txtAdminPWD, "secret");
    }
    std::vector<std::string> Prompts() const {
        std::vector<std::string> prompts;
        for (const auto& box : runtime.Boxes()) {
            prompts.push_back(box.prompt);
        }
        return prompts;
    }
};

// The confirmation is compared with regard to case, so NewID and newid differ. The confirmation
// box is emptied and the first box is focused with its text selected, ready to be typed over.
TEST_F(AdministratorNextTest, AFaultyBoxIsReportedFocusedAndSelected) {
    ChkUserName->setChecked(true);
    Type(txtNewAdminID, "NewID");
    Type(txtComfirmNewAdminID, "newid");
    EXPECT_FALSE(page.NextFromAdministratorPage());
    EXPECT_EQ(Prompts(), std::vector<std::string>{"Msg(17)\r\nMsg(15)"});
    EXPECT_EQ(runtime.Boxes()[0].style, ui::vbCritical);
    EXPECT_EQ(txtComfirmNewAdminID->text(), "");
    EXPECT_EQ(window.focusWidget(), txtNewAdminID);
    EXPECT_EQ(txtNewAdminID->selectedText(), "NewID");

    runtime.ClearRecords();
    // The new ID pair is still faulty, NewID against an empty box, yet only the password's space
    // is reported: the typed account is checked before the new values, and one fault is shown at a
    // time.
    Type(txtAdminPWD, "se cret");
    EXPECT_FALSE(page.NextFromAdministratorPage());
    EXPECT_EQ(Prompts(), std::vector<std::string>{"Msg(13)\r\nMsg(9)"});
    EXPECT_EQ(window.focusWidget(), txtAdminPWD);
    EXPECT_EQ(txtAdminPWD->selectedText(), "se cret");
    // Neither attempt reached the camera, so the boxes are checked before any password is sent.
    EXPECT_TRUE(camFake->CallsTo("CheckPasswordBroadcast").empty());
    EXPECT_TRUE(pagesShown.empty());
}

TEST_F(AdministratorNextTest, RefusalsStayOnThePage) {
    Answer(*camFake, "CheckPasswordBroadcast", Variant::I4(2));
    EXPECT_FALSE(page.NextFromAdministratorPage());
    settings.Protocol = 5;
    Type(txtAdminID, "");
    // Focus is moved away first, so finding it on txtAdminID afterwards shows that the page put it
    // there.
    txtAdminPWD->setFocus();
    EXPECT_FALSE(page.NextFromAdministratorPage());
    // The records are not cleared between the two attempts, so both refusals appear here in order.
    EXPECT_EQ(Prompts(), (std::vector<std::string>{"Msg(4)\r\nMsg(5)", "Msg(6)\r\nMsg(7)"}));
    EXPECT_EQ(window.focusWidget(), txtAdminID);
    EXPECT_TRUE(pagesShown.empty());
    EXPECT_EQ(runtime.Pointer(), ui::PointerShape::Default);
}

TEST_F(AdministratorNextTest, AnAcceptedLoginTakesTheNewAccountAndFillsTheNetworkPage) {
    ChkUserName->setChecked(true);
    ChkPassword->setChecked(true);
    Type(txtNewAdminID, "boss");
    Type(txtComfirmNewAdminID, "boss");
    Type(txtNewPWD, "newpw");
    Type(txtComfirmNewPWD, "newpw");
    ASSERT_TRUE(page.NextFromAdministratorPage());
    EXPECT_EQ(settings.AdminID, "boss");
    EXPECT_EQ(settings.AdminPassword, "newpw");
    EXPECT_EQ(pagesShown, std::vector<int>{3});
    EXPECT_EQ(txtIPAddress->text(), "10.213.1.2");
    EXPECT_EQ(txtSubnetMask->text(), "255.255.255.0");
    EXPECT_EQ(txtDefaultGateway->text(), "0.0.0.0");
    EXPECT_EQ(txtPriDNS->text(), "10.213.1.1");
    EXPECT_EQ(txtSecDNS->text(), "0.0.0.0");
    EXPECT_EQ(window.focusWidget(), txtIPAddress);

    // Unchecked boxes: the typed account is what stays.
    ChkUserName->setChecked(false);
    ChkPassword->setChecked(false);
    // Settings still hold boss and newpw from the first pass, so this pass shows that the typed
    // account overwrites them when no new values are asked for.
    ASSERT_TRUE(page.NextFromAdministratorPage());
    EXPECT_EQ(settings.AdminID, "admin");
    EXPECT_EQ(settings.AdminPassword, "secret");
}

}  // namespace
}  // namespace pv::wizard
