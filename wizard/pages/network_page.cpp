#include "wizard/pages/network_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalBlocker>

#include <array>
#include <utility>

#include "pv/base/text.h"
#include "pv/common/regex_engine.h"
#include "pv/common/text_helpers.h"
#include "pv/common/utf.h"
#include "wizard/access/camera_replies.h"
#include "wizard/access/read_camera_config.h"
#include "wizard/pages/frm_main.h"
#include "wizard/pages/key_box_limit.h"

namespace pv::wizard {

namespace {

constexpr int kOlderWirelessPage = 4;
constexpr int kNewerWirelessPage = 5;
constexpr int kSummaryWithoutWireless = 7;

// The older channel list's design holds channels 1 to 11; family 4 offers
// channel 12 as well.
constexpr int kDesignedChannels = 11;
const QString kChannel12 = QStringLiteral("12");

}  // namespace

bool IsValidNetworkAddress(std::string_view text) {
    const std::u16string wide = common::Utf8ToUtf16(text);
    return common::RegexFullMatch(wide, common::kIpAddressPattern) && common::CheckIPFormat(wide);
}

std::optional<NetworkBoxFault> CheckNetworkBoxes(const NetworkBoxTexts& texts) {
    const std::array<std::pair<const std::string*, NetworkBoxFault>, 5> order{{
        {&texts.ipAddress, {NetworkBox::IPAddress, 1}},
        {&texts.subnetMask, {NetworkBox::SubnetMask, 2}},
        {&texts.defaultGateway, {NetworkBox::DefaultGateway, 3}},
        {&texts.priDNS, {NetworkBox::PriDNS, 19}},
        {&texts.secDNS, {NetworkBox::SecDNS, 19}},
    }};
    for (const auto& [text, fault] : order) {
        if (!IsValidNetworkAddress(*text)) {
            return fault;
        }
    }
    return std::nullopt;
}

bool WirelessSupportReadsYes(std::string_view wirelessSupport) {
    if (base::EqualsIgnoreCase(base::TrimBlanks(wirelessSupport), "True")) {
        return true;
    }
    const std::optional<std::int32_t> number = NumberOfReply(wirelessSupport);
    return number.has_value() && *number != 0;
}

NextPageChoice ChooseNextPage(std::int32_t family, std::string_view wirelessSupport,
                              std::int16_t wpaCapable) {
    const NextPageChoice summary{kSummaryWithoutWireless, std::nullopt};
    if (family == kFamilySystemPages) {
        return NumberOfReply(wirelessSupport) == 1
                   ? NextPageChoice{kNewerWirelessPage, WirelessForm::Family5}
                   : summary;
    }
    if (!WirelessSupportReadsYes(wirelessSupport)) {
        return summary;
    }
    switch (family) {
        case kFamilyUlvond:
            return {kNewerWirelessPage, WirelessForm::Family3};
        case kFamilyGoform:
            return {kOlderWirelessPage, std::nullopt};
        case 0:
        case 1:
            // WpaCapable is a flag: any value but 0 reads as set.
            return wpaCapable == 0 ? NextPageChoice{kOlderWirelessPage, std::nullopt}
                                   : NextPageChoice{kNewerWirelessPage, WirelessForm::Families01};
        default:
            return summary;
    }
}

NetworkPage::NetworkPage(WizardContext& context, NetworkPageHooks hooks)
    : c_(context), handling_(context), hooks_(std::move(hooks)) {}

QLineEdit& NetworkPage::Box(NetworkBox box) const {
    frmMain& f = c_.form;
    switch (box) {
        case NetworkBox::IPAddress:
            return *f.txtIPAddress;
        case NetworkBox::SubnetMask:
            return *f.txtSubnetMask;
        case NetworkBox::DefaultGateway:
            return *f.txtDefaultGateway;
        case NetworkBox::PriDNS:
            return *f.txtPriDNS;
        case NetworkBox::SecDNS:
            break;
    }
    return *f.txtSecDNS;
}

void NetworkPage::NextFromNetworkPage() {
    const auto text = [this](NetworkBox box) { return Box(box).text().toStdString(); };
    const NetworkBoxTexts texts{text(NetworkBox::IPAddress), text(NetworkBox::SubnetMask),
                                text(NetworkBox::DefaultGateway), text(NetworkBox::PriDNS),
                                text(NetworkBox::SecDNS)};
    if (const std::optional<NetworkBoxFault> fault = CheckNetworkBoxes(texts)) {
        ReportFault(*fault);
        return;
    }
    StoreBoxes(texts);

    const CameraSettings& s = c_.settings;
    const NextPageChoice next = ChooseNextPage(s.Protocol, s.WirelessSupport, s.WpaCapable);
    if (next.form) {
        hooks_.setUpNewerPage(*next.form);
    } else if (next.page == kOlderWirelessPage) {
        SetUpOlderWirelessPage();
    } else {
        hooks_.fillSummaryWithoutWireless();
        hooks_.showPage(kSummaryWithoutWireless);
    }
}

void NetworkPage::ReportFault(const NetworkBoxFault& fault) {
    c_.runtime.MsgBox(c_.messages.Msg(fault.message), ui::vbCritical);
    // The DNS boxes are never shown: a box the operator cannot see or reach
    // does not take the focus, and the focus stays where it was.
    QLineEdit& box = Box(fault.box);
    if (box.isHidden() || !box.isEnabled()) {
        return;
    }
    box.setFocus(Qt::OtherFocusReason);
    box.selectAll();
}

void NetworkPage::StoreBoxes(const NetworkBoxTexts& texts) {
    CameraSettings& s = c_.settings;
    s.IPAddress = texts.ipAddress;
    s.SubnetMask = texts.subnetMask;
    s.DefaultGateway = texts.defaultGateway;
    s.PrimaryDNS = texts.priDNS;
    s.SecondaryDNS = texts.secDNS;
}

void NetworkPage::SetUpOlderChannelList() {
    QComboBox& channels = c_.form.CboChannel(0);
    const bool family4 = c_.settings.Protocol == kFamilyGoform;
    const bool holds12 = channels.count() == kDesignedChannels + 1 &&
                         channels.itemText(kDesignedChannels) == kChannel12;
    if (family4 && channels.count() == kDesignedChannels) {
        channels.addItem(kChannel12);
    } else if (!family4 && holds12) {
        // A family-4 camera set up earlier in this run added channel 12;
        // families 0 and 1 offer the designed channels 1 to 11.
        channels.removeItem(kDesignedChannels);
    }
    // Channel 1 is the first entry; channel 0 or one the list does not
    // offer selects nothing.
    const int position = c_.settings.Channel - 1;
    channels.setCurrentIndex(position >= 0 && position < channels.count() ? position : -1);
}

void NetworkPage::SetUpOlderWirelessPage() {
    frmMain& f = c_.form;
    const CameraSettings& s = c_.settings;
    const bool family4 = s.Protocol == kFamilyGoform;

    // The connection choice's handling disables family 4's channel list in
    // Infrastructure and enables it in Adhoc. The other families always
    // offer the list, also after a family-4 camera earlier in this run.
    const bool adhoc = s.ConnectionMode != 0;
    if (!family4) {
        f.CboChannel(0).setEnabled(true);
    }
    handling_.Choose(f.optConnectionMode(adhoc ? 1 : 0), &WirelessHandling::ConnectionModeClicked);

    // A longer name the camera holds is shown whole, not cut to the limit,
    // so that Next stores the camera's own name unless the operator edits it.
    SetKeyBoxLimit(f.txtWlanESSID(0), kSsidMaxLength);
    SetKeyBoxText(f.txtWlanESSID(0), QString::fromStdString(s.SSID));

    SetUpOlderChannelList();

    // The choices' handling gives the two new-key boxes the key length of
    // the format and size; the present key's box takes the same.
    const bool hex = s.KeyFormat != 0;
    const bool bits128 = s.EncryptionMode != 5 && s.EncryptionMode != 1;
    handling_.Choose(f.optWEPKeyFormat(hex ? 1 : 0), &WirelessHandling::OlderKeyChoiceClicked);
    handling_.Choose(f.optWLanEncryption(bits128 ? 1 : 0),
                     &WirelessHandling::OlderKeyChoiceClicked);
    SetKeyBoxLimit(*f.txtWlanWEPKey, KeyBoxLimit(*f.txtNewWlanWEPKey));
    SetKeyBoxText(*f.txtWlanWEPKey, QString::fromStdString(s.WepKey1));

    // The check box cleared and its handling run once, whether it was
    // ticked or not: the new-key boxes emptied, grey and disabled.
    {
        const QSignalBlocker quiet(*f.CheckEWK);
        f.CheckEWK->setChecked(false);
    }
    handling_.ChangeKeyClicked();

    hooks_.showPage(kOlderWirelessPage);
    f.txtWlanESSID(0).setFocus(Qt::OtherFocusReason);
}

}  // namespace pv::wizard
