// The address repair's question, credential, search and reboot windows:
// their design (controls named as the wizard's texts name them) and their
// texts. What their buttons do is IpRepair's (ip_repair.h); the set-address
// dialog has its own (frm_change_ip_address.h).
#pragma once

#include <QDialog>

#include <string>

#include "pv/ini/ini_file.h"
#include "wizard/access/busy_window.h"
#include "wizard/core/wizard_state.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace pv::wizard {

// The question: search a free address (Yes), type one (No), or Cancel. Its
// close box and Esc are Cancel.
class FrmMessage : public QDialog {
public:
    FrmMessage(const WizardState& state, const ini::IniFile& configIni, QWidget* owner);

    QLabel* LabComm;
    QPushButton* CmdYes;
    QPushButton* CmdNo;
    QPushButton* CmdCancel;
};

// The administrator's ID and password for the change. Cancel, Esc and the
// close box hide it; it keeps what was typed for its next showing.
class frmCheckPassword : public QDialog {
public:
    frmCheckPassword(const WizardState& state, const ini::IniFile& configIni, QWidget* owner);

    std::string m_sIPAddress;
    std::string m_sMACAddress;
    std::string AdminID;
    // Held in memory only.
    std::string Password;

    QLabel* LabID;
    QLineEdit* txtAdminID;
    QLabel* LabPWD;
    QLineEdit* txtPassword;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;
};

// "Searching, please wait  ..." while the free-address sweep runs; its
// Cancel button (and Esc) asks the sweep to stop.
class frmSearchDisp : public BusyWindow {
public:
    frmSearchDisp(const WizardState& state, const ini::IniFile& configIni, QWidget* owner);

    QPushButton* cmdCancel;
};

// "Please wait a moment for Camera reboot ..." while the reboot wait runs.
class frmBootDisp : public BusyWindow {
public:
    frmBootDisp(const WizardState& state, const ini::IniFile& configIni, QWidget* owner);
};

}  // namespace pv::wizard
