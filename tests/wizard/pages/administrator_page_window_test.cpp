// The administrator page's steps on the wizard window's own design: the
// designed grey boxes open and close with their check boxes, and an accepted
// login fills the network page.
#include <QCheckBox>
#include <QLineEdit>

#include <gtest/gtest.h>

#include "app_environment.h"
#include "wizard/pages/administrator_page.h"
#include "wizard_access_fixture.h"
#include "wizard_fixture.h"

namespace pv::wizard::test {
namespace {

using dispatch::Variant;

// Runs the same page logic on the real wizard form instead of loose widgets, so the designed
// starting state and the actual page switch are covered. The read callback succeeds without
// changing anything and the restart wait does nothing, because these tests use only the check
// boxes and the login step. Showing a page goes to the form, which can then be asked which page is
// visible.
class AdministratorPageOnWindowTest : public WizardWindowFixture {
protected:
    // form and context are used while the fixture is being constructed, before SetUp runs, so the
    // base class must have both ready by the end of its constructor.
    AdministratorPage page{
        AdministratorPageControlsOf(*form),
        AdministratorPageContext{
            runtime, context->cam, context->camWeb, context->ZelViewer1, context->settings,
            context->state, context->messages, context->window.m_sSavedAdminID,
            context->window.m_sSavedAdminPassword, [](std::int16_t) { return true; }, [] {},
            [this](int shown) { form->ShowPage(shown); }}};
};

TEST_F(AdministratorPageOnWindowTest, CheckBoxesOpenTheDesignedGreyBoxes) {
    for (QLineEdit* box : {form->txtNewAdminID, form->txtComfirmNewAdminID}) {
        EXPECT_FALSE(box->isEnabled());
    }
    form->ChkUserName->setChecked(true);
    for (QLineEdit* box : {form->txtNewAdminID, form->txtComfirmNewAdminID}) {
        EXPECT_TRUE(box->isEnabled());
        EXPECT_EQ(box->styleSheet(), "");
    }
    // Text is put in one box so that closing the pair has something to erase.
    form->txtNewAdminID->setText("boss");
    form->ChkUserName->setChecked(false);
    for (QLineEdit* box : {form->txtNewAdminID, form->txtComfirmNewAdminID}) {
        EXPECT_FALSE(box->isEnabled());
        EXPECT_TRUE(box->text().isEmpty());
        EXPECT_TRUE(box->styleSheet().contains("c0c0c0", Qt::CaseInsensitive))
            << box->styleSheet().toStdString();
    }
    // The password pair stays closed throughout: each check box governs its own two boxes.
    EXPECT_FALSE(form->txtNewPWD->isEnabled());
}

TEST_F(AdministratorPageOnWindowTest, AnAcceptedLoginShowsTheFilledNetworkPage) {
    camFake().SetResult(kit::ImageMember("IsRequireAuthenticationBroadcast"), Variant::I4(2));
    camFake().SetResult(kit::ImageMember("CheckPasswordBroadcast"), Variant::I4(3));
    context->settings.Protocol = 1;
    context->settings.IPAddress = "10.213.1.2";
    context->settings.SubnetMask = "255.255.255.0";
    form->txtAdminID->setText("admin");
    form->txtAdminPWD->setText("secret");
    ASSERT_TRUE(page.NextFromAdministratorPage());
    EXPECT_EQ(form->ShownPage(), 3);
    EXPECT_EQ(form->txtIPAddress->text(), "10.213.1.2");
    EXPECT_EQ(form->txtSubnetMask->text(), "255.255.255.0");
    EXPECT_EQ(form->txtDefaultGateway->text(), "0.0.0.0");
    EXPECT_EQ(context->settings.AdminID, "admin");
}

}  // namespace
}  // namespace pv::wizard::test
