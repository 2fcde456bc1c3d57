#include "viewer/cameras/frm_change_ip_address.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>

#include <initializer_list>

#include "pv/base/text.h"
#include "pv/common/address_entry.h"
#include "pv/common/text_helpers.h"
#include "pv/common/utf.h"
#include "pv/viewer/core/language_file.h"
#include "viewer/core/forms/control_fonts.h"

namespace pv::viewer {

namespace {

constexpr std::string_view kSection = "frmChangeIPAddress";
constexpr int kMaxEntry = 16;
constexpr ui::Milliseconds kRepaintDelay{3000};

std::string TextOf(const QLineEdit& box) {
    return box.text().toStdString();
}

QLineEdit* Box(QWidget& parent, const char* name, int top) {
    auto* box = new QLineEdit(&parent);
    box->setObjectName(name);
    box->setMaxLength(kMaxEntry);
    box->setGeometry(140, top, 170, 22);
    return box;
}

QLabel* Label(QWidget& parent, const char* name, const char* text, QLineEdit* buddy, int top) {
    auto* label = new QLabel(text, &parent);
    label->setObjectName(name);
    label->setGeometry(30, top, 106, 22);
    label->setBuddy(buddy);
    return label;
}

}  // namespace

frmChangeIPAddress::frmChangeIPAddress(GlobalState& state, ui::Runtime& runtime,
                                       net::Pinger& pinger, QWidget* owner)
    : QDialog(owner), runtime_(runtime), pinger_(pinger), Timer1(runtime, "Timer1", [this] {
          Timer1.SetEnabled(false);
          update();
      }) {
    setObjectName("frmChangeIPAddress");
    setWindowTitle("Change IP Address");
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    if (owner != nullptr) {
        setWindowIcon(owner->windowIcon());
    }
    setFixedSize(330, 200);
    optInputIP = new QRadioButton("Input IP by manual", this);
    optInputIP->setObjectName("optInputIP");
    optInputIP->setGeometry(12, 8, 300, 22);
    txtIPAddress = Box(*this, "txtIPAddress", 34);
    lblIPAddress = Label(*this, "lblIPAddress", "&IP Address:", txtIPAddress, 34);
    txtSubnetMask = Box(*this, "txtSubnetMask", 62);
    lblSubnetMask = Label(*this, "lblSubnetMask", "&Subnet Mask:", txtSubnetMask, 62);
    txtDefaultGateway = Box(*this, "txtDefaultGateway", 90);
    lblDefaultGateway =
        Label(*this, "lblDefaultGateway", "&Default Gateway:", txtDefaultGateway, 90);
    optDHCP = new QRadioButton("DHCP", this);
    optDHCP->setObjectName("optDHCP");
    optDHCP->setGeometry(12, 120, 300, 22);
    cmdOK = new QPushButton("&OK", this);
    cmdOK->setObjectName("cmdOK");
    cmdOK->setDefault(true);
    cmdOK->setGeometry(140, 160, 80, 28);
    cmdCancel = new QPushButton("&Cancel", this);
    cmdCancel->setObjectName("cmdCancel");
    cmdCancel->setAutoDefault(false);
    cmdCancel->setGeometry(230, 160, 80, 28);
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { reject(); });
    // Either option's change sets whether the three boxes can be typed in.
    for (QRadioButton* option : {optInputIP, optDHCP}) {
        connect(option, &QRadioButton::toggled, this, [this] {
            const bool manual = optInputIP->isChecked();
            for (QLineEdit* box : {txtIPAddress, txtSubnetMask, txtDefaultGateway}) {
                box->setEnabled(manual);
            }
        });
    }
    for (QWidget* control : std::initializer_list<QWidget*>{
             lblIPAddress, lblSubnetMask, lblDefaultGateway, txtIPAddress, txtSubnetMask,
             txtDefaultGateway, optInputIP, optDHCP, cmdOK, cmdCancel}) {
        ApplyFontAndScale(*control, 0, true, false, true, state, nullptr);
    }
    LoadTexts(state);
    optInputIP->setChecked(true);
    Timer1.SetInterval(kRepaintDelay);
    Timer1.SetEnabled(true);
}

