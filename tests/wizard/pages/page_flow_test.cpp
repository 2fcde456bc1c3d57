// The page flow: Next runs the shown page's own step, Back follows its table
// by the pressed button, About and OK, the first activation with its
// search, the close refused while that search runs (and allowed after its
// bound), Exit and a Restart whose write succeeded.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include "app_environment.h"
#include "wizard_fixture.h"

namespace pv::wizard::test {
namespace {

using FlowTest = WizardFlowFixture;

// Most tests put a page up with ShowWizardPage, click the window's real buttons or call the flow,
// and then compare two things: the page number in the context and the page the form shows. The
// fixture stands in for the outside work and records it: nextStepsRun lists the steps run,
// searchesStarted counts searches and cameraWrites counts writes. A test that needs the window
// free to close must first get the first search out of the way, with FirstSearchEnded or by
// clearing its flag, because Form_Activate starts a search that holds the window.
TEST_F(FlowTest, NextRunsOnlyTheShownPagesStep) {
    for (int page = 1; page <= 10; ++page) {
        SCOPED_TRACE("page " + std::to_string(page));
        // The list grows with each step run, so it is emptied every round to compare one page's
        // step alone.
        nextStepsRun.clear();
        flow->ShowWizardPage(page);
        if (page == 1) {
            form->CmdWizard->click();
        } else if (page <= 6) {
            // The button index is one less than the page: page 2 presses CmdNext(1) and page 6
            // presses CmdNext(5).
            form->CmdNext(page - 1).click();
        } else {
            flow->GoNextPage();  // pages 7 to 10 have no Next
        }
        // For pages 7 to 10 the expected list is empty, so GoNextPage must return without running
        // a step or moving the page.
        const std::vector<int> expected = page <= 6 ? std::vector<int>{page} : std::vector<int>{};
        EXPECT_EQ(nextStepsRun, expected);
        EXPECT_EQ(context->window.m_iWizardPage, page);  // the step alone moves on
    }
}

TEST_F(FlowTest, ThePageNumberNotTheButtonDecidesNext) {
    flow->ShowWizardPage(5);
    // CmdNext(2) belongs to page 3, yet step 5 runs because page 5 is the one shown.
    form->CmdNext(2).click();
    EXPECT_EQ(nextStepsRun, std::vector<int>{5});
    // Steps exist for pages 1 to 6, so 7 is the first number that SetNextStep rejects.
    EXPECT_THROW(flow->SetNextStep(7, [] {}), std::out_of_range);
}

TEST_F(FlowTest, BackFollowsItsTableByThePressedButton) {
    // A row such as {4, "", 3} presses Back on page 5 and lands on page 3, so the target is not
    // simply the page before.
    const struct {
        int back;  // CmdBack index, pressed on page back + 1
        // This matters for CmdBack(8) on page 9: a text with the numeric value 1, such as " 1" or
        // "1.0", leads to page 6, and anything else, even "2" or an empty text, leads to page 5.
        const char* wirelessEnable;
        int shown;
    } cases[] = {
        {2, "", 2}, {3, "", 3},  {4, "", 3},      {5, "", 5},    {6, "", 3},
        {7, "", 4}, {8, "1", 6}, {8, " 1", 6},    {8, "1.0", 6}, {8, "0", 5},
        {8, "", 5}, {8, "2", 5}, {8, "ERROR", 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("CmdBack(" + std::to_string(c.back) + ") with \"" + c.wirelessEnable + "\"");
        context->settings.WirelessEnable = c.wirelessEnable;
        flow->ShowWizardPage(c.back + 1);
        form->CmdBack(c.back).click();
        EXPECT_EQ(context->window.m_iWizardPage, c.shown);
        EXPECT_EQ(form->ShownPage(), c.shown);
    }
    // The table leaves out CmdBack(1), which does start a search; the other Back buttons start
    // none and run no Next step.
    EXPECT_TRUE(nextStepsRun.empty());
    EXPECT_EQ(searchesStarted, 0);
}

TEST_F(FlowTest, BackWithAnIndexOutsideTheTableDoesNothing) {
    flow->ShowWizardPage(9);
    for (const int index : {0, 9, -1, 10}) {
        // GoBackPage takes the button index from m_iWizardPage. Page 9's own button has index 8,
        // the last in the table, so 9 is one too many here and 0 is one too few. The form goes on
        // showing page 9 because only the number was changed.
        context->window.m_iWizardPage = static_cast<std::int16_t>(index);
        flow->GoBackPage();
        EXPECT_EQ(context->window.m_iWizardPage, index);
        EXPECT_EQ(form->ShownPage(), 9);
    }
}

TEST_F(FlowTest, BackFromTheAccountPageClearsItReloadsTheTextsAndSearchesAgain) {
    UseConfigIni(
        "[Page5]\nComSecurityMode1=Off\nComSecurityMode2=WEP\nComSecurityMode3=WPA\n"
        "[AllMessage]\nMsg(4)=Refused\n");
    // A wireless page had shortened its security list.
    form->ComSecurityMode->clear();
    form->ComSecurityMode->addItem("Off");
    flow->ShowWizardPage(2);
    // Every box is filled and both checks are set, so that their empty state afterwards can only
    // come from Back.
    for (QLineEdit* box : {form->txtAdminID, form->txtAdminPWD, form->txtNewAdminID,
                           form->txtComfirmNewAdminID, form->txtNewPWD, form->txtComfirmNewPWD}) {
        box->setText("typed");
    }
    form->ChkUserName->setChecked(true);
    form->ChkPassword->setChecked(true);
    form->CmdBack(1).click();

    EXPECT_EQ(context->window.m_iWizardPage, 1);
    EXPECT_EQ(form->ShownPage(), 1);
    for (QLineEdit* box : {form->txtAdminID, form->txtAdminPWD, form->txtNewAdminID,
                           form->txtComfirmNewAdminID, form->txtNewPWD, form->txtComfirmNewPWD}) {
        EXPECT_TRUE(box->text().isEmpty()) << box->objectName().toStdString();
    }
    EXPECT_FALSE(form->ChkUserName->isChecked());
    EXPECT_FALSE(form->ChkPassword->isChecked());
    // One entry was left before Back. Three now means the list was rebuilt; adding to the old one
    // would have given four.
    EXPECT_EQ(form->ComSecurityMode->count(), 3);
    EXPECT_EQ(form->ComSecurityMode->itemText(2).toStdString(), "WPA");
    EXPECT_EQ(context->messages.Msg(4), "Refused");
    EXPECT_EQ(searchesStarted, 1);
}

TEST_F(FlowTest, BackFromTheNetworkPageRestoresTheAccountPageTwoStartedWith) {
    // The saved pair differs from the current settings, so the test can tell a restored account
    // from one left alone.
    context->window.m_sSavedAdminID = "admin";
    context->window.m_sSavedAdminPassword = "old";
    context->settings.AdminID = "chief";
    context->settings.AdminPassword = "new";
    form->txtNewAdminID->setText("chief");
    flow->ShowWizardPage(3);
    form->CmdBack(2).click();
    EXPECT_EQ(form->ShownPage(), 2);
    EXPECT_EQ(context->settings.AdminID, "admin");
    EXPECT_EQ(context->settings.AdminPassword, "old");
    EXPECT_EQ(form->txtNewAdminID->text().toStdString(), "chief");  // the boxes keep their text
}

TEST_F(FlowTest, AboutAndOkReturnToTheListUntouched) {
    form->ListViewSearch.AddRow(0);
    form->ListViewSearch.SetCell(0, 1, " 192.168.0.99");
    // A row, its selection and an address are in place, so a list rebuilt on the way to About and
    // back would be noticed.
    form->ListViewSearch.SetSelectedRow(0);
    context->settings.IPAddress = "192.168.0.99";
    flow->ShowWizardPage(1);
    form->CmdAbout->click();
    EXPECT_EQ(context->window.m_iWizardPage, 10);
    EXPECT_EQ(form->ShownPage(), 10);
    form->cmdOK->click();
    EXPECT_EQ(context->window.m_iWizardPage, 1);
    EXPECT_EQ(form->ShownPage(), 1);
    EXPECT_EQ(form->ListViewSearch.RowCount(), 1);
    EXPECT_EQ(form->ListViewSearch.SelectedRow(), 0);
    EXPECT_EQ(context->settings.IPAddress, "192.168.0.99");
    EXPECT_EQ(searchesStarted, 0);
}

TEST_F(FlowTest, FirstActivationStartsTheFirstSearchOnce) {
    // Starting from page 4 shows that the activation itself brings page 1 up.
    flow->ShowWizardPage(4);
    flow->Form_Activate();
    EXPECT_EQ(searchesStarted, 1);
    EXPECT_TRUE(context->window.m_bFirstSearch);
    EXPECT_FALSE(context->window.FirstActivationPending);
    EXPECT_EQ(form->ShownPage(), 1);
    // FirstActivationPending is now false, so a second activation, as when the operator returns to
    // the window, starts nothing.
    flow->Form_Activate();
    EXPECT_EQ(searchesStarted, 1);
}

TEST_F(FlowTest, CloseIsRefusedWhileTheFirstSearchRunsAndAllowedWhenItEnds) {
    form->show();
    flow->Form_Activate();
    // Exit and the system's close both meet the same refusal while m_bFirstSearch is true.
    form->CmdExit(0).click();
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(form->close());  // the system's close alike
    EXPECT_TRUE(form->isVisible());
    context->window.m_bFirstSearch = false;  // the end of the search
    form->CmdExit(0).click();
    EXPECT_FALSE(form->isVisible());
}

TEST_F(FlowTest, AFirstSearchThatNeverEndsHoldsTheWindowOnlyUntilItsBound) {
    form->show();
    flow->Form_Activate();
    // One millisecond before the bound the close is still refused; exactly at the bound it is
    // allowed. The flag is never cleared here, so only the elapsed time can free the window.
    runtime.Advance(PageFlow::kFirstSearchCloseBound - ui::Milliseconds(1));
    EXPECT_FALSE(form->close());
    runtime.Advance(ui::Milliseconds(1));
    EXPECT_TRUE(form->close());
}

TEST_F(FlowTest, LaterSearchesDoNotHoldTheWindow) {
    form->show();
    FirstSearchEnded();
    flow->ShowWizardPage(2);
    form->CmdBack(1).click();  // a new search runs
    // The count is 2 because the first search, already ended, was the other one.
    EXPECT_EQ(searchesStarted, 2);
    EXPECT_FALSE(context->window.m_bFirstSearch);
    EXPECT_TRUE(form->close());
}

TEST_F(FlowTest, ExitFromEveryPageEndsWithoutWriting) {
    for (int exit = 0; exit <= 5; ++exit) {
        SCOPED_TRACE("CmdExit(" + std::to_string(exit) + ")");
        // The previous round's Exit closed the window, so it has to be shown again before the next
        // button can prove anything.
        form->show();
        FirstSearchEnded();
        flow->ShowWizardPage(exit + 1);
        form->CmdExit(exit).click();
        EXPECT_FALSE(form->isVisible());
    }
    // The count is not reset between rounds, so zero covers all six Exit buttons.
    EXPECT_EQ(cameraWrites, 0);
}

TEST_F(FlowTest, RestartWritesOnceAndEndsWhenTheWriteSucceeded) {
    for (int restart = 0; restart <= 2; ++restart) {
        SCOPED_TRACE("CmdRestart(" + std::to_string(restart) + ")");
        form->show();
        FirstSearchEnded();
        // CmdRestart(0) to CmdRestart(2) sit on pages 7 to 9.
        flow->ShowWizardPage(restart + 7);
        cameraWrites = 0;
        form->CmdRestart(restart).click();
        EXPECT_EQ(cameraWrites, 1);
        EXPECT_FALSE(form->isVisible());
    }
    // A write that succeeds ends the wizard without a message.
    EXPECT_TRUE(runtime.Boxes().empty());
}

}  // namespace
}  // namespace pv::wizard::test
