// The wizard window's design: its size and frame, the ten pages on the tab
// control with their panels, every control the logic names on its page, the
// button arrays, the designed states the pages rely on, the close that the
// page flow may refuse, and the hosted controls with their events.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>

#include "app_environment.h"
#include "wizard_fixture.h"

namespace pv::wizard::test {
namespace {

using DesignTest = WizardWindowFixture;

// The page (1 to 10) whose panel holds the widget; 0 when none does.
int PageOf(const frmMain& window, const QWidget* widget) {
    // The climb starts at the widget itself, so a panel counts as lying on its own page. For a
    // widget that is not one of the tab control's pages indexOf gives -1, and the loop moves on to
    // the parent. A null widget never enters the loop and gives 0.
    for (const QWidget* at = widget; at != nullptr; at = at->parentWidget()) {
        // indexOf only compares the pointer, so casting the const away changes nothing in the
        // window.
        const int tab = window.tab->indexOf(const_cast<QWidget*>(at));
        if (tab >= 0) {
            // Tab positions count from 0 and pages from 1: the panel at position 3 is page 4. That
            // leaves 0 free to mean that no page holds the widget.
            return tab + 1;
        }
    }
    return 0;
}

TEST_F(DesignTest, BorderlessWindowWithTenPagesBehindHiddenHeaders) {
    EXPECT_EQ(form->size(), QSize(640, 480));
    EXPECT_TRUE(form->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(form->objectName(), "frmMain");
    ASSERT_EQ(form->tab->count(), 10);
    // isVisibleTo asks whether the tab bar would show if the window were shown, so the answer does
    // not depend on the window being on screen. A plain isVisible is false for every child of a
    // window not yet shown.
    EXPECT_FALSE(form->tab->tabBar()->isVisibleTo(form.get()));
    EXPECT_EQ(form->tab->geometry(), QRect(0, 0, 640, 480));
    EXPECT_EQ(form->ShownPage(), 1);
}

// Pages are numbered in the order of the tabs, panels by a numbering of their own. The panel
// number is the page number less one except for two pages: page 8 lies on panel 8 and page 9 on
// panel 7. Code that takes a panel by page - 1 would swap those two.
TEST_F(DesignTest, PagesLieOnTheirPanelsWithEightAndNineCrossed) {
    const struct {
        int page;
        int panel;
    } cases[] = {{1, 0}, {2, 1}, {3, 2}, {4, 3}, {5, 4}, {6, 5}, {7, 6}, {8, 8}, {9, 7}, {10, 9}};
    for (const auto& c : cases) {
        SCOPED_TRACE("page " + std::to_string(c.page));
        EXPECT_EQ(frmMain::PanelOfPage(c.page), c.panel);
        // The tab position is always page - 1, while the panel comes from the table: for page 8
        // the widget at position 7 must be panel 8. Addresses are compared, so an equal-looking
        // panel would not do.
        EXPECT_EQ(form->tab->widget(c.page - 1), &form->SSActiveTabPanel(c.panel));
        form->ShowPage(c.page);
        EXPECT_EQ(form->ShownPage(), c.page);
        EXPECT_EQ(form->tab->currentWidget(), &form->SSActiveTabPanel(c.panel));
    }
    // Page 4 is neither the first nor the last page, so a number outside 1 to 10 that was moved to
    // the nearest page would be noticed. ShowPage has to leave the shown page as it is.
    form->ShowPage(4);
    for (const int outside : {0, 11, -1}) {
        form->ShowPage(outside);
        EXPECT_EQ(form->ShownPage(), 4);
    }
}

TEST_F(DesignTest, EveryNamedControlSitsOnItsPage) {
    // An index of -1 marks a control that stands alone; any other value is its index in a control
    // array. One array can spread over several pages: txtWlanESSID 0 is on page 4 and txtWlanESSID
    // 1 on page 5.
    const struct {
        const char* name;
        int index;
        int page;
    } cases[] = {
        {"ListViewSearch", -1, 1},
        {"CmdDisPlay", -1, 1},
        {"CmdWizard", -1, 1},
        {"CmdSearch", -1, 1},
        {"CmdLink", -1, 1},
        {"CmdAbout", -1, 1},
        {"CmdExit", 0, 1},
        {"camWeb", -1, 1},
        {"txtAdminID", -1, 2},
        {"txtAdminPWD", -1, 2},
        {"ChkUserName", -1, 2},
        {"txtNewAdminID", -1, 2},
        {"txtComfirmNewAdminID", -1, 2},
        {"ChkPassword", -1, 2},
        {"txtNewPWD", -1, 2},
        {"txtComfirmNewPWD", -1, 2},
        {"CmdBack", 1, 2},
        {"CmdNext", 1, 2},
        {"CmdExit", 1, 2},
        {"txtIPAddress", -1, 3},
        {"txtSubnetMask", -1, 3},
        {"txtDefaultGateway", -1, 3},
        {"txtPriDNS", -1, 3},
        {"txtSecDNS", -1, 3},
        {"CmdBack", 2, 3},
        {"CmdNext", 2, 3},
        {"CmdExit", 2, 3},
        {"txtWlanESSID", 0, 4},
        {"optConnectionMode", 0, 4},
        {"optConnectionMode", 1, 4},
        {"CboChannel", 0, 4},
        {"txtWlanWEPKey", -1, 4},
        {"CheckEWK", -1, 4},
        {"txtNewWlanWEPKey", -1, 4},
        {"txtWlanWEPKeyConfirm", -1, 4},
        {"optWLanEncryption", 0, 4},
        {"optWLanEncryption", 1, 4},
        {"optWEPKeyFormat", 0, 4},
        {"optWEPKeyFormat", 1, 4},
        {"LabInfra", -1, 4},
        {"lbl128", -1, 4},
        {"LabHEX", -1, 4},
        {"CmdBack", 3, 4},
        {"CmdNext", 3, 4},
        {"CmdExit", 3, 4},
        {"optWLanSetE", -1, 5},
        {"optWLanSetD", -1, 5},
        {"SSFrameConnectionMode", -1, 5},
        {"optConnectionModeI", -1, 5},
        {"optConnectionModeA", -1, 5},
        {"txtWlanESSID", 1, 5},
        {"CboChannel", 1, 5},
        {"ComSecurityMode", -1, 5},
        {"SSFrameAUTH", -1, 5},
        {"optAUTHO", -1, 5},
        {"optAUTHS", -1, 5},
        {"optAUTHB", -1, 5},
        {"LabOpen", -1, 5},
        {"LabShared", -1, 5},
        {"labAuthBoth", -1, 5},
        {"CmdBack", 4, 5},
        {"CmdNext", 4, 5},
        {"CmdExit", 4, 5},
        {"ComEncryptionMode", -1, 6},
        {"ComKeyFormat", -1, 6},
        {"ComDefaultKey", -1, 6},
        {"txtWirelessWepKey", 1, 6},
        {"txtWirelessWepKey", 4, 6},
        {"txtWirelessWepKey", 5, 6},
        {"CmdBack", 5, 6},
        {"CmdNext", 5, 6},
        {"CmdExit", 5, 6},
        {"LblID", 0, 7},
        {"LblPassword", 0, 7},
        {"LblIP", 0, 7},
        {"LblSubnet", 0, 7},
        {"LblDNS1", 0, 7},
        {"LblDNS2", 0, 7},
        {"CmdBack", 6, 7},
        {"CmdRestart", 0, 7},
        {"LblID", 1, 8},
        {"LblPassword", 1, 8},
        {"LblIP", 1, 8},
        {"LblSubnet", 1, 8},
        {"LblDNS1", 1, 8},
        {"LblDNS2", 1, 8},
        {"LblESSID", 0, 8},
        {"LblChannel", 0, 8},
        {"LblWebKey", 0, 8},
        {"CmdBack", 7, 8},
        {"CmdRestart", 1, 8},
        {"LblID", 2, 9},
        {"LblPassword", 2, 9},
        {"LblIP", 2, 9},
        {"LblSubnet", 2, 9},
        {"LblDNS1", 2, 9},
        {"LblDNS2", 2, 9},
        {"LblWLanSet", -1, 9},
        {"LblESSID", 1, 9},
        {"LblChannel", 1, 9},
        {"LblWebKey", 1, 9},
        {"LblWebKey", 5, 9},
        {"CmdBack", 8, 9},
        {"CmdRestart", 2, 9},
        {"Label1", -1, 10},
        {"LabVer", -1, 10},
        {"LabDev", -1, 10},
        {"cmdOK", -1, 10},
    };
    for (const auto& c : cases) {
        // ControlKey makes one key from name and index, and the widget must carry that key as its
        // object name. A renamed widget fails here even when the lookup still finds it.
        const std::string key = ControlKey(c.name, c.index);
        SCOPED_TRACE(key);
        QWidget* control = form->Control(c.name, c.index);
        // The two checks below dereference or climb from the control, so a missing one ends the
        // whole test and not just its row.
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->objectName().toStdString(), key);
        EXPECT_EQ(PageOf(*form, control), c.page);
    }
}

TEST_F(DesignTest, ButtonArraysHoldEveryMemberAndRefuseOthers) {
    // The typed accessor and the lookup by name have to reach the same widget, or a change made
    // through one would not be seen through the other.
    for (int i = 1; i <= 5; ++i) {
        EXPECT_EQ(&form->CmdNext(i), form->Control("CmdNext", i));
    }
    // Back starts at index 1 on page 2, since the first page has nothing to go back to. Index i
    // therefore sits on page i + 1, up to index 8 on page 9.
    for (int i = 1; i <= 8; ++i) {
        EXPECT_EQ(&form->CmdBack(i), form->Control("CmdBack", i));
        EXPECT_EQ(PageOf(*form, &form->CmdBack(i)), i + 1);
    }
    for (int i = 0; i <= 5; ++i) {
        EXPECT_EQ(PageOf(*form, &form->CmdExit(i)), i + 1);
    }
    // Restart is on the three summary pages only: index 0 on page 7, 1 on page 8 and 2 on page 9.
    for (int i = 0; i <= 2; ++i) {
        EXPECT_EQ(PageOf(*form, &form->CmdRestart(i)), i + 7);
    }
    // The bounds are those of each array, not of a C++ container: CmdNext begins at 1, so 0 is
    // refused just as 6 is, while CmdExit has a member 0 and refuses -1.
    EXPECT_THROW(form->CmdNext(0), std::out_of_range);
    EXPECT_THROW(form->CmdNext(6), std::out_of_range);
    EXPECT_THROW(form->CmdBack(9), std::out_of_range);
    EXPECT_THROW(form->CmdExit(-1), std::out_of_range);
    EXPECT_THROW(form->CmdRestart(3), std::out_of_range);
    // LblWebKey 5 exists on page 9, so 6 is the first index past it. A control of another type is
    // refused with the same exception as one that does not exist, as the next line shows with a
    // button asked for as a text box.
    EXPECT_THROW(form->ControlAs<QLabel>("LblWebKey", 6), std::out_of_range);
    EXPECT_THROW(form->ControlAs<QLineEdit>("CmdNext", 1), std::out_of_range);  // not a box
}

TEST_F(DesignTest, DesignedStatesThePagesStartFrom) {
    EXPECT_EQ(form->CmdDisPlay->text().toStdString(), "Searching, please wait  ...");
    EXPECT_FALSE(form->CmdDisPlay->isEnabled());
    EXPECT_FALSE(form->CmdDisPlay->isVisibleTo(form.get()));
    EXPECT_EQ(form->Label1->text().toStdString(), "1.0.0");

    EXPECT_EQ(form->txtAdminID->echoMode(), QLineEdit::Normal);
    for (QLineEdit* box : {form->txtAdminPWD, form->txtNewPWD, form->txtComfirmNewPWD}) {
        EXPECT_EQ(box->echoMode(), QLineEdit::Password) << box->objectName().toStdString();
    }
    // The boxes for a new name and a new password start closed, in step with the two unticked
    // check boxes below. Enabling one without the other state would let the page start half open.
    for (QLineEdit* box : {form->txtNewAdminID, form->txtComfirmNewAdminID, form->txtNewPWD,
                           form->txtComfirmNewPWD}) {
        SCOPED_TRACE(box->objectName().toStdString());
        EXPECT_FALSE(box->isEnabled());
        // The grey is looked for in the style sheet text, and contains minds the case by default,
        // so the colour has to be written in small letters.
        EXPECT_TRUE(box->styleSheet().contains("#c0c0c0"));
    }
    EXPECT_FALSE(form->ChkUserName->isChecked());
    EXPECT_FALSE(form->ChkPassword->isChecked());

    for (QLineEdit* box : {form->txtPriDNS, form->txtSecDNS}) {
        EXPECT_FALSE(box->isVisibleTo(form.get()));
        EXPECT_EQ(box->maxLength(), 15);
    }
    for (const char* hidden : {"LabPriDNS", "LabSecDNS", "LabLPDNS", "LabWSDNS", "Lab6PDNS"}) {
        EXPECT_FALSE(form->Control(hidden)->isVisibleTo(form.get())) << hidden;
    }
    // The summaries on pages 7, 8 and 9 hide their DNS lines too, one pair for each index.
    for (int i = 0; i <= 2; ++i) {
        EXPECT_FALSE(form->LblDNS1(i).isVisibleTo(form.get()));
        EXPECT_FALSE(form->LblDNS2(i).isVisibleTo(form.get()));
    }
}

TEST_F(DesignTest, WirelessPagesDesignedStates) {
    // The key boxes show "*" for each character.
    for (QLineEdit* box :
         {form->txtWlanWEPKey, form->txtNewWlanWEPKey, form->txtWlanWEPKeyConfirm,
          &form->txtWirelessWepKey(1), &form->txtWirelessWepKey(4), &form->txtWirelessWepKey(5)}) {
        EXPECT_EQ(box->echoMode(), QLineEdit::Password) << box->objectName().toStdString();
    }
    // The network name is no secret: it stands beside the masked boxes as the one that must stay
    // readable.
    EXPECT_EQ(form->txtWlanESSID(1).echoMode(), QLineEdit::Normal);
    // The present key is only shown; the new key waits for CheckEWK.
    for (QLineEdit* box :
         {form->txtWlanWEPKey, form->txtNewWlanWEPKey, form->txtWlanWEPKeyConfirm}) {
        SCOPED_TRACE(box->objectName().toStdString());
        EXPECT_FALSE(box->isEnabled());
        EXPECT_TRUE(box->styleSheet().contains("#c0c0c0"));
    }
    EXPECT_FALSE(form->CheckEWK->isChecked());
    // The authentication frame holds its three choices with their captions.
    for (const char* name :
         {"optAUTHO", "optAUTHS", "optAUTHB", "LabOpen", "LabShared", "labAuthBoth"}) {
        // The direct parent matters here, not just the page: a frame cuts off only its own
        // children, so a choice placed beside the frame would stay visible when the frame is made
        // lower.
        EXPECT_EQ(form->Control(name)->parentWidget(), form->SSFrameAUTH) << name;
    }
    EXPECT_EQ(form->labAuthBoth, form->Control("labAuthBoth"));
    EXPECT_EQ(form->SSFrameAUTH->height(), kAuthFrameThreeChoicesHeight);
    for (QRadioButton* option : {form->optConnectionModeI, form->optConnectionModeA}) {
        // Option buttons are exclusive among those with the same parent unless grouped otherwise,
        // so the two modes share this frame.
        EXPECT_EQ(option->parentWidget(), form->SSFrameConnectionMode);
    }
    // A frame two choices high shows Open and Shared and cuts the third off.
    const QRect twoHigh(0, 0, form->SSFrameAUTH->width(), kAuthFrameTwoChoicesHeight);
    // A child's geometry is measured from its frame's top left corner, so it can be compared with
    // a rectangle that starts at 0,0. The second choice must fit in whole, and of the third not
    // even a strip may show.
    EXPECT_TRUE(twoHigh.contains(form->optAUTHS->geometry()));
    EXPECT_FALSE(twoHigh.intersects(form->optAUTHB->geometry()));
}

// Each group of option buttons chooses within itself: a choice in one group
// leaves every other group's choice standing.
TEST_F(DesignTest, OptionGroupsChooseIndependently) {
    // Qt by default makes option buttons under one parent exclude each other. The first three
    // pairs share page 4, so they stay apart only if each has its own parent or button group.
    const std::vector<std::vector<QRadioButton*>> groups = {
        {&form->optConnectionMode(0), &form->optConnectionMode(1)},
        {&form->optWLanEncryption(0), &form->optWLanEncryption(1)},
        {&form->optWEPKeyFormat(0), &form->optWEPKeyFormat(1)},
        {form->optWLanSetE, form->optWLanSetD},
        {form->optConnectionModeI, form->optConnectionModeA},
        {form->optAUTHO, form->optAUTHS, form->optAUTHB},
    };
    // A known start: the first button of every group is chosen before any group is tried.
    for (const auto& group : groups) {
        group.front()->setChecked(true);
    }
    for (std::size_t g = 0; g < groups.size(); ++g) {
        for (QRadioButton* chosen : groups[g]) {
            SCOPED_TRACE(chosen->objectName().toStdString());
            chosen->setChecked(true);
            for (QRadioButton* member : groups[g]) {
                // Exactly one button of the group may be on: none at all or two at once fails for
                // some member.
                EXPECT_EQ(member->isChecked(), member == chosen);
            }
            // Each of the other groups must still show its first button, which is why every round
            // has to leave its own group in that state.
            for (std::size_t other = 0; other < groups.size(); ++other) {
                if (other != g) {
                    EXPECT_TRUE(groups[other].front()->isChecked())
                        << groups[other].front()->objectName().toStdString();
                }
            }
        }
        // Back to the first button, because the next round checks this group as one of the others.
        groups[g].front()->setChecked(true);
    }
}

TEST_F(DesignTest, DesignedListItems) {
    auto items = [](const QComboBox& list) {
        std::vector<std::string> texts;
        for (int i = 0; i < list.count(); ++i) {
            texts.push_back(list.itemText(i).toStdString());
        }
        return texts;
    };
    using Items = std::vector<std::string>;
    // The extra parentheses keep the commas inside the braces from being read as separators of the
    // macro's arguments.
    EXPECT_EQ(items(*form->ComSecurityMode), (Items{"None", "WEP", "WPA_PSK"}));
    EXPECT_EQ(items(*form->ComEncryptionMode), (Items{"None", "64 bit", "128 bit", "TKIP"}));
    EXPECT_EQ(items(*form->ComKeyFormat), (Items{"HEX", "ASCII"}));
    EXPECT_EQ(items(*form->ComDefaultKey), (Items{"Key_1", "Key_2", "Key_3", "Key_4"}));
    EXPECT_EQ(form->CboChannel(1).itemText(0).toStdString(), "Auto");
    // Auto takes position 0 and eleven channels follow it.
    EXPECT_EQ(form->CboChannel(1).count(), 12);
}

TEST_F(DesignTest, TheFlowMayRefuseTheClose) {
    bool refuse = true;
    int unloads = 0;
    // The hook holds refuse by reference, so the later change of the variable changes its answer
    // without a new hook.
    form->OnQueryUnload = [&] { return refuse; };
    form->OnUnload = [&] { ++unloads; };
    // The window has to be on screen first, or its staying visible after a refused close would
    // prove nothing.
    form->show();
    EXPECT_FALSE(form->close());
    EXPECT_TRUE(form->isVisible());
    // A refused close must not run the unload step. An accepted one runs it once, which the last
    // line counts.
    EXPECT_EQ(unloads, 0);
    refuse = false;
    EXPECT_TRUE(form->close());
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(unloads, 1);
}

TEST_F(DesignTest, ControlsAreMadeAndCamEventsReachTheirHandler) {
    // The entries are read by index below, so the count is settled first. The order is that of
    // creation: both image controls, then the viewer.
    ASSERT_EQ(factory.made.size(), 3U);
    EXPECT_EQ(factory.made[0].first, kImageControlProgId);
    EXPECT_EQ(factory.made[1].first, kImageControlProgId);
    EXPECT_EQ(factory.made[2].first, kZelViewerProgId);
    // The two image controls have different parents: camWeb sits in its place on the first page,
    // cam on the park widget.
    EXPECT_EQ(camWebFake().ParentWindow(), form->CamWebSite());
    EXPECT_EQ(camFake().ParentWindow(), form->ControlPark());

    std::vector<std::int32_t> codes;
    // An event without arguments, or with one that is no number, is recorded as -1, so it could
    // not pass for a device found.
    controls->OnCamEvent(kGetImageEvent, [&](std::span<const dispatch::Variant> args) {
        codes.push_back(args.empty() ? -1 : args[0].toI4().value_or(-1));
    });
    // Both controls fire the same event, yet only one code is expected at the end: the handler
    // listens to cam and not to camWeb.
    camFake().Fire(kGetImageEvent, {dispatch::Variant::I4(kDeviceFoundEvent)});
    camWebFake().Fire(kGetImageEvent, {dispatch::Variant::I4(kDeviceFoundEvent)});
    // A handler that throws ends only itself.
    controls->OnCamEvent(kEndSearchDevice, [](auto) { throw std::runtime_error("broken"); });
    // If the exception came out of Fire, the test would end here.
    camFake().Fire(kEndSearchDevice, {dispatch::Variant::I4(0)});
    EXPECT_EQ(codes, std::vector<std::int32_t>{kDeviceFoundEvent});

    controls->ReleaseAll();
    // After the release the accessor throws and does not hand out a reference to a control that is
    // gone.
    EXPECT_THROW(controls->cam(), std::out_of_range);
}

TEST(WizardControlsTest, AMissingViewerControlIsReported) {
    FakeWizardControlFactory factory;
    // The control is taken out of the factory before CreateAll asks for it.
    factory.Unregister(kZelViewerProgId);
    frmMain form;
    // Locals are destroyed in reverse order, so the controls go before the form whose widgets they
    // were given, and before the factory.
    WizardControls controls(factory);
    const std::vector<std::string> problems =
        controls.CreateAll(form.ControlPark(), form.CamWebSite());
    ASSERT_EQ(problems.size(), 1U);
    // The report names the control as the window knows it, ZelViewer1.
    EXPECT_NE(problems[0].find("ZelViewer1"), std::string::npos);
    EXPECT_FALSE(controls.Complete());
    EXPECT_THROW(controls.ZelViewer1(), std::out_of_range);
    // One missing control does not stop the others from being made: cam can be used although the
    // set is not complete.
    EXPECT_NO_THROW(controls.cam());
}

}  // namespace
}  // namespace pv::wizard::test
