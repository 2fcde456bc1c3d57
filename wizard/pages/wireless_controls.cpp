/*
 * Keeps the controls of the older and newer wireless pages in step: which are enabled, which
 * security modes are offered and how long a key may be. WirelessControls connects the widgets'
 * signals to WirelessHandling, whose handlers read the form and the camera's family from the
 * shared context. A handler's own changes raise signals that can run further handlers, except
 * where signals are blocked. Key lengths come from list positions, which the helpers translate by
 * family. Page setup runs the same handlers through Choose.
 */
#include "wizard/pages/wireless_controls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalBlocker>

#include <initializer_list>
#include <optional>

#include "platform/ui/entry_point.h"
#include "wizard/pages/frm_main.h"
#include "wizard/pages/key_box_limit.h"
#include "wizard/pages/wireless_lists.h"

namespace pv::wizard {

namespace {

void SetEnabled(std::initializer_list<QWidget*> controls, bool enabled) {
    for (QWidget* control : controls) {
        control->setEnabled(enabled);
    }
}

void SetKeyBoxesEnabled(frmMain& form, int first, int last, bool enabled) {
    for (int key = first; key <= last; ++key) {
        form.txtWirelessWepKey(key).setEnabled(enabled);
    }
}

// These families tie the channel list to the Adhoc or Infrastructure choice; for family 3 that
// choice changes nothing else on the page.
bool IsFamily01Or5(std::int32_t protocol) {
    return protocol == 0 || protocol == 1 || protocol == 5;
}

enum class KeyBits { Bits64, Bits128, Tkip };
enum class KeyFormat { Hex, Ascii };

// The entries of the keys page's lists as the family's positions mean them.
std::optional<KeyBits> EncryptionEntry(WirelessForm form, int position) {
    // Family 3's list begins with an entry for no encryption, which shifts the others by one:
    // position 1 is 64 bits here but 128 bits in the other forms.
    if (form == WirelessForm::Family3) {
        switch (position) {
            case 1:
                return KeyBits::Bits64;
            case 2:
                return KeyBits::Bits128;
            case 3:
                return KeyBits::Tkip;
            default:
                return std::nullopt;  // None, or no entry
        }
    }
    switch (position) {
        case 0:
            return KeyBits::Bits64;
        case 1:
            return KeyBits::Bits128;
        default:
            return std::nullopt;
    }
}

std::optional<KeyFormat> FormatEntry(WirelessForm form, int position) {
    if (position != 0 && position != 1) {
        return std::nullopt;
    }
    const bool asciiFirst = form == WirelessForm::Family5;
    // In family 5 position 0 compares true with true and gives ASCII, and position 1 gives HEX. In
    // the other forms position 0 compares true with false and gives HEX.
    return (position == 0) == asciiFirst ? KeyFormat::Ascii : KeyFormat::Hex;
}

// The WEP key lengths: 64 bits 10 HEX digits or 5 characters, 128 bits 26
// or 13, TKIP 64 or 63.
int WepKeyLength(KeyBits bits, KeyFormat format) {
    const bool hex = format == KeyFormat::Hex;
    switch (bits) {
        case KeyBits::Bits64:
            return hex ? 10 : 5;
        case KeyBits::Bits128:
            return hex ? 26 : 13;
        case KeyBits::Tkip:
            return hex ? 64 : 63;
    }
    return 0;
}

struct KeyLengths {
    int wepKeys;    // boxes 1 to 4
    int preShared;  // box 5
};

// There is no result when either list has no usable entry, such as index -1 for nothing selected.
// Family 5 with encryption 1 and format 0 reads as 128 bits in ASCII: 13 for boxes 1 to 4 and 63
// for box 5.
std::optional<KeyLengths> KeysPageLengths(WirelessForm form, int encryption, int format) {
    const std::optional<KeyBits> bits = EncryptionEntry(form, encryption);
    const std::optional<KeyFormat> keyFormat = FormatEntry(form, format);
    if (!bits || !keyFormat) {
        return std::nullopt;
    }
    const int wep = WepKeyLength(*bits, *keyFormat);
    switch (form) {
        case WirelessForm::Family3:
            // The pre-shared key follows the encryption entry as well, so TKIP gives all five
            // boxes 64 in HEX or 63 in ASCII.
            return KeyLengths{wep, wep};
        case WirelessForm::Family5:
            return KeyLengths{wep, 63};
        case WirelessForm::Families01:
            return KeyLengths{wep, *keyFormat == KeyFormat::Hex ? 64 : 63};
    }
    return std::nullopt;
}

}  // namespace

void WirelessHandling::ChangeKeyClicked() {
    frmMain& form = context_.form;
    const bool ticked = form.CheckEWK->isChecked();
    SetNewValueBoxesOpen(*form.txtNewWlanWEPKey, *form.txtWlanWEPKeyConfirm, ticked);
    SetEnabled({&form.optWLanEncryption(0), &form.optWLanEncryption(1), &form.optWEPKeyFormat(0),
                &form.optWEPKeyFormat(1)},
               ticked);
}

void WirelessHandling::ConnectionModeClicked() {
    frmMain& form = context_.form;
    // Option 0 is Infrastructure, which closes family 4's channel list. For other families the
    // list stays as it is.
    if (context_.settings.Protocol == 4) {
        form.CboChannel(0).setEnabled(!form.optConnectionMode(0).isChecked());
    }
}

void WirelessHandling::OlderKeyChoiceClicked() {
    frmMain& form = context_.form;
    std::optional<KeyBits> bits;
    if (form.optWLanEncryption(0).isChecked()) {
        bits = KeyBits::Bits64;
    } else if (form.optWLanEncryption(1).isChecked()) {
        bits = KeyBits::Bits128;
    }
    std::optional<KeyFormat> format;
    if (form.optWEPKeyFormat(0).isChecked()) {
        format = KeyFormat::Ascii;
    } else if (form.optWEPKeyFormat(1).isChecked()) {
        format = KeyFormat::Hex;
    }
    // Until both pairs have a choice there is no length, and the limits stay.
    // SetUpOlderWirelessPage makes its two choices one after the other, so the first may end here
    // and the second sets the limits.
    if (!bits || !format) {
        return;
    }
    const int length = WepKeyLength(*bits, *format);
    SetKeyBoxLimit(*form.txtNewWlanWEPKey, length);
    SetKeyBoxLimit(*form.txtWlanWEPKeyConfirm, length);
}

void WirelessHandling::WirelessOffClicked() {
    frmMain& form = context_.form;
    SetEnabled({form.optConnectionModeI, form.optConnectionModeA, &form.txtWlanESSID(1),
                &form.CboChannel(1), form.ComSecurityMode, form.optAUTHO, form.optAUTHS,
                form.ComEncryptionMode, form.ComKeyFormat, form.ComDefaultKey},
               false);
    SetKeyBoxesEnabled(form, 1, 5, false);
}

void WirelessHandling::WirelessOnClicked() {
    frmMain& form = context_.form;
    SetEnabled({form.optConnectionModeI, form.optConnectionModeA, &form.txtWlanESSID(1),
                &form.CboChannel(1), form.ComSecurityMode},
               true);
    // The rest depends on the security mode: position 1 opens the WEP controls, a pre-shared
    // position opens box 5, and position 0 or no selection opens nothing more.
    const int position = form.ComSecurityMode->currentIndex();
    if (position == 1) {
        SetEnabled({form.optAUTHO, form.optAUTHS, form.ComEncryptionMode, form.ComKeyFormat,
                    form.ComDefaultKey},
                   true);
        SetKeyBoxesEnabled(form, 1, 4, true);
    } else if (position == 2 || (position == 3 && context_.settings.Protocol == 5)) {
        form.txtWirelessWepKey(5).setEnabled(true);
    }
}

void WirelessHandling::AdhocClicked() {
    frmMain& form = context_.form;
    if (!IsFamily01Or5(context_.settings.Protocol)) {
        return;
    }
    form.CboChannel(1).setEnabled(true);
    QComboBox& security = *form.ComSecurityMode;
    // Three entries are the full list of families 0 and 1. Family 5's list has four and is not
    // touched, and a repeated run finds two.
    if (security.count() == 3) {
        // No WPA in Adhoc: a chosen WPA becomes WEP before its entry goes.
        if (security.currentIndex() == 2) {
            // Signals are not blocked yet, so this runs SecurityModeClicked, which opens the WEP
            // controls and closes box 5.
            security.setCurrentIndex(1);
        }
        const QSignalBlocker quiet(security);
        security.removeItem(2);
    }
}

void WirelessHandling::InfrastructureClicked() {
    frmMain& form = context_.form;
    if (!IsFamily01Or5(context_.settings.Protocol)) {
        return;
    }
    form.CboChannel(1).setEnabled(false);
    QComboBox& security = *form.ComSecurityMode;
    // Two entries mean that AdhocClicked took the third one out. It goes back to position 2, but
    // the selection is not restored: a WPA that became WEP stays WEP.
    if (security.count() == 2) {
        const QSignalBlocker quiet(security);
        security.insertItem(
            2, QString::fromStdString(WirelessText(context_, "Page5", "ComSecurityMode3")));
    }
}

// Changing the encryption or format list here also runs KeyChoiceClicked. The call at the end
// covers the case where a list already stood at the right position and gave no signal. Index -1
// enters none of the branches and goes straight to that call.
void WirelessHandling::SecurityModeClicked() {
    frmMain& form = context_.form;
    const std::int32_t family = context_.settings.Protocol;
    const int position = form.ComSecurityMode->currentIndex();
    if (position == 0) {
        SetEnabled({form.optAUTHO, form.optAUTHS, form.optAUTHB, form.ComEncryptionMode,
                    form.ComKeyFormat, form.ComDefaultKey},
                   false);
        SetKeyBoxesEnabled(form, 1, 5, false);
        form.optAUTHO->setChecked(true);
        if (family == 3) {
            form.ComEncryptionMode->setCurrentIndex(0);
        }
    } else if (position == 1) {
        SetEnabled({form.optAUTHO, form.optAUTHS, form.ComEncryptionMode, form.ComKeyFormat,
                    form.ComDefaultKey},
                   true);
        form.optAUTHB->setEnabled(family != 5);
        SetKeyBoxesEnabled(form, 1, 4, true);
        form.txtWirelessWepKey(5).setEnabled(false);
        // Family 5's pre-shared modes choose optAUTHB; a change to WEP does not keep it.
        if (form.optAUTHB->isChecked()) {
            form.optAUTHO->setChecked(true);
        }
        if (family == 3) {
            form.ComEncryptionMode->setCurrentIndex(1);
        }
    } else if (position >= 2) {
        SetEnabled({form.optAUTHO, form.optAUTHS, form.optAUTHB, form.ComEncryptionMode,
                    form.ComDefaultKey},
                   false);
        SetKeyBoxesEnabled(form, 1, 4, false);
        form.txtWirelessWepKey(5).setEnabled(true);
        // Family 3 keeps the format list open because its pre-shared key length depends on it, 63
        // in ASCII or 64 in HEX. The other families lock the list at its present entry.
        if (family == 3) {
            form.ComKeyFormat->setEnabled(true);
            form.ComKeyFormat->setCurrentIndex(1);  // ASCII
        } else {
            form.ComKeyFormat->setEnabled(false);
        }
        (family == 5 ? form.optAUTHB : form.optAUTHO)->setChecked(true);
        if (family == 3) {
            form.ComEncryptionMode->setCurrentIndex(3);  // TKIP
        }
    }
    ApplyKeyLengthRule();
}

void WirelessHandling::Choose(QRadioButton& option, void (WirelessHandling::*handler)()) {
    // Checking a button that is already checked gives no signal, so the handler is called
    // directly. In the other case the toggled signal runs it, which needs the connections made by
    // WirelessControls.
    if (option.isChecked()) {
        (this->*handler)();
    } else {
        option.setChecked(true);  // its handling runs on the change
    }
}

void WirelessHandling::KeyChoiceClicked() {
    ApplyKeyLengthRule();
}

// False means that the limits were left as they were: the camera's protocol has no newer form, or
// the list positions give no length, as with family 3's first encryption entry.
bool WirelessHandling::ApplyKeyLengthRule() {
    frmMain& form = context_.form;
    const std::optional<WirelessForm> family = NewerFormOf(context_.settings.Protocol);
    if (!family) {
        return false;
    }
    const std::optional<KeyLengths> lengths = KeysPageLengths(
        *family, form.ComEncryptionMode->currentIndex(), form.ComKeyFormat->currentIndex());
    if (!lengths) {
        return false;
    }
    for (int key = 1; key <= 4; ++key) {
        SetKeyBoxLimit(form.txtWirelessWepKey(key), lengths->wepKeys);
    }
    SetKeyBoxLimit(form.txtWirelessWepKey(5), lengths->preShared);
    return true;
}

WirelessControls::WirelessControls(WizardContext& context) : handling_(context) {
    frmMain& form = context.form;
    // The toggled signal also comes when code changes the box, not just on a click, so setup code
    // that wants no handling has to block signals first.
    connections_.push_back(QObject::connect(
        form.CheckEWK, &QCheckBox::toggled, form.CheckEWK,
        [this] { ui::RunGuarded("CheckEWK", [this] { handling_.ChangeKeyClicked(); }); }));
    for (int i = 0; i <= 1; ++i) {
        OnChosen(&form.optConnectionMode(i), "optConnectionMode",
                 &WirelessHandling::ConnectionModeClicked);
        OnChosen(&form.optWLanEncryption(i), "optWLanEncryption",
                 &WirelessHandling::OlderKeyChoiceClicked);
        OnChosen(&form.optWEPKeyFormat(i), "optWEPKeyFormat",
                 &WirelessHandling::OlderKeyChoiceClicked);
    }
    OnChosen(form.optWLanSetD, "optWLanSetD", &WirelessHandling::WirelessOffClicked);
    OnChosen(form.optWLanSetE, "optWLanSetE", &WirelessHandling::WirelessOnClicked);
    OnChosen(form.optConnectionModeA, "optConnectionModeA", &WirelessHandling::AdhocClicked);
    OnChosen(form.optConnectionModeI, "optConnectionModeI",
             &WirelessHandling::InfrastructureClicked);
    const struct {
        QComboBox* list;
        const char* name;
        void (WirelessHandling::*handler)();
    } lists[] = {
        {form.ComSecurityMode, "ComSecurityMode", &WirelessHandling::SecurityModeClicked},
        {form.ComEncryptionMode, "ComEncryptionMode", &WirelessHandling::KeyChoiceClicked},
        {form.ComKeyFormat, "ComKeyFormat", &WirelessHandling::KeyChoiceClicked},
    };
    for (const auto& list : lists) {
        // The lists array ends with the constructor, so the lambda takes copies of the name and
        // the handler.
        connections_.push_back(
            QObject::connect(list.list, &QComboBox::currentIndexChanged, list.list,
                             [this, name = list.name, handler = list.handler] {
                                 ui::RunGuarded(name, [this, handler] { (handling_.*handler)(); });
                             }));
    }
}

WirelessControls::~WirelessControls() {
    // The lambdas hold this, but their connections are bound to the life of the widgets.
    // Disconnecting here keeps a later signal from reaching a destroyed object.
    for (const QMetaObject::Connection& connection : connections_) {
        QObject::disconnect(connection);
    }
}

void WirelessControls::OnChosen(QRadioButton* option, const char* name,
                                void (WirelessHandling::*handler)()) {
    connections_.push_back(QObject::connect(
        option, &QRadioButton::toggled, option, [this, name, handler](bool chosen) {
            // A new choice in a group toggles two buttons, the one released and the one taken; the
            // handler runs for the one taken.
            if (chosen) {
                ui::RunGuarded(name, [this, handler] { (handling_.*handler)(); });
            }
        }));
}

}  // namespace pv::wizard
