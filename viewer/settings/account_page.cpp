/*
 * Binds the operator account controls of the settings form to the login fields of the global
 * state. Load shows the stored user and check flag but leaves the password box empty, because the
 * state holds only a hash. Changed compares the controls with the state, and Apply saves a changed
 * copy first and updates the shared state only when that save succeeded.
 */
#include "viewer/settings/account_page.h"

#include <QCheckBox>
#include <QLineEdit>

#include "pv/viewer/core/operator_login.h"
#include "pv/viewer/core/password_hash.h"
#include "viewer/core/forms/frm_main.h"
#include "viewer/settings/busy_flag.h"
#include "viewer/settings/settings_window.h"

namespace pv::viewer {

namespace {

constexpr char kApplyFailed[] = "ErrApplyAccount";

// Blanks around a text do not count, so a password of blanks alone is the same as an empty box.
std::string TrimmedText(const QLineEdit& box) {
    return box.text().trimmed().toStdString();
}

}  // namespace

AccountPage::AccountPage(PageContext& context) : p_(context) {
    auto& user = p_.c.form.ControlAs<QLineEdit>("txtAdminID");
    auto& password = p_.c.form.ControlAs<QLineEdit>("txtAdminPassword");
    user.setMaxLength(kAccountTextLength);
    password.setMaxLength(kAccountTextLength);
    password.setEchoMode(QLineEdit::Password);
}

bool AccountPage::Load() {
    const BusyFlag loading(p_.c.window.PageLoading);
    const GlobalState& state = p_.c.state;
    p_.window.ShowButtons(kApplyButton);
    p_.c.form.ControlAs<QLineEdit>("txtAdminID")
        .setText(QString::fromStdString(state.OperatorUser));
    p_.c.form.ControlAs<QLineEdit>("txtAdminPassword").clear();
    p_.c.form.ControlAs<QCheckBox>("chkCheckPassword").setChecked(state.CheckPasswordAtStart == 1);
    return true;
}

bool AccountPage::Changed(int) {
    const GlobalState& state = p_.c.state;
    const std::string password = TrimmedText(p_.c.form.ControlAs<QLineEdit>("txtAdminPassword"));
    // An empty box means that the password stays. Typing the current password again is no change
    // either, since it verifies against the stored hash.
    const bool passwordChanged =
        !password.empty() && !VerifyPassword(password, state.OperatorPassword);
    const bool check = p_.c.form.ControlAs<QCheckBox>("chkCheckPassword").isChecked();
    return TrimmedText(p_.c.form.ControlAs<QLineEdit>("txtAdminID")) != state.OperatorUser ||
           passwordChanged || check != (state.CheckPasswordAtStart == 1);
}

bool AccountPage::Apply() {
    // The copy starts with the stored hash, so an empty password box saves the old password again.
    GlobalState account = p_.c.state;
    account.OperatorUser = TrimmedText(p_.c.form.ControlAs<QLineEdit>("txtAdminID"));
    account.CheckPasswordAtStart =
        p_.c.form.ControlAs<QCheckBox>("chkCheckPassword").isChecked() ? 1 : 0;
    const std::string password = TrimmedText(p_.c.form.ControlAs<QLineEdit>("txtAdminPassword"));
    bool saved = true;
    if (!password.empty()) {
        // Without a hash, saved turns false and the line after this block skips SaveLoginData.
        const std::optional<std::string> hash = HashPassword(password);
        saved = hash.has_value();
        account.OperatorPassword = hash.value_or(std::string());
    }
    saved = saved && static_cast<bool>(SaveLoginData(account));
    if (!saved) {
        p_.c.runtime.MsgBox(kApplyFailed, ui::vbOKOnly, p_.c.state.AppTitle);
        return false;
    }
    p_.c.state.OperatorUser = account.OperatorUser;
    p_.c.state.OperatorPassword = account.OperatorPassword;
    p_.c.state.CheckPasswordAtStart = account.CheckPasswordAtStart;
    // The plain text leaves the box once its hash is stored.
    p_.c.form.ControlAs<QLineEdit>("txtAdminPassword").clear();
    return true;
}

}  // namespace pv::viewer
