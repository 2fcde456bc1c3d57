// The dialog in which the operator chooses a camera's new network settings:
// DHCP, or a fixed address with subnet mask and default gateway. OK checks
// the three boxes' form, then pings the new address and refuses it when a
// device answers there. The dialog never talks to the camera; the caller
// fills the members in, shows it, and reads m_bCancel, optDHCP and the
// members afterwards.
#pragma once

#include <QDialog>

#include <array>
#include <string>

#include "platform/ui/runtime.h"
#include "platform/ui/timer.h"
#include "pv/net/pinger.h"
#include "pv/viewer/core/global_state.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace pv::viewer {

class frmChangeIPAddress : public QDialog {
public:
    frmChangeIPAddress(GlobalState& state, ui::Runtime& runtime, net::Pinger& pinger,
                       QWidget* owner);

    std::string m_sIPAddress;
    std::string m_sSubnetMask;
    std::string m_sDefaultGateway;
    std::string m_sMACAddress;
    bool m_bCancel = true;
    bool m_bPingWait = false;
    bool m_bPingRecv = false;

    QRadioButton* optInputIP;
    QLabel* lblIPAddress;
    QLineEdit* txtIPAddress;
    QLabel* lblSubnetMask;
    QLineEdit* txtSubnetMask;
    QLabel* lblDefaultGateway;
    QLineEdit* txtDefaultGateway;
    QRadioButton* optDHCP;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;

    // Splits at "." and is true when there is a part and every part's value
    // lies in 0 to 255 (an empty part counts 0).
    static bool CheckIPFormat(const std::string& address);
    // Pings the address without its surrounding blanks; sets m_bPingRecv
    // and clears m_bPingWait. An address that does not answer within the
    // pinger's bound, and a ping that cannot be sent, count as no answer.
    void Ping(const std::string& address);

    // A fixed address is the only choice: the manual option selected and
    // both options hidden.
    void OfferFixedAddressOnly();

    void cmdOK_Click();
    // Cancel, Esc and the close box.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void LoadTexts(GlobalState& state);
    void Refuse(std::size_t message, QLineEdit& box);

    ui::Runtime& runtime_;
    net::Pinger& pinger_;
    ui::Timer Timer1;
    std::array<std::string, 7> messages_;
};

}  // namespace pv::viewer
