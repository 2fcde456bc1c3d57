/*
 * Builds the fixed-size dialogs of the address repair: a question, a password prompt and two
 * waiting windows. Each constructor creates its child widgets with object names, places them
 * through Px, and last hands a list of names to LoadDialogTexts, by which time those widgets must
 * exist. The texts set before that call are the built-in English ones.
 */
#include "wizard/access/repair_dialogs.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "wizard/access/dialog_texts.h"

namespace pv::wizard {
namespace {

// Twips of the designed windows, 15 to a pixel.
constexpr int Px(int twips) {
    // Integer division drops the remainder: 7200 twips give 480 pixels, but 400 give 26. Sizes
    // that are multiples of 15 convert exactly.
    return twips / 15;
}

// The parent owns the button and deletes it. With autoDefault off, a button that gets the focus
// does not become the dialog's default, so Enter stays with the one marked by setDefault.
QPushButton* MakeButton(QWidget& parent, const char* name, const char* text, QRect at) {
    auto* button = new QPushButton(text, &parent);
    button->setObjectName(name);
    button->setAutoDefault(false);
    button->setGeometry(at);
    return button;
}

QLabel* MakeLabel(QWidget& parent, const char* name, const QString& text, QRect at) {
    auto* label = new QLabel(text, &parent);
    label->setObjectName(name);
    label->setGeometry(at);
    return label;
}

// The owner may be null; the dialog then keeps the icon it already has.
void TakeOwnerLook(QDialog& dialog, QWidget* owner) {
    if (owner != nullptr) {
        dialog.setWindowIcon(owner->windowIcon());
    }
}

}  // namespace

// Only Cancel is wired here, to reject(); the constructor gives Yes and No no action. Closing the
// window by its title bar also ends in reject(), so both ways out give the same result.
FrmMessage::FrmMessage(const WizardState& state, const ini::IniFile& configIni, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setObjectName("FrmMessage");
    setWindowTitle("Calderin");
    TakeOwnerLook(*this, owner);
    setFixedSize(Px(7200), Px(2400));
    LabComm = MakeLabel(
        *this, "LabComm",
        QString("The camera's IP address does not fit this network. Give the camera an address "
                "in your network, or it cannot be reached.\r\n") +
            QString(68, ' ') + "Shall the Wizard look for a free IP address to propose?",
        QRect(Px(240), Px(180), Px(6720), Px(1200)));
    LabComm->setWordWrap(true);
    CmdYes = MakeButton(*this, "CmdYes", "Yes", QRect(Px(1560), Px(1620), Px(1215), Px(435)));
    CmdNo = MakeButton(*this, "CmdNo", "No", QRect(Px(3000), Px(1620), Px(1215), Px(435)));
    CmdCancel =
        MakeButton(*this, "CmdCancel", "Cancel", QRect(Px(4440), Px(1620), Px(1215), Px(435)));
    CmdYes->setDefault(true);
    connect(CmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    LoadDialogTexts(*this, state, configIni, "Message",
                    {"FrmMessage", "LabComm", "CmdYes", "CmdNo", "CmdCancel"});
}

frmCheckPassword::frmCheckPassword(const WizardState& state, const ini::IniFile& configIni,
                                   QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setObjectName("frmCheckPassword");
    setWindowTitle("Type administrator password");
    TakeOwnerLook(*this, owner);
    setFixedSize(Px(5400), Px(2250));
    LabID =
        MakeLabel(*this, "LabID", "Enter Admin ID ", QRect(Px(240), Px(300), Px(1800), Px(300)));
    txtAdminID = new QLineEdit(this);
    txtAdminID->setObjectName("txtAdminID");
    txtAdminID->setGeometry(Px(2160), Px(240), Px(2880), Px(360));
    LabPWD =
        MakeLabel(*this, "LabPWD", "Enter Password ", QRect(Px(240), Px(840), Px(1800), Px(300)));
    txtPassword = new QLineEdit(this);
    txtPassword->setObjectName("txtPassword");
    // This hides the typing on screen only; text() still returns the password as typed.
    txtPassword->setEchoMode(QLineEdit::Password);
    txtPassword->setGeometry(Px(2160), Px(780), Px(2880), Px(360));
    cmdOK = MakeButton(*this, "cmdOK", "OK", QRect(Px(2160), Px(1500), Px(1335), Px(435)));
    cmdCancel =
        MakeButton(*this, "cmdCancel", "Cancel", QRect(Px(3705), Px(1500), Px(1335), Px(435)));
    cmdOK->setDefault(true);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    LoadDialogTexts(*this, state, configIni, "CheckPassword",
                    {"frmCheckPassword", "LabID", "LabPWD", "cmdOK", "cmdCancel"});
}

frmSearchDisp::frmSearchDisp(const WizardState& state, const ini::IniFile& configIni,
                             QWidget* owner)
    : BusyWindow("frmSearchDisp", "Calderin", "Searching, please wait  ...", owner) {
    setFixedSize(Px(6435), Px(1230));
    // LabDisp comes from BusyWindow, whose constructor has run by now, so it is only moved here.
    // It spans 8 to 40 pixels from the top, which leaves room for the button that starts at 46.
    LabDisp->setGeometry(Px(120), Px(120), Px(6195), Px(480));
    cmdCancel =
        MakeButton(*this, "cmdCancel", "Cancel", QRect(Px(2550), Px(690), Px(1335), Px(400)));
    // Cancel just rejects the window; nothing in this class stops a search.
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    LoadDialogTexts(*this, state, configIni, "SearchDisp", {"frmSearchDisp", "LabDisp"});
}

// This window gets no button, so the label sits near the middle, from 20 to 60 of the 82 pixels of
// height.
frmBootDisp::frmBootDisp(const WizardState& state, const ini::IniFile& configIni, QWidget* owner)
    : BusyWindow("frmBootDisp", "Calderin", "Please wait a moment for Camera reboot ...", owner) {
    setFixedSize(Px(6435), Px(1230));
    LabDisp->setGeometry(Px(120), Px(300), Px(6195), Px(600));
    LoadDialogTexts(*this, state, configIni, "BootDisp", {"frmBootDisp", "LabDisp"});
}

}  // namespace pv::wizard
