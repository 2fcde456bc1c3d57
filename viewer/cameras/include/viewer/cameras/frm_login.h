// The camera login dialog: the operator types a camera account. Mode 0
// collects it; mode 1 has the camera check it through the probe control
// (directed at the camera by the caller); mode 2 has a proprietary-protocol
// camera check it by its broadcast password check, addressed by
// m_sIPAddress and m_sMACAddress. It stays loaded (and shows what was typed
// last) until its owner deletes it; its texts follow the mode it was made
// with.
#pragma once

#include <QDialog>

#include <array>
#include <cstdint>
#include <string>

#include "platform/control_clients/image_control_client.h"
#include "platform/ui/runtime.h"
#include "pv/viewer/core/global_state.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace pv::viewer {

class frmLogin : public QDialog {
public:
    frmLogin(std::int16_t mode, GlobalState& state, ui::Runtime& runtime,
             controls::ImageControlClient& camTemp, QWidget* owner);

    std::int16_t m_iMode = 0;
    bool m_bCancel = true;
    std::string m_sUserName;
    std::string m_sPassword;
    std::string m_sIPAddress;
    std::string m_sMACAddress;

    QLabel* lblUserName;
    QLineEdit* txtUserName;
    QLabel* lblPassword;
    QLineEdit* txtPassword;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;

    void cmdOK_Click();
    // Cancel, Esc and the close box.
    void reject() override;

private:
    void LoadTexts(GlobalState& state);
    void Refuse(std::size_t message);

    ui::Runtime& runtime_;
    controls::ImageControlClient& camTemp_;
    std::array<std::string, 4> messages_;
};

}  // namespace pv::viewer
