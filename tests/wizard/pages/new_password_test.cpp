// Next on the administrator page with "change the password" checked: an
// empty new password, or one longer than the camera's family keeps, is
// refused before the login (box, focus on the new password); a password of
// the longest kept length goes on to the login.
#include <QCheckBox>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app_environment.h"
#include "wizard/pages/administrator_page.h"
#include "wizard/pages/frm_main.h"
#include "wizard_access_fixture.h"

namespace pv::wizard {
namespace {

// Drives a frmMain and its AdministratorPage against fake cameras: a test fills the form's fields,
// calls NextFromAdministratorPage, then reads the outcome from the message boxes, the settings,
// the focus, the recorded camera calls and pagesShown.
class NewPasswordTest : public kit::WizardAccessTest {
protected:
    NewPasswordTest() {
        form.show();
        form.ShowPage(2);
    }

    // The calls by which each family's login asks the camera.
    std::size_t LoginCalls() const {
        // The sum spans both fakes, so a test can expect exactly 1 for an accepted password
        // whatever the family, and 0 shows that the refusal came before any of these calls.
        return camFake->CallsTo(kit::ImageMember("CheckPasswordBroadcast")).size() +
               camFake->CallsTo(kit::ImageMember("UlvondLogin")).size() +
               camWebFake->CallsTo(kit::ImageMember("GetCGIConfig")).size();
    }

    frmMain form;
    std::string savedAdminID;
    std::string savedAdminPassword;
    std::vector<int> pagesShown;
    // Members initialise in declaration order, so page stays last: its initialiser takes the form
    // and the saved strings, and its last callback writes to pagesShown.
    AdministratorPage page{AdministratorPageControlsOf(form),
                           AdministratorPageContext{
                               runtime, cam, camWeb, zelViewer, settings, state, messages,
                               savedAdminID, savedAdminPassword, [](std::int16_t) { return true; },
                               [] {}, [this](int shown) { pagesShown.push_back(shown); }}};
};

TEST_F(NewPasswordTest, EmptyAndOverLongPasswordsAreRefusedBeforeTheLogin) {
    // Lengths sit on both sides of a limit: family 0 takes 8 characters and refuses 9, family 3
    // takes 44 and refuses 45.
    const struct {
        std::int32_t family;
        std::size_t length;
        const char* refusal;  // empty: the login is asked
    } cases[] = {
        {0, 0, "The new password may not be empty."},
        {0, 9, "This camera keeps a password of at most 8 characters."},
        {0, 8, ""},
        {1, 9, "This camera keeps a password of at most 8 characters."},
        {3, 0, "The new password may not be empty."},
        {3, 45, "This camera keeps a password of at most 44 characters."},
        {3, 44, ""},
        {4, 46, "This camera keeps a password of at most 45 characters."},
        {4, 45, ""},
        {5, 0, "The new password may not be empty."},
        {5, 16, "This camera keeps a password of at most 15 characters."},
        {5, 15, ""},
    };
    Answer(*camFake, "IsRequireAuthenticationBroadcast", dispatch::Variant::I4(2));
    Answer(*camFake, "CheckPasswordBroadcast", dispatch::Variant::I4(3));
    for (const auto& c : cases) {
        SCOPED_TRACE("family " + std::to_string(c.family) + ", " + std::to_string(c.length) +
                     " characters");
        // One form and one settings object serve the whole table, so each case starts afresh.
        // Family 0 with 8 characters stores the new password; without this reset the refusal after
        // it would not find "old".
        settings.Protocol = c.family;
        settings.AdminPassword = "old";
        runtime.ClearRecords();
        camFake->ClearCalls();
        camWebFake->ClearCalls();
        form.txtAdminID->setText("admin");
        form.txtAdminPWD->setText("secret");
        form.ChkPassword->setChecked(true);
        const QString password(static_cast<int>(c.length), QLatin1Char('p'));
        form.txtNewPWD->setText(password);
        form.txtComfirmNewPWD->setText(password);
        // The focus starts elsewhere, so finding it on txtNewPWD later shows that the refusal
        // moved it.
        form.txtAdminID->setFocus();

        const bool moved = page.NextFromAdministratorPage();
        if (std::string(c.refusal).empty()) {
            EXPECT_EQ(LoginCalls(), 1u);
            for (const auto& box : runtime.Boxes()) {
                EXPECT_EQ(box.prompt, "Msg(4)\r\nMsg(5)") << "only a refused login is said";
            }
            // Only family 0 is followed through to a successful login; for the others the single
            // login call shows that the password got past the check.
            if (c.family == 0) {
                EXPECT_TRUE(moved);
                EXPECT_EQ(settings.AdminPassword, password.toStdString());
            }
            continue;
        }
        EXPECT_FALSE(moved);
        EXPECT_EQ(LoginCalls(), 0u);
        // ASSERT rather than EXPECT, because the next lines index the first box.
        ASSERT_EQ(runtime.Boxes().size(), 1u);
        EXPECT_EQ(runtime.Boxes()[0].prompt, std::string(c.refusal) + "\r\nMsg(16)");
        EXPECT_EQ(runtime.Boxes()[0].style, ui::vbCritical);
        EXPECT_EQ(form.focusWidget(), form.txtNewPWD);
        EXPECT_EQ(settings.AdminPassword, "old");
    }
    // pagesShown is not cleared between cases, so its single entry speaks for the whole table:
    // only family 0 with 8 characters led to another page.
    EXPECT_EQ(pagesShown, std::vector<int>{3});
}

TEST_F(NewPasswordTest, AnUncheckedPasswordBoxRefusesNothing) {
    Answer(*camFake, "IsRequireAuthenticationBroadcast", dispatch::Variant::I4(2));
    Answer(*camFake, "CheckPasswordBroadcast", dispatch::Variant::I4(3));
    settings.Protocol = 0;
    form.txtAdminID->setText("admin");
    form.txtAdminPWD->setText("secret");
    // With the box unchecked the empty new password is not looked at, and the password typed for
    // the login is the one stored.
    form.ChkPassword->setChecked(false);
    EXPECT_TRUE(page.NextFromAdministratorPage());
    EXPECT_EQ(settings.AdminPassword, "secret");
    EXPECT_TRUE(runtime.Boxes().empty());
}

}  // namespace
}  // namespace pv::wizard
