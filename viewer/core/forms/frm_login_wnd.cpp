/*
 * Asks the operator for a user name and password and checks them against the account in the global
 * state. The constructor makes the boxes first, because LoadTexts writes into them. OK leads to
 * cmdOK_Click, which either refuses and leaves the dialog open or sets m_bSucceed and accepts;
 * Cancel and closing the window clear m_bSucceed.
 */
#include "viewer/core/forms/frm_login_wnd.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "pv/viewer/core/language_file.h"
#include "pv/viewer/core/password_hash.h"
#include "viewer/core/forms/account_boxes.h"

namespace pv::viewer {

namespace {

constexpr std::string_view kSection = "frmLoginWnd";
constexpr int kMaxEntry = 12;

// Outer blanks are dropped from both entries, so " admin " counts as "admin".
std::string Trimmed(const QLineEdit& box) {
    return box.text().trimmed().toStdString();
}

}  // namespace

frmLoginWnd::frmLoginWnd(GlobalState& state, ui::Runtime& runtime, QWidget* parent)
    : QDialog(parent), state_(state), runtime_(runtime) {
    setObjectName("frmLoginWnd");
    setWindowTitle("Login");
    const AccountBoxes boxes = MakeAccountBoxes(*this, "lblAdminID", kMaxEntry, state_);
    lblAdminID = boxes.userLabel;
    txtUserName = boxes.user;
    lblPassword = boxes.passwordLabel;
    txtPassword = boxes.password;
    cmdOK = boxes.ok;
    cmdCancel = boxes.cancel;
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    LoadTexts();
    m_bSucceed = false;
}

void frmLoginWnd::LoadTexts() {
    LanguageFile file;
    // When the language file does not load, the captions set so far stay and messages_ is left as
    // it was.
    if (!file.Load(state_.LanguageFolder)) {
        return;
    }
    setWindowTitle(QString::fromStdString(file.Text(kSection, "Caption")));
    lblAdminID->setText(QString::fromStdString(file.Text(kSection, "lblAdminID")));
    lblPassword->setText(QString::fromStdString(file.Text(kSection, "lblPassword")));
    cmdOK->setText(QString::fromStdString(file.Text(kSection, "cmdOK")));
    cmdCancel->setText(QString::fromStdString(file.Text(kSection, "cmdCancel")));
    for (int k = 1; k <= 4; ++k) {
        // Keys count from 1 and the array from 0: message 1, for a wrong password, lands in
        // messages_[0] and message 3, for a wrong user name, in messages_[2].
        messages_[static_cast<std::size_t>(k - 1)] = file.Text(kSection, NumberedKey("Message", k));
    }
}

void frmLoginWnd::Refuse(const std::string& message, QLineEdit& box) {
    runtime_.MsgBox(message, ui::vbOKOnly + ui::vbExclamation);
    // Done after the message box, so the next typing replaces the refused entry.
    box.setFocus();
    box.selectAll();
}

void frmLoginWnd::cmdOK_Click() {
    m_sUserName = Trimmed(*txtUserName);
    m_sPassword = Trimmed(*txtPassword);
    // The name is checked first, so when both entries are wrong only the name is reported.
    if (m_sUserName != state_.OperatorUser) {
        Refuse(messages_[2], *txtUserName);
        return;
    }
    // The account keeps only a hash of the password; an account without a
    // password takes the empty entry.
    const bool matches = state_.OperatorPassword.empty()
                             ? m_sPassword.empty()
                             : VerifyPassword(m_sPassword, state_.OperatorPassword);
    if (!matches) {
        Refuse(messages_[0], *txtPassword);
        return;
    }
    // Set before accept() ends the dialog, so the result already stands when the caller goes on.
    m_bSucceed = true;
    accept();
}

void frmLoginWnd::cmdCancel_Click() {
    m_bSucceed = false;
    reject();
}

void frmLoginWnd::closeEvent(QCloseEvent* event) {
    m_bSucceed = false;
    QDialog::closeEvent(event);
}

}  // namespace pv::viewer
