// The operator login window: user name and password, OK and Cancel. OK
// compares the trimmed entries with the operator account (the user name
// exactly, the password against its stored hash) and closes the window on a
// match; a wrong entry shows its message and keeps the window open. Cancel,
// Esc and the close box end it without success.
#pragma once

#include <QDialog>

#include <string>

#include "platform/ui/runtime.h"
#include "pv/viewer/core/global_state.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace pv::viewer {

class frmLoginWnd : public QDialog {
public:
    frmLoginWnd(GlobalState& state, ui::Runtime& runtime, QWidget* parent = nullptr);

    bool m_bSucceed = false;
    std::string m_sUserName;
    std::string m_sPassword;

    QLabel* lblAdminID;
    QLineEdit* txtUserName;
    QLabel* lblPassword;
    QLineEdit* txtPassword;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;

    void cmdOK_Click();
    void cmdCancel_Click();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void LoadTexts();
    void Refuse(const std::string& message, QLineEdit& box);

    GlobalState& state_;
    ui::Runtime& runtime_;
    std::array<std::string, 4> messages_;
};

}  // namespace pv::viewer
