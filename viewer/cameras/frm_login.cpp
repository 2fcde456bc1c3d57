#include "viewer/cameras/frm_login.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "pv/viewer/core/language_file.h"
#include "viewer/core/forms/account_boxes.h"

namespace pv::viewer {

namespace {

constexpr std::string_view kSection = "frmLogin";
constexpr int kMaxEntry = 64;
// The proprietary protocol's port and family, and the broadcast check's
// answer for an accepted account.
constexpr std::int32_t kProprietaryPort = 8481;
constexpr std::int32_t kAccepted = -1;
constexpr std::int32_t kBroadcastAccepted = 3;

std::string Typed(const QLineEdit& box) {
    return box.text().toStdString();
}

std::string Trimmed(const QLineEdit& box) {
    return box.text().trimmed().toStdString();
}

}  // namespace

frmLogin::frmLogin(std::int16_t mode, GlobalState& state, ui::Runtime& runtime,
                   controls::ImageControlClient& camTemp, QWidget* owner)
    : QDialog(owner), m_iMode(mode), runtime_(runtime), camTemp_(camTemp) {
    setObjectName("frmLogin");
    setWindowTitle("Login Camera");
    if (owner != nullptr) {
        setWindowIcon(owner->windowIcon());
    }
    const AccountBoxes boxes = MakeAccountBoxes(*this, "lblUserName", kMaxEntry, state);
    lblUserName = boxes.userLabel;
    txtUserName = boxes.user;
    lblPassword = boxes.passwordLabel;
    txtPassword = boxes.password;
    cmdOK = boxes.ok;
    cmdCancel = boxes.cancel;
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { reject(); });
    LoadTexts(state);
}

void frmLogin::LoadTexts(GlobalState& state) {
    LanguageFile file;
    if (!file.Load(state.LanguageFolder)) {
        return;
    }
    cmdOK->setText(QString::fromStdString(file.Text(kSection, "cmdOK")));
    cmdCancel->setText(QString::fromStdString(file.Text(kSection, "cmdCancel")));
    lblPassword->setText(QString::fromStdString(file.Text(kSection, "lblPassword")));
    const bool collect = m_iMode == 0;
    setWindowTitle(QString::fromStdString(file.Text(kSection, collect ? "Caption1" : "Caption2")));
    lblUserName->setText(
        QString::fromStdString(file.Text(kSection, collect ? "lblUserName" : "lblAdminID")));
    for (int k = 1; k <= 4; ++k) {
        messages_[static_cast<std::size_t>(k - 1)] = file.Text(kSection, NumberedKey("Message", k));
    }
}

void frmLogin::Refuse(std::size_t message) {
    runtime_.MsgBox(messages_[message], ui::vbOKOnly);
    txtPassword->setFocus();
    txtPassword->selectAll();
}

void frmLogin::cmdOK_Click() {
    switch (m_iMode) {
        case 0:
            m_bCancel = false;
            m_sUserName = Typed(*txtUserName);
            m_sPassword = Typed(*txtPassword);
            accept();
            runtime_.DoEvents();
            return;
        case 1: {
            camTemp_.UserName(Typed(*txtUserName));
            camTemp_.Password(Typed(*txtPassword));
            std::int32_t result = 0;
            {
                const ui::HourglassWhile hourglass(runtime_);
                result = camTemp_.LoginCamera(false);
            }
            m_bCancel = false;
            if (result != kAccepted) {
                Refuse(0);
                return;
            }
            m_sUserName = Typed(*txtUserName);
            m_sPassword = Typed(*txtPassword);
            accept();
            runtime_.DoEvents();
            return;
        }
        case 2: {
            const std::string user = Trimmed(*txtUserName);
            const std::string password = Trimmed(*txtPassword);
            camTemp_.RemoteHost(m_sIPAddress);
            camTemp_.RemotePort(kProprietaryPort);
            camTemp_.Protocol(0);
            camTemp_.MACAddress(m_sMACAddress);
            camTemp_.UserName(user);
            camTemp_.Password(password);
            std::int32_t result = 0;
            {
                const ui::HourglassWhile hourglass(runtime_);
                result = camTemp_.CheckPasswordBroadcast(user, password);
            }
            m_bCancel = false;
            if (result != kBroadcastAccepted) {
                runtime_.MsgBox(messages_[2], ui::vbOKOnly);
                txtPassword->setFocus();
                return;
            }
            accept();
            runtime_.DoEvents();
            return;
        }
        default:
            return;
    }
}

void frmLogin::reject() {
    m_bCancel = true;
    QDialog::reject();
    runtime_.DoEvents();
}

}  // namespace pv::viewer