void frmChangeIPAddress::LoadTexts(GlobalState& state) {
    LanguageFile file;
    if (!file.Load(state.LanguageFolder)) {
        return;
    }
    setWindowTitle(QString::fromStdString(file.Text(kSection, "Caption")));
    for (QWidget* control :
         std::initializer_list<QWidget*>{lblIPAddress, lblSubnetMask, optInputIP, optDHCP,
                                         lblDefaultGateway, cmdOK, cmdCancel}) {
        const QString text =
            QString::fromStdString(file.Text(kSection, control->objectName().toStdString()));
        if (auto* label = qobject_cast<QLabel*>(control)) {
            label->setText(text);
        } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
            button->setText(text);
        }
    }
    for (int k = 1; k <= 7; ++k) {
        messages_[static_cast<std::size_t>(k - 1)] = file.Text(kSection, NumberedKey("Message", k));
    }
}

void frmChangeIPAddress::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    txtIPAddress->setText(QString::fromStdString(m_sIPAddress));
    txtSubnetMask->setText(QString::fromStdString(m_sSubnetMask));
    txtDefaultGateway->setText(QString::fromStdString(m_sDefaultGateway));
    Timer1.SetEnabled(true);
}

void frmChangeIPAddress::OfferFixedAddressOnly() {
    optInputIP->setChecked(true);
    optInputIP->hide();
    optDHCP->hide();
}

bool frmChangeIPAddress::CheckIPFormat(const std::string& address) {
    return common::CheckIPFormat(common::Utf8ToUtf16(address));
}

void frmChangeIPAddress::Ping(const std::string& address) {
    bool answered = false;
    try {
        answered = pinger_.Ping(base::TrimBlanks(address));
    } catch (const net::PingError&) {
        answered = false;  // no ping could be sent: as if nothing answered
    }
    m_bPingRecv = answered;
    m_bPingWait = false;
}

void frmChangeIPAddress::Refuse(std::size_t message, QLineEdit& box) {
    runtime_.MsgBox(messages_[message], ui::vbOKOnly + ui::vbExclamation);
    box.setFocus();
    box.selectAll();
}

void frmChangeIPAddress::cmdOK_Click() {
    m_bCancel = false;
    if (!optInputIP->isChecked()) {
        runtime_.DoEvents();
        m_bCancel = false;
        accept();
        return;
    }
    // Each box: the first message when it is empty, the second when its form
    // is wrong.
    const struct {
        QLineEdit* box;
        std::size_t empty;
        std::size_t malformed;
    } fields[] = {{txtIPAddress, 0, 1}, {txtSubnetMask, 2, 3}, {txtDefaultGateway, 4, 5}};
    for (const auto& field : fields) {
        switch (common::CheckAddressEntry(TextOf(*field.box))) {
            case common::AddressEntry::Valid:
                continue;
            case common::AddressEntry::Empty:
                Refuse(field.empty, *field.box);
                return;
            case common::AddressEntry::Malformed:
                Refuse(field.malformed, *field.box);
                return;
        }
    }
    {
        const ui::HourglassWhile hourglass(runtime_);
        m_bPingRecv = false;
        m_bPingWait = true;
        // The pinger's own bound ends the wait; what has not answered by
        // then counts as free.
        Ping(TextOf(*txtIPAddress));
    }
    if (m_bPingRecv) {
        Refuse(6, *txtIPAddress);
        return;
    }
    m_sIPAddress = TextOf(*txtIPAddress);
    m_sSubnetMask = TextOf(*txtSubnetMask);
    m_sDefaultGateway = TextOf(*txtDefaultGateway);
    runtime_.DoEvents();
    m_bCancel = false;
    accept();
}

void frmChangeIPAddress::reject() {
    m_bCancel = true;
    QDialog::reject();
}

}  // namespace pv::viewer
