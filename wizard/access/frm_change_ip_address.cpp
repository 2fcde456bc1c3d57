/*
 * Lets the operator edit an address, mask and gateway and sends them to a camera. The m_s members
 * hold the proposal before the dialog is shown, and showEvent copies them into the boxes. OK
 * checks the three boxes, pings the address to see whether it is taken, stores the texts back into
 * the members and calls SendAddress, which picks the commands by protocol. Cancelling goes through
 * reject, which also clears the repair choice in the shared state.
 */
#include "wizard/access/frm_change_ip_address.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>

#include "pv/base/text.h"
#include "pv/common/address_entry.h"
#include "wizard/access/dialog_texts.h"
#include "wizard/access/run_time_error.h"

namespace pv::wizard {
namespace {

// Twips are 1/1440 inch, so at 96 dots per inch one pixel is 15 of them; the form width of 6045
// becomes 403.
constexpr int Px(int twips) {
    return twips / 15;
}

// Pause between the set-address command and the restart that makes the
// camera take it.
constexpr ui::Milliseconds kRestartPause{3000};
// Mode of the multicast set-address request: the given fixed address.
constexpr std::int32_t kFixedAddressMode = 1;

std::string TextOf(const QLineEdit& box) {
    return box.text().toStdString();
}

QLabel* Label(QWidget& parent, const char* name, const char* text, QRect at) {
    auto* label = new QLabel(text, &parent);
    label->setObjectName(name);
    label->setGeometry(at);
    return label;
}

QLineEdit* Box(QWidget& parent, const char* name, QRect at) {
    auto* box = new QLineEdit(&parent);
    box->setObjectName(name);
    box->setGeometry(at);
    return box;
}

}  // namespace

frmChangeIPAddress::frmChangeIPAddress(RepairContext& context, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      context_(context) {
    setObjectName("frmChangeIPAddress");
    setWindowTitle("Change IP Address");
    if (owner != nullptr) {
        setWindowIcon(owner->windowIcon());
    }
    setFixedSize(Px(6045), Px(4620));
    LabChangeIP = Label(*this, "LabChangeIP", "Change IP Address",
                        QRect(Px(240), Px(180), Px(5520), Px(360)));
    LabIP = Label(*this, "LabIP", "IP Address ", QRect(Px(240), Px(840), Px(1920), Px(300)));
    txtIPAddress = Box(*this, "txtIPAddress", QRect(Px(2280), Px(780), Px(3480), Px(360)));
    LabMask = Label(*this, "LabMask", "Subnet Mask", QRect(Px(240), Px(1440), Px(1920), Px(300)));
    txtSubnetMask = Box(*this, "txtSubnetMask", QRect(Px(2280), Px(1380), Px(3480), Px(360)));
    LabGWay = Label(*this, "LabGWay", "Gateway", QRect(Px(240), Px(2040), Px(1920), Px(300)));
    txtDefaultGateway =
        Box(*this, "txtDefaultGateway", QRect(Px(2280), Px(1980), Px(3480), Px(360)));
    LabComm = Label(*this, "LabComm",
                    "The proposed address is only a suggestion: another device may still be "
                    "using it. ",
                    QRect(Px(240), Px(2700), Px(5520), Px(1080)));
    LabComm->setWordWrap(true);
    cmdOK = new QPushButton("OK", this);
    cmdOK->setObjectName("cmdOK");
    cmdOK->setGeometry(Px(2280), Px(4065), Px(1575), Px(435));
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton("Cancel", this);
    cmdCancel->setObjectName("cmdCancel");
    // Keeps OK as the default for Enter even while Cancel has the focus.
    cmdCancel->setAutoDefault(false);
    cmdCancel->setGeometry(Px(4185), Px(4065), Px(1575), Px(435));
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    // reject is virtual, so the click runs the override below and not just the base version.
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    // The three boxes are left out of the keys, as showEvent fills them.
    LoadDialogTexts(*this, context_.state, context_.configIni, "ChangeIP",
                    {"frmChangeIPAddress", "LabChangeIP", "LabComm", "LabIP", "LabMask", "LabGWay",
                     "cmdOK", "cmdCancel"});
}

// With the note hidden, the buttons move up from pixel 271 to 191 and the form shrinks from 308 to
// 257 high, keeping its width.
void frmChangeIPAddress::UseTypedLayout() {
    LabComm->hide();
    cmdOK->move(cmdOK->x(), Px(2865));
    cmdCancel->move(cmdCancel->x(), Px(2865));
    setFixedSize(width(), Px(3855));
}

void frmChangeIPAddress::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    txtIPAddress->setText(QString::fromStdString(m_sIPAddress));
    txtSubnetMask->setText(QString::fromStdString(m_sSubnetMask));
    txtDefaultGateway->setText(QString::fromStdString(m_sDefaultGateway));
}

// Leaves the dialog open for another try. The hourglass set by cmdOK_Click is undone here because
// the caller returns right after, and the selected text is replaced by the next typing.
void frmChangeIPAddress::Refuse(int message, QLineEdit& box) {
    context_.runtime.MsgBox(context_.messages.Msg(message), ui::vbOKOnly + ui::vbCritical);
    context_.runtime.SetPointer(ui::PointerShape::Default);
    box.setFocus();
    box.selectAll();
}

void frmChangeIPAddress::cmdOK_Click() {
    const bool ended = RunTrapped(context_.runtime, [this] {
        m_bCancel = false;
        context_.runtime.SetPointer(ui::PointerShape::Hourglass);
        // Field by field, before anything is pinged or sent.
        const struct {
            QLineEdit* box;
            int message;
        } fields[] = {{txtIPAddress, 1}, {txtSubnetMask, 2}, {txtDefaultGateway, 3}};
        // The first bad box ends the check, so one message appears per click; the return leaves
        // only the trapped lambda.
        for (const auto& field : fields) {
            if (common::CheckAddressEntry(TextOf(*field.box)) != common::AddressEntry::Valid) {
                Refuse(field.message, *field.box);
                return;
            }
        }
        // The ping gets trimmed text, while the members below keep what was typed.
        if (context_.pinger.Ping(base::TrimBlanks(TextOf(*txtIPAddress)))) {
            // Another device already uses the address.
            Refuse(27, *txtIPAddress);
            return;
        }
        // Stored only once the checks have passed; SendAddress reads the members and not the
        // boxes.
        m_sIPAddress = TextOf(*txtIPAddress);
        m_sSubnetMask = TextOf(*txtSubnetMask);
        m_sDefaultGateway = TextOf(*txtDefaultGateway);
        SendAddress();
        context_.runtime.SetPointer(ui::PointerShape::Default);
        m_bCancel = false;
        // Changed after the send, so a send that throws leaves the old address in the settings.
        context_.settings.IPAddress = m_sIPAddress;
        accept();
    });
    // An error skipped accept, so the dialog is still open and needs its normal pointer back.
    if (!ended) {
        context_.runtime.SetPointer(ui::PointerShape::Default);
    }
}

void frmChangeIPAddress::SendAddress() {
    ImageControlClient& cam = context_.cam;
    switch (context_.settings.Protocol) {
        case 3:
            // The multicast request goes out with the tag of the PC address on
            // which the camera answered the search.
            cam.MACAddress(cam.FoundMACAddress());
            cam.RemoteHost(cam.FoundIPAddress());
            cam.SetLocalUUID(0, cam.GetLocalUUID(cam.FoundDevServerStatus()));
            cam.SetIPAddressMulticast(m_sIPAddress, m_sSubnetMask, m_sDefaultGateway,
                                      kFixedAddressMode);
            break;
        case 0:
        case 1:
        case 4:
        case 5:
            // No host is set before this command, so it goes to whatever host the control already
            // holds.
            cam.SetIPAddress(m_sIPAddress, m_sSubnetMask, m_sDefaultGateway);
            context_.runtime.Sleep(kRestartPause);
            // The restart goes to the address the camera has just taken: its
            // old one does not fit this network, so nothing sent there
            // would reach it.
            cam.RemoteHost(std::string(base::TrimBlanks(m_sIPAddress)));
            cam.Reset();
            break;
        default:
            break;  // a family without an address command: nothing is sent
    }
}

void frmChangeIPAddress::reject() {
    // Cancel, Esc and the close button all end here; both marks are set before the base call ends
    // the dialog, so code waiting on it finds them in place.
    m_bCancel = true;
    context_.state.IpRepairChoice = kRepairNone;
    QDialog::reject();
}

}  // namespace pv::wizard
