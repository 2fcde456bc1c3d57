/*
 * Prepares the newer wireless page for the camera's family and shows it as page 5. SetUp takes one
 * route for families 0 and 1 and another for families 3 and 5. Both refill the lists, make the
 * radio choices through WirelessHandling::Choose, select the values held in the shared settings,
 * then fill the key boxes and set their lengths. The order counts: the handlers read and change
 * the lists, and the length rule reads the positions selected in them.
 */
#include "wizard/pages/newer_wireless_setup.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalBlocker>

#include <initializer_list>
#include <optional>
#include <string_view>
#include <utility>

#include "wizard/access/camera_replies.h"
#include "wizard/pages/frm_main.h"
#include "wizard/pages/key_box_limit.h"
#include "wizard/pages/wireless_lists.h"

namespace pv::wizard {

namespace {

constexpr int kChannels = 11;

// The channel list: the Auto entry (families 3 and 5) and channels 1 to 11.
void FillChannels(const WizardContext& context, QComboBox& list, bool withAuto) {
    // An empty QComboBox selects the first item added to it. Blocked signals hide that passing
    // selection from connected handlers, and index -1 at the end undoes it.
    const QSignalBlocker quiet(list);
    list.clear();
    if (withAuto) {
        list.addItem(QString::fromStdString(WirelessText(context, "Page5", "CboChannel")));
    }
    for (int channel = 1; channel <= kChannels; ++channel) {
        list.addItem(QString::number(channel));
    }
    list.setCurrentIndex(-1);
}

}  // namespace

NewerWirelessSetup::NewerWirelessSetup(WizardContext& context,
                                       std::function<void(int page)> showPage)
    : context_(context), handling_(context), showPage_(std::move(showPage)) {}

void NewerWirelessSetup::SetUp(WirelessForm form) {
    if (form == WirelessForm::Families01) {
        SetUpFamilies01();
    } else {
        SetUpFamily3Or5(form);
    }
}

// Settings codes are used as list positions, so the order of entries must match how
// wireless_controls.cpp reads them. Family 3 has 64 bits at encryption position 1, the other forms
// at position 0, and family 5 has the two key formats the other way round. Refilling also brings
// back the security entry that AdhocClicked removes.
void NewerWirelessSetup::BringListsToForm(WirelessForm form) {
    frmMain& f = context_.form;
    const WizardContext& c = context_;
    switch (form) {
        case WirelessForm::Family3:
            FillChannels(c, f.CboChannel(1), true);
            FillList(c, *f.ComSecurityMode, "Page5",
                     {"ComSecurityMode1", "ComSecurityMode2", "ComSecurityMode3"});
            FillList(c, *f.ComEncryptionMode, "Page6",
                     {"ComEncryptionMode1", "ComEncryptionMode2", "ComEncryptionMode3",
                      "ComEncryptionMode4"});
            FillList(c, *f.ComKeyFormat, "Page6", {"ComKeyFormat1", "ComKeyFormat2"});
            return;
        case WirelessForm::Family5:
            f.labAuthBoth->setText(
                QString::fromStdString(WirelessText(c, "Page5", "ComSecurityMode3")));
            FillList(
                c, *f.ComSecurityMode, "Page5",
                {"ComSecurityMode1", "ComSecurityMode2", "ComSecurityMode4", "ComSecurityMode5"});
            FillList(c, *f.ComEncryptionMode, "Page6",
                     {"ComEncryptionMode2", "ComEncryptionMode3"});
            FillList(c, *f.ComKeyFormat, "Page6", {"ComKeyFormat2", "ComKeyFormat1"});
            FillChannels(c, f.CboChannel(1), true);
            return;
        case WirelessForm::Families01:
            f.labAuthBoth->setText(QString::fromStdString(WirelessText(c, "Page5", "labAuthBoth")));
            FillList(c, *f.ComKeyFormat, "Page6", {"ComKeyFormat1", "ComKeyFormat2"});
            FillList(c, *f.ComSecurityMode, "Page5",
                     {"ComSecurityMode1", "ComSecurityMode2", "ComSecurityMode3"});
            FillChannels(c, f.CboChannel(1), false);
            FillList(c, *f.ComEncryptionMode, "Page6",
                     {"ComEncryptionMode2", "ComEncryptionMode3"});
            return;
    }
}

void NewerWirelessSetup::SetUpFamily3Or5(WirelessForm form) {
    frmMain& f = context_.form;
    CameraSettings& settings = context_.settings;
    const bool family5 = form == WirelessForm::Family5;

    f.optWLanSetE->setEnabled(true);
    f.optWLanSetD->setEnabled(true);
    f.CboChannel(1).setEnabled(true);
    f.optAUTHB->setVisible(family5);
    f.labAuthBoth->setVisible(family5);
    f.SSFrameAUTH->resize(f.SSFrameAUTH->width(),
                          family5 ? kAuthFrameThreeChoicesHeight : kAuthFrameTwoChoicesHeight);
    if (family5) {
        f.labAuthBoth->setEnabled(true);
    }

    f.ComEncryptionMode->setEnabled(true);
    f.ComKeyFormat->setEnabled(true);
    f.ComDefaultKey->setEnabled(true);
    BringListsToForm(form);

    if (settings.WirelessEnable.empty()) {
        settings.WirelessEnable = "0";
    }
    // Only the number 1 means on; any other text, a number or not, is off,
    // and the page then ends as for off.
    const bool wirelessOn = NumberOfReply(settings.WirelessEnable) == 1;
    if (wirelessOn) {
        handling_.Choose(*f.optWLanSetE, &WirelessHandling::WirelessOnClicked);
    } else {
        handling_.Choose(*f.optWLanSetD, &WirelessHandling::WirelessOffClicked);
    }

    // The code for Infrastructure is 0 in family 5 but 2 in family 3, so code 0 shows a family 3
    // camera as Adhoc.
    const bool infrastructure =
        family5 ? settings.ConnectionMode == 0 : settings.ConnectionMode == 2;
    if (infrastructure) {
        handling_.Choose(*f.optConnectionModeI, &WirelessHandling::InfrastructureClicked);
    } else {
        handling_.Choose(*f.optConnectionModeA, &WirelessHandling::AdhocClicked);
    }
    if (family5) {
        f.CboChannel(1).setEnabled(!infrastructure);
    }

    f.txtWlanESSID(1).setText(QString::fromStdString(settings.SSID));
    // With Auto at position 0 a channel's number is its position: channel 6 is entry 6, and 0 is
    // Auto.
    SelectPosition(f.CboChannel(1), settings.Channel);

    ShowSecurityMode(form);

    ChooseAuthentication(form);
    SelectPosition(*f.ComEncryptionMode, settings.EncryptionMode);
    SelectPosition(*f.ComKeyFormat, settings.KeyFormat);
    // In family 5 a negative default key becomes key 1 in the settings as well. Keys count from 1
    // and positions from 0, so key 3 selects position 2, while 0 selects the first entry.
    if (family5 && settings.DefaultKey < 1 && settings.DefaultKey != 0) {
        settings.DefaultKey = 1;
    }
    SelectPosition(*f.ComDefaultKey, settings.DefaultKey == 0 ? 0 : settings.DefaultKey - 1);

    ShowKeys();
    handling_.ApplyKeyLengthRule();

    // AdhocClicked and ShowSecurityMode may have enabled the channel list and the authentication
    // choices again after WirelessOffClicked disabled them, so these controls are disabled once
    // more at the end.
    if (!wirelessOn) {
        const std::initializer_list<QWidget*> basic = {
            f.optConnectionModeI, f.optConnectionModeA, &f.txtWlanESSID(1), &f.CboChannel(1),
            f.ComSecurityMode,    f.optAUTHO,           f.optAUTHS};
        for (QWidget* control : basic) {
            control->setEnabled(false);
        }
    }
    ShowPage(wirelessOn);
}

void NewerWirelessSetup::SetUpFamilies01() {
    frmMain& f = context_.form;
    const CameraSettings& settings = context_.settings;
    BringListsToForm(WirelessForm::Families01);

    // Wireless cannot be switched off on this route: the on choice is made, its handling runs, and
    // both buttons are then locked.
    handling_.Choose(*f.optWLanSetE, &WirelessHandling::WirelessOnClicked);
    f.optWLanSetE->setEnabled(false);
    f.optWLanSetD->setEnabled(false);

    f.optAUTHB->setVisible(true);
    f.labAuthBoth->setVisible(true);
    f.SSFrameAUTH->resize(f.SSFrameAUTH->width(), kAuthFrameThreeChoicesHeight);

    const bool infrastructure = settings.ConnectionMode == 0;
    // In Adhoc the handler removes the third security entry. It runs before ShowSecurityMode,
    // which would otherwise select a mode the list is about to lose.
    if (infrastructure) {
        handling_.Choose(*f.optConnectionModeI, &WirelessHandling::InfrastructureClicked);
    } else {
        handling_.Choose(*f.optConnectionModeA, &WirelessHandling::AdhocClicked);
    }

    f.txtWlanESSID(1).setText(QString::fromStdString(settings.SSID));
    // Without an Auto entry, channel 6 sits at position 5.
    SelectPosition(f.CboChannel(1), settings.Channel - 1);
    f.CboChannel(1).setEnabled(!infrastructure);

    ShowSecurityMode(WirelessForm::Families01);
    ChooseAuthentication(WirelessForm::Families01);
    SelectPosition(*f.ComEncryptionMode, settings.EncryptionMode);
    SelectPosition(*f.ComKeyFormat, settings.KeyFormat);
    SelectPosition(*f.ComDefaultKey, settings.DefaultKey);

    ShowKeys();
    // The rule limits box 5 to 64 for HEX and 63 for ASCII. Here it becomes 64 for both, until a
    // later list change runs the rule again.
    if (handling_.ApplyKeyLengthRule()) {
        SetKeyBoxLimit(f.txtWirelessWepKey(5), 64);
    }
    ShowPage(true);
}

// The same code can select different buttons: code 3 gives optAUTHS in family 3, optAUTHO in
// family 5 and optAUTHB in families 0 and 1.
void NewerWirelessSetup::ChooseAuthentication(WirelessForm form) {
    frmMain& f = context_.form;
    const std::int32_t code = context_.settings.Authentication;
    QRadioButton* choice = f.optAUTHO;
    switch (form) {
        case WirelessForm::Family3:
            choice = code == 0 ? f.optAUTHO : f.optAUTHS;
            break;
        case WirelessForm::Family5:
            choice = code == 1 ? f.optAUTHS : code == 2 ? f.optAUTHB : f.optAUTHO;
            break;
        case WirelessForm::Families01:
            choice = code == 0 ? f.optAUTHO : code == 1 ? f.optAUTHS : f.optAUTHB;
            break;
    }
    choice->setChecked(true);
}

void NewerWirelessSetup::ShowSecurityMode(WirelessForm form) {
    frmMain& f = context_.form;
    const std::int32_t mode = context_.settings.SecurityMode;
    SelectPosition(*f.ComSecurityMode, mode);
    // A mode the family's list does not hold selects nothing and sets no
    // state.
    if (f.ComSecurityMode->currentIndex() != mode) {
        return;
    }
    const bool wep = mode == 1;
    const bool preShared = mode == 2 || (mode == 3 && form == WirelessForm::Family5);
    // Mode -1 gets past the check above, because a list with nothing selected also reads -1; it is
    // stopped here.
    if (!wep && !preShared && mode != 0) {
        return;
    }
    // Mode 1 opens the authentication choices, the three lists and key boxes 1 to 4; a pre-shared
    // mode opens box 5 instead; mode 0 leaves all of these disabled.
    f.optAUTHO->setEnabled(wep);
    f.optAUTHS->setEnabled(wep);
    if (form == WirelessForm::Families01) {
        f.optAUTHB->setEnabled(wep);
    }
    for (QComboBox* list : {f.ComEncryptionMode, f.ComKeyFormat, f.ComDefaultKey}) {
        list->setEnabled(wep);
    }
    for (int key = 1; key <= 4; ++key) {
        f.txtWirelessWepKey(key).setEnabled(wep);
    }
    f.txtWirelessWepKey(5).setEnabled(preShared);
}

void NewerWirelessSetup::ShowKeys() {
    frmMain& f = context_.form;
    const CameraSettings& settings = context_.settings;
    // The array order fixes the box numbers: the pre-shared key is last and goes to box 5. All
    // five boxes are filled whatever the security mode, disabled ones too.
    const std::string* keys[] = {&settings.WepKey1, &settings.WepKey2, &settings.WepKey3,
                                 &settings.WepKey4, &settings.PreSharedKey};
    for (int key = 1; key <= 5; ++key) {
        SetKeyBoxText(f.txtWirelessWepKey(key),
                      QString::fromStdString(*keys[static_cast<std::size_t>(key - 1)]));
    }
}

void NewerWirelessSetup::ShowPage(bool focusOnName) {
    // The page is shown first, since controls on a tab that is not current count as hidden and the
    // test below would refuse the focus.
    showPage_(5);
    frmMain& f = context_.form;
    QLineEdit& name = f.txtWlanESSID(1);
    // A disabled or hidden box never takes the focus.
    if (focusOnName && name.isEnabled() && name.isVisibleTo(&f)) {
        name.setFocus();
    }
}

}  // namespace pv::wizard
