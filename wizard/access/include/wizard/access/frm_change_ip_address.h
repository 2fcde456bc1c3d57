// The set-address dialog: takes a new address, mask and gateway for the
// camera (proposed by the free-address sweep or typed), checks them field by
// field, refuses an address that another device answers on, and sends the
// change by the camera family's own way. OK leaves the accepted address in
// CameraSettings.IPAddress; Cancel, Esc and the close box end the repair
// (IpRepairChoice 0) and send nothing.
#pragma once

#include <QDialog>

#include <cstdint>
#include <string>

#include "wizard/access/repair_context.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace pv::wizard {

class frmChangeIPAddress : public QDialog {
public:
    frmChangeIPAddress(RepairContext& context, QWidget* owner);

    std::string m_sIPAddress;
    std::string m_sSubnetMask;
    std::string m_sDefaultGateway;
    bool m_bCancel = false;

    QLabel* LabChangeIP;
    QLabel* LabIP;
    QLineEdit* txtIPAddress;
    QLabel* LabMask;
    QLineEdit* txtSubnetMask;
    QLabel* LabGWay;
    QLineEdit* txtDefaultGateway;
    QLabel* LabComm;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;

    // The typed-address way: no proposal remark, the buttons moved up and
    // the window shortened below them.
    void UseTypedLayout();

    void cmdOK_Click();
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void SendAddress();
    void Refuse(int message, QLineEdit& box);

    RepairContext& context_;
};

}  // namespace pv::wizard
