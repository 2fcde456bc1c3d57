/*
 * Drives the address repair as a chain of modal dialogs. ShowIpRepairChoice asks the question,
 * BeginIpRepair aims the control and picks the next step, and RunStep opens the dialog for it,
 * each dialog closing before the next one opens. The outcome travels in
 * WizardState::IpRepairChoice: it is set when a button is pressed and put back to kRepairNone
 * wherever the chain is given up. The credential dialog is the one window kept between calls, and
 * BeginIpRepair must fill its address and MAC before CheckPasswordOK uses them for families 0, 1
 * and 3.
 */
#include "wizard/access/ip_repair.h"

#include <QLineEdit>
#include <QPushButton>

#include "platform/ui/runtime.h"
#include "wizard/access/free_address_search.h"
#include "wizard/access/frm_change_ip_address.h"
#include "wizard/access/reboot_wait.h"
#include "wizard/access/repair_dialogs.h"
#include "wizard/access/run_time_error.h"

namespace pv::wizard {
namespace {

std::string Trimmed(const QLineEdit& box) {
    return box.text().trimmed().toStdString();
}

}  // namespace

IpRepair::IpRepair(RepairContext& context) : context_(context) {
    MakeCheckPasswordDialog();
}

IpRepair::~IpRepair() = default;

// Builds a fresh credential dialog and wires its OK button. Assigning to checkPassword_ destroys
// the previous dialog, so a reference from CheckPasswordDialog() does not outlive this call.
void IpRepair::MakeCheckPasswordDialog() {
    checkPassword_ =
        std::make_unique<frmCheckPassword>(context_.state, context_.configIni, context_.owner);
    // The dialog itself is the connection's context object, so the handler goes away with it when
    // a new one is made.
    QObject::connect(checkPassword_->cmdOK, &QPushButton::clicked, checkPassword_.get(), [this] {
        // Stays false when the check ends in a trapped failure, so the dialog remains open for
        // another try.
        bool accepted = false;
        RunTrapped(context_.runtime, [&] { accepted = CheckPasswordOK(); });
        if (accepted) {
            checkPassword_->accept();
        }
    });
}

void IpRepair::ShowIpRepairChoice() {
    FrmMessage question(context_.state, context_.configIni, context_.owner);
    // Both buttons share this handler. A trapped failure leaves step at Stay, and the question
    // then remains open after the error box.
    auto answer = [this, &question](std::int16_t choice) {
        RepairStep step = RepairStep::Stay;
        RunTrapped(context_.runtime, [&] { step = BeginIpRepair(choice); });
        if (step != RepairStep::Stay) {
            // The step doubles as the dialog's result code. Steps 10 to 12 cannot be confused with
            // QDialog::Rejected (0), and Stay, which is also 0, is not passed on.
            question.done(static_cast<int>(step));
        }
    };
    QObject::connect(question.CmdYes, &QPushButton::clicked, &question,
                     [answer] { answer(kRepairFreeAddress); });
    QObject::connect(question.CmdNo, &QPushButton::clicked, &question,
                     [answer] { answer(kRepairTypedAddress); });
    context_.runtime.SetPointer(ui::PointerShape::Default);
    const int result = context_.runtime.ShowModal(question);
    if (result == QDialog::Rejected) {
        // Cancel, Esc and the close box alike: no repair.
        context_.state.IpRepairChoice = kRepairNone;
        context_.runtime.SetPointer(ui::PointerShape::Default);
        if (context_.owner != nullptr) {
            context_.owner->show();
        }
        return;
    }
    RunStep(static_cast<RepairStep>(result));
}

RepairStep IpRepair::BeginIpRepair(std::int16_t choice) {
    ImageControlClient& cam = context_.cam;
    // Recorded before the camera is asked, so it stands even when this step returns Stay; a later
    // Cancel of the question resets it.
    context_.state.IpRepairChoice = choice;
    switch (context_.settings.Protocol) {
        case 0:
        case 1: {
            checkPassword_->m_sIPAddress = cam.FoundIPAddress();
            checkPassword_->m_sMACAddress = cam.FoundMACAddress();
            // Families 0 and 1 are both addressed through protocol 0 and the broadcast session
            // port, with the MAC address from the search answer.
            cam.RemoteHost(checkPassword_->m_sIPAddress);
            cam.RemotePort(kBroadcastSessionPort);
            cam.Protocol(0);
            cam.MACAddress(checkPassword_->m_sMACAddress);
            std::int32_t wants = 0;
            {
                ui::HourglassPointer busy(context_.runtime);
                wants = cam.IsRequireAuthenticationBroadcast();
            }
            // The camera may want credentials and still take empty ones, so those are tried first.
            // For example, wants 2 and then check 3 skips the credential dialog, while 2 and then
            // 2 opens it.
            if (wants == kCredentialsWanted) {
                cam.UserName("");
                cam.Password("");
                std::int32_t check = 0;
                {
                    ui::HourglassPointer busy(context_.runtime);
                    check = cam.CheckPasswordBroadcast("", "");
                }
                if (check == kCredentialsWanted) {
                    return RepairStep::CheckPassword;
                }
                wants = check;  // accepted without credentials, or no answer
            }
            if (wants != kCredentialsAccepted) {
                return RepairStep::Stay;  // no answer: the question stays open
            }
            // Reached only without a credential dialog. Choice 1 goes to the sweep; choice 2 goes
            // straight to the set-address dialog.
            return choice == kRepairFreeAddress ? RepairStep::SearchDisp
                                                : RepairStep::ChangeIpAddress;
        }
        // Nothing is asked of the camera yet; the multicast check waits until OK of the credential
        // dialog.
        case 3:
            checkPassword_->m_sIPAddress = cam.FoundIPAddress();
            checkPassword_->m_sMACAddress = cam.FoundMACAddress();
            return RepairStep::CheckPassword;
        // The address and MAC are not handed to the dialog here, because CheckPasswordOK compares
        // the typed text with the working copy and sends nothing.
        case 4:
        case 5:
            cam.Protocol(context_.settings.Protocol);
            cam.RemotePort(cam.RemoteWebPort());
            return RepairStep::CheckPassword;
        default:
            return RepairStep::Stay;
    }
}

void IpRepair::RunStep(RepairStep step) {
    switch (step) {
        case RepairStep::CheckPassword:
            ShowCheckPassword();
            break;
        case RepairStep::SearchDisp:
            ShowSearchDisp();
            break;
        case RepairStep::ChangeIpAddress:
            // Straight from the question: the dialog's own (empty) values,
            // in its full layout.
            ShowChangeIpAddress(false, {}, {}, {});
            break;
        case RepairStep::Stay:
            break;
    }
}

// Both choices continue in ShowSearchDisp after the credentials are accepted; what FindFreeAddress
// returns then decides how the set-address dialog opens.
void IpRepair::ShowCheckPassword() {
    if (context_.runtime.ShowModal(*checkPassword_) != QDialog::Accepted) {
        // Cancel, Esc or the close box: hidden, keeping what was typed.
        context_.state.IpRepairChoice = kRepairNone;
        return;
    }
    // Accepted credentials are not kept: the next repair asks afresh.
    MakeCheckPasswordDialog();
    ShowSearchDisp();
    context_.runtime.DoEvents();
}

bool IpRepair::CheckPasswordOK() {
    frmCheckPassword& dialog = *checkPassword_;
    ImageControlClient& cam = context_.cam;
    const CameraSettings& settings = context_.settings;
    switch (settings.Protocol) {
        case 0:
        case 1: {
            cam.RemoteHost(dialog.m_sIPAddress);
            cam.RemotePort(kBroadcastSessionPort);
            cam.Protocol(0);
            cam.MACAddress(dialog.m_sMACAddress);
            // Blanks around the ID and password are dropped for these families only; families 3 to
            // 5 use the text exactly as typed.
            const std::string id = Trimmed(*dialog.txtAdminID);
            const std::string password = Trimmed(*dialog.txtPassword);
            cam.UserName(id);
            cam.Password(password);
            // Stays 0 when the challenge gets neither known answer, which is then treated like a
            // refusal.
            std::int32_t result = 0;
            {
                ui::HourglassPointer busy(context_.runtime);
                // A fresh challenge right before the check: the one of the
                // question step may have been used or gone stale meanwhile.
                const std::int32_t wants = cam.IsRequireAuthenticationBroadcast();
                if (wants == kCredentialsAccepted) {
                    result = kCredentialsAccepted;
                } else if (wants == kCredentialsWanted) {
                    result = cam.CheckPasswordBroadcast(id, password);
                }
            }
            if (result == kCredentialsAccepted) {
                dialog.hide();
                return true;
            }
            RefuseCredentials(4, 5, *dialog.txtAdminID, true);
            return false;
        }
        case 3: {
            dialog.AdminID = dialog.txtAdminID->text().toStdString();
            dialog.Password = dialog.txtPassword->text().toStdString();
            cam.MACAddress(dialog.m_sMACAddress);
            cam.RemoteHost(dialog.m_sIPAddress);
            // The check goes out with the tag of the PC address on which the
            // camera answered the search.
            cam.SetLocalUUID(0, cam.GetLocalUUID(cam.FoundDevServerStatus()));
            // Only -1 counts as accepted; every other result shows the refusal message.
            if (cam.CheckPasswordMulticast(dialog.AdminID, dialog.Password) == -1) {
                return true;
            }
            RefuseCredentials(4, 5, dialog, false);
            return false;
        }
        case 4:
        case 5:
            // The ID is compared before the password, so when both are wrong only the ID's message
            // appears.
            if (dialog.txtAdminID->text().toStdString() != settings.AdminID) {
                RefuseCredentials(6, 7, *dialog.txtAdminID, true);
                return false;
            }
            if (dialog.txtPassword->text().toStdString() != settings.AdminPassword) {
                RefuseCredentials(8, 9, *dialog.txtPassword, true);
                return false;
            }
            return true;
        default:
            return false;
    }
}

// Shows two message-table texts joined in one box. With select set, the refused box gets the focus
// and its text is selected, so typing replaces it; without it, focus is not used.
void IpRepair::RefuseCredentials(int first, int second, QWidget& focus, bool select) {
    context_.runtime.MsgBox(context_.messages.Joined(first, second), ui::vbOKOnly + ui::vbCritical);
    if (select) {
        focus.setFocus();
        if (auto* box = qobject_cast<QLineEdit*>(&focus)) {
            box->selectAll();
        }
    }
}

void IpRepair::ShowSearchDisp() {
    frmSearchDisp window(context_.state, context_.configIni, context_.owner);
    // Starts as EndRepair, so if the work assigns no result the repair ends as cancelled.
    AddressProposal proposal;
    window.SetWork([this, &window, &proposal] { proposal = FindFreeAddress(context_, window); });
    context_.runtime.ShowModal(window);
    switch (proposal.next) {
        case AddressProposal::Next::Proposed:
            ShowChangeIpAddress(false, proposal.address, proposal.mask, proposal.gateway);
            break;
        // No address to propose: the dialog opens empty in its typed layout.
        case AddressProposal::Next::Empty:
            ShowChangeIpAddress(true, {}, {}, {});
            break;
        case AddressProposal::Next::EndRepair:
            context_.state.IpRepairChoice = kRepairNone;
            break;
    }
}

void IpRepair::ShowChangeIpAddress(bool typedLayout, const std::string& address,
                                   const std::string& mask, const std::string& gateway) {
    frmChangeIPAddress dialog(context_, context_.owner);
    if (typedLayout) {
        dialog.UseTypedLayout();
    }
    dialog.m_sIPAddress = address;
    dialog.m_sSubnetMask = mask;
    dialog.m_sDefaultGateway = gateway;
    // On acceptance IpRepairChoice keeps the 1 or 2 set in BeginIpRepair, which tells the caller
    // that an address was sent.
    if (context_.runtime.ShowModal(dialog) != QDialog::Accepted) {
        context_.state.IpRepairChoice = kRepairNone;
    }
}

// The work is set before the window is shown, because ShowModal returns only after it has closed.
// The result is left in WizardState, not returned.
void IpRepair::ShowRebootWait() {
    frmBootDisp window(context_.state, context_.configIni, context_.owner);
    window.SetWork([this] { WaitForReboot(context_); });
    context_.runtime.SetPointer(ui::PointerShape::Hourglass);
    context_.runtime.ShowModal(window);
    context_.runtime.SetPointer(ui::PointerShape::Default);
}

}  // namespace pv::wizard
