/*
 * Carries the wizard from the camera list to the administrator page and on to the network page.
 * The first step turns the selected row into the chosen camera and reads its configuration, with
 * one more try after an address repair. The second checks the typed account, logs in with it and
 * puts a wanted new ID or password into the shared settings. Either step returns false and leaves
 * its page open when something fails.
 */
#include "wizard/pages/administrator_page.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>

#include "platform/ui/runtime.h"
#include "wizard/access/read_camera_config.h"
#include "wizard/access/write_camera_config.h"
#include "wizard/pages/frm_main.h"

namespace pv::wizard {

namespace {

std::string TextOf(const QLineEdit& box) {
    return box.text().toStdString();
}

std::string OrNoAddress(const std::string& address) {
    return address.empty() ? "0.0.0.0" : address;
}

}  // namespace

AdministratorPageControls AdministratorPageControlsOf(frmMain& form) {
    // The order must match the struct's: the text boxes share one type, so two swapped entries
    // would still compile. The form must have built its pages, as its pointers are dereferenced
    // here.
    return {form.ListViewSearch, *form.txtAdminID,    *form.txtAdminPWD,
            *form.ChkUserName,   *form.txtNewAdminID, *form.txtComfirmNewAdminID,
            *form.ChkPassword,   *form.txtNewPWD,     *form.txtComfirmNewPWD,
            *form.txtIPAddress,  *form.txtSubnetMask, *form.txtDefaultGateway,
            *form.txtPriDNS,     *form.txtSecDNS};
}

AdministratorPage::AdministratorPage(AdministratorPageControls controls,
                                     AdministratorPageContext context)
    : c_(controls), ctx_(std::move(context)) {
    // toggled also fires when the program changes the check, not just on a click. The lambdas keep
    // this, so the page object must outlive the last toggle.
    QObject::connect(&c_.ChkUserName, &QCheckBox::toggled, [this] { UserNameClicked(); });
    QObject::connect(&c_.ChkPassword, &QCheckBox::toggled, [this] { PasswordClicked(); });
}

void AdministratorPage::UserNameClicked() {
    SetNewValueBoxesOpen(c_.txtNewAdminID, c_.txtComfirmNewAdminID, c_.ChkUserName.isChecked());
}

void AdministratorPage::PasswordClicked() {
    SetNewValueBoxesOpen(c_.txtNewPWD, c_.txtComfirmNewPWD, c_.ChkPassword.isChecked());
}

void AdministratorPage::ShowMessage(int first, int second, int style) {
    // 0 is no message number and stands for no second text: (19) shows one text, (4, 5) shows two
    // joined.
    const std::string text =
        second == 0 ? ctx_.messages.Msg(first) : ctx_.messages.Joined(first, second);
    ctx_.runtime.MsgBox(text, style);
}

void AdministratorPage::FocusAndSelect(QLineEdit& box) {
    box.setFocus(Qt::OtherFocusReason);
    box.selectAll();
}

void AdministratorPage::SelectFocusedText() {
    // focusWidget gives the widget that last had the focus in the window, even while another
    // window is in front; if that is not a text box, nothing is selected.
    if (auto* box = qobject_cast<QLineEdit*>(c_.txtAdminID.window()->focusWidget())) {
        box->selectAll();
    }
}

QLineEdit& AdministratorPage::Box(AdminBox box) {
    switch (box) {
        case AdminBox::AdminID:
            return c_.txtAdminID;
        case AdminBox::AdminPWD:
            return c_.txtAdminPWD;
        case AdminBox::NewAdminID:
            return c_.txtNewAdminID;
        case AdminBox::ConfirmNewAdminID:
            return c_.txtComfirmNewAdminID;
        case AdminBox::NewPWD:
            return c_.txtNewPWD;
        case AdminBox::ConfirmNewPWD:
            break;
    }
    return c_.txtComfirmNewPWD;
}

void AdministratorPage::ForgetAccountOfAnotherCamera() {
    // The found-device list counts from 0, SelectedCamera from 1: the third row is FoundIndex 2.
    // The MAC address is compared, not the row, since a new search may list the same camera
    // elsewhere.
    ctx_.cam.FoundIndex(ctx_.state.SelectedCamera - 1);
    const std::string chosen = ctx_.cam.FoundMACAddress();
    if (chosen != accountCamera_) {
        // A later check (the address repair's, for the web-form families)
        // must never compare with the account of a camera set up before.
        ctx_.settings.AdminID.clear();
        ctx_.settings.AdminPassword.clear();
        accountCamera_ = chosen;
    }
}

bool AdministratorPage::NextFromCameraList() {
    if (c_.ListViewSearch.RowCount() == 0) {
        ShowMessage(19);
        return false;
    }
    // No selection is row -1, which becomes 0 here; the first row becomes 1.
    ctx_.state.SelectedCamera = c_.ListViewSearch.SelectedRow() + 1;
    if (ctx_.state.SelectedCamera == 0) {
        ShowMessage(20);
        return false;
    }
    ForgetAccountOfAnotherCamera();
    // Reset before the read: a choice left from an earlier try would turn a plain read failure
    // into a reboot wait.
    ctx_.state.IpRepairChoice = kRepairNone;
    if (!ctx_.readCameraConfig(-1)) {
        if (ctx_.state.IpRepairChoice == kRepairNone) {
            SelectFocusedText();
            return false;
        }
        ctx_.showRebootWait();
        // Without an answer the second read is skipped; if that read fails too, there is no
        // further try.
        if (!ctx_.state.RebootAnswered || !ctx_.readCameraConfig(0)) {
            ShowMessage(26);
            SelectFocusedText();
            return false;
        }
    }
    PrepareAdministratorPage();
    // The account as it stands before page 2 can change it in the settings.
    ctx_.savedAdminID = ctx_.settings.AdminID;
    ctx_.savedAdminPassword = ctx_.settings.AdminPassword;
    ctx_.showPage(2);
    c_.txtAdminID.setFocus(Qt::OtherFocusReason);
    return true;
}

void AdministratorPage::PrepareAdministratorPage() {
    const std::int32_t family = ctx_.settings.Protocol;
    // Where the ID can't be changed the box is disabled and, once unchecked below, stays so, which
    // keeps NextFromAdministratorPage from storing a new ID.
    c_.ChkUserName.setEnabled(family != kFamilyUlvond && family != kFamilyGoform &&
                              family != kFamilySystemPages);
    // Unchecking runs the Click handling; a box already unchecked is closed
    // here all the same.
    c_.ChkUserName.setChecked(false);
    c_.ChkPassword.setChecked(false);
    SetNewValueBoxesOpen(c_.txtNewAdminID, c_.txtComfirmNewAdminID, false);
    SetNewValueBoxesOpen(c_.txtNewPWD, c_.txtComfirmNewPWD, false);
}

bool AdministratorPage::NextFromAdministratorPage() {
    // Read once, so the texts checked are the same ones used for the login and stored.
    const AdminBoxTexts texts{TextOf(c_.txtAdminID),    TextOf(c_.txtAdminPWD),
                              TextOf(c_.txtNewAdminID), TextOf(c_.txtComfirmNewAdminID),
                              TextOf(c_.txtNewPWD),     TextOf(c_.txtComfirmNewPWD)};
    if (const std::optional<AdminBoxFault> fault = CheckAdminBoxes(texts)) {
        ShowMessage(fault->firstMessage, fault->secondMessage, ui::vbCritical);
        if (fault->emptied) {
            Box(*fault->emptied).clear();
        }
        FocusAndSelect(Box(fault->focus));
        return false;
    }
    if (c_.ChkPassword.isChecked() && !NewPasswordFits(texts.newPWD)) {
        return false;
    }
    AdminLoginAccess access{ctx_.cam, ctx_.camWeb, ctx_.zelViewer, ctx_.settings};
    AdminLoginOutcome outcome = AdminLoginOutcome::Refused;
    {
        // The block ends the hourglass before a message box can open.
        ui::HourglassWhile busy(ctx_.runtime);
        outcome = LoginAdministrator(access, texts.adminID, texts.adminPWD);
    }
    if (outcome == AdminLoginOutcome::EmptyID) {
        ShowMessage(6, 7, ui::vbCritical);
        FocusAndSelect(c_.txtAdminID);
        return false;
    }
    if (outcome == AdminLoginOutcome::Refused) {
        ShowMessage(4, 5, ui::vbCritical);
        SelectFocusedText();
        return false;
    }
    // Done after the login, which needs the account the camera has at present; the new values then
    // replace it in the settings.
    if (c_.ChkUserName.isChecked()) {
        ctx_.settings.AdminID = texts.newAdminID;
    }
    if (c_.ChkPassword.isChecked()) {
        ctx_.settings.AdminPassword = texts.newPWD;
    }
    FillNetworkPage();
    ctx_.showPage(3);
    c_.txtIPAddress.setFocus(Qt::OtherFocusReason);
    return true;
}

bool AdministratorPage::NewPasswordFits(const std::string& password) {
    // An empty password would be written as the camera's new one, and a
    // longer one than the camera keeps would be cut short: either locks the
    // operator out.
    std::string refusal;
    // No value means no limit is known, and just the check for an empty password applies. With a
    // limit of 8, a size of 8 passes and 9 is refused.
    const std::optional<std::size_t> stored = StoredPasswordLength(ctx_.settings.Protocol);
    if (password.empty()) {
        refusal = "The new password may not be empty.";
    } else if (stored && password.size() > *stored) {
        refusal =
            "This camera keeps a password of at most " + std::to_string(*stored) + " characters.";
    } else {
        return true;
    }
    ctx_.runtime.MsgBox(refusal + "\r\n" + ctx_.messages.Msg(16), ui::vbCritical);
    FocusAndSelect(c_.txtNewPWD);
    return false;
}

void AdministratorPage::FillNetworkPage() {
    const CameraSettings& s = ctx_.settings;
    // The IP address is shown as it is, even empty; the other four fall back to 0.0.0.0. The DNS
    // boxes are hidden on the page but filled as well.
    c_.txtIPAddress.setText(QString::fromStdString(s.IPAddress));
    c_.txtSubnetMask.setText(QString::fromStdString(OrNoAddress(s.SubnetMask)));
    c_.txtDefaultGateway.setText(QString::fromStdString(OrNoAddress(s.DefaultGateway)));
    c_.txtPriDNS.setText(QString::fromStdString(OrNoAddress(s.PrimaryDNS)));
    c_.txtSecDNS.setText(QString::fromStdString(OrNoAddress(s.SecondaryDNS)));
}

}  // namespace pv::wizard
