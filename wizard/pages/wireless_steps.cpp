/*
 * Carries out the Next step of the wireless pages: check the input, store it in the camera
 * settings, fill a summary and show the following page. A refused entry shows a message and ends
 * the step on the same page. The older page leads straight to its summary, page 8. The newer page
 * leads to the keys page, page 6, or past it to summary page 9, which the keys page also reaches.
 * List positions without a selection leave the stored setting as it was.
 */
#include "wizard/pages/wireless_steps.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

#include <string>

#include "pv/common/regex_engine.h"
#include "wizard/access/read_camera_config.h"
#include "wizard/pages/frm_main.h"
#include "wizard/pages/summaries.h"
#include "wizard/pages/wireless_key_rules.h"

namespace pv::wizard {

namespace {

constexpr int kNameRefusedMessage = 20;

std::u16string TextOf(const QLineEdit& box) {
    return box.text().toStdU16String();
}

std::string Utf8Of(const QLineEdit& box) {
    return box.text().toStdString();
}

// A list position stored as a code; with no entry selected the code stays
// as it was, since no position was chosen.
void StorePosition(std::int32_t& field, const QComboBox& list, int offset = 0) {
    // The offset turns a position into a value that does not start at 0: in a list that begins
    // with channel 1, position 0 with offset 1 is stored as 1.
    if (list.currentIndex() >= 0) {
        field = list.currentIndex() + offset;
    }
}

}  // namespace

WirelessSteps::WirelessSteps(WizardContext& context, std::function<void(int page)> showPage)
    : c_(context), showPage_(std::move(showPage)) {}

void WirelessSteps::Refuse(int message) {
    c_.runtime.MsgBox(c_.messages.Msg(message), ui::vbCritical);
}

// Moves the focus only to a box that is enabled and not itself hidden; otherwise the focus stays
// where it is.
void WirelessSteps::Focus(QLineEdit& box) {
    if (box.isEnabled() && !box.isHidden()) {
        box.setFocus(Qt::OtherFocusReason);
    }
}

// Works on whichever box has the focus, which need not be the refused one. Callers that want the
// refused box selected must call Focus first.
void WirelessSteps::SelectFocusedText() {
    if (auto* box = qobject_cast<QLineEdit*>(c_.form.focusWidget())) {
        box->selectAll();
    }
}

void WirelessSteps::NextFromOlderWirelessPage() {
    frmMain& f = c_.form;
    CameraSettings& s = c_.settings;
    QLineEdit& name = f.txtWlanESSID(0);
    QLineEdit& newKey = *f.txtNewWlanWEPKey;
    QLineEdit& confirmation = *f.txtWlanWEPKeyConfirm;

    if (!MatchesKeyPattern(TextOf(name), common::kSingleBytePattern)) {
        Refuse(kNameRefusedMessage);
        Focus(name);
        SelectFocusedText();
        return;
    }
    const bool ascii = f.optWEPKeyFormat(0).isChecked();
    const bool bits64 = f.optWLanEncryption(0).isChecked();
    const std::u16string_view pattern = OlderPageKeyPattern(!ascii);
    // Stops at the first box with a character outside the pattern and clears that box alone,
    // leaving the other entry in place.
    for (QLineEdit* box : {&newKey, &confirmation}) {
        if (!MatchesKeyPattern(TextOf(*box), pattern)) {
            Refuse(kKeyRefusedMessage);
            box->clear();
            SelectFocusedText();
            return;
        }
    }
    // Only the new key is measured; the confirmation needs no length check because it must equal
    // the key further down.
    const KeyLengthVerdict length =
        OlderPageKeyLength(CharacterCount(TextOf(newKey)), !ascii, !bits64);
    if (!length.accepted) {
        Refuse(kKeyRefusedMessage);
        newKey.clear();
        Focus(newKey);
        SelectFocusedText();
        return;
    }
    // An empty key brings no code, so the flag word keeps the one it had.
    if (length.lengthCode) {
        s.WepFlags = WithKeyCode(s.WepFlags, KeyCodePlaceOf(1).firstBit, *length.lengthCode);
    }
    if (newKey.text() != confirmation.text()) {
        Refuse(kKeyRefusedMessage);
        confirmation.clear();
        Focus(confirmation);
        SelectFocusedText();
        return;
    }

    s.ConnectionMode = f.optConnectionMode(0).isChecked() ? 0 : 1;
    s.SSID = Utf8Of(name);
    StorePosition(s.Channel, f.CboChannel(0), 1);
    // The stored encryption value depends on the family: one family takes 1 or 2 for 64 or 128
    // bits, the others take the same codes that mark the key's length.
    if (s.Protocol == kFamilyGoform) {
        s.EncryptionMode = bits64 ? 1 : 2;
    } else {
        s.EncryptionMode = bits64 ? k64BitKeyCode : k128BitKeyCode;
    }
    s.KeyFormat = ascii ? 0 : 1;
    // The typed key replaces the stored one only when this box is ticked, though the checks above
    // run either way.
    if (f.CheckEWK->isChecked()) {
        s.WepKey1 = Utf8Of(newKey);
    }
    FillOlderWirelessSummary(f, s);
    showPage_(8);
}

void WirelessSteps::NextFromNewerWirelessPage() {
    frmMain& f = c_.form;
    QLineEdit& name = f.txtWlanESSID(1);
    if (!MatchesKeyPattern(TextOf(name), common::kSingleBytePattern)) {
        Refuse(kNameRefusedMessage);
        Focus(name);
        SelectFocusedText();
        return;
    }
    // Stored as text, unlike the numeric settings around it.
    c_.settings.WirelessEnable = f.optWLanSetE->isChecked() ? "1" : "0";
    StoreNewerPage();
    // With optWLanSetD unchecked, the keys page comes next and its own step stores the keys. With
    // it checked, that page is passed over, so its current contents are stored here before the
    // summary is filled.
    if (!f.optWLanSetD->isChecked()) {
        showPage_(6);
        return;
    }
    StoreKeysPage();
    FillNewerWirelessSummary(f, c_.settings, false);
    showPage_(9);
}

void WirelessSteps::StoreNewerPage() {
    frmMain& f = c_.form;
    CameraSettings& s = c_.settings;
    const bool family3 = s.Protocol == kFamilyUlvond;
    const bool infrastructure = f.optConnectionModeI->isChecked();
    // Infrastructure is 2 for family 3 and 0 for the others, while the other mode is 1 in both, so
    // the value cannot be read without knowing the family.
    if (family3) {
        s.ConnectionMode = infrastructure ? 2 : 1;
    } else {
        s.ConnectionMode = infrastructure ? 0 : 1;
    }
    s.SSID = Utf8Of(f.txtWlanESSID(1));
    // Families 3 and 5 list "Auto" (channel 0) first; families 0 and 1
    // start at channel 1.
    const bool autoFirst = family3 || s.Protocol == kFamilySystemPages;
    StorePosition(s.Channel, f.CboChannel(1), autoFirst ? 0 : 1);
    StorePosition(s.SecurityMode, *f.ComSecurityMode);
    // Family 3 knows two values only: whatever is not optAUTHO becomes 1. The other families store
    // 2 when neither button is checked.
    if (f.optAUTHO->isChecked()) {
        s.Authentication = 0;
    } else if (family3 || f.optAUTHS->isChecked()) {
        s.Authentication = 1;
    } else {
        s.Authentication = 2;
    }
}

// Copies the page without checking it; NextFromKeysPage calls it only after all its boxes have
// passed.
void WirelessSteps::StoreKeysPage() {
    frmMain& f = c_.form;
    CameraSettings& s = c_.settings;
    StorePosition(s.EncryptionMode, *f.ComEncryptionMode);
    StorePosition(s.KeyFormat, *f.ComKeyFormat);
    // Families 3 and 5 keep the default key's own number (1 to 4), as the
    // read leaves it and the page's set-up shows it, so a second pass over
    // the pages selects the same key; families 0 and 1 keep the position (0
    // to 3), as their flag word holds it.
    const bool numbered = s.Protocol == kFamilyUlvond || s.Protocol == kFamilySystemPages;
    // For example, the third entry is stored as 3 in families 3 and 5 and as 2 in families 0 and
    // 1.
    StorePosition(s.DefaultKey, *f.ComDefaultKey, numbered ? 1 : 0);
    s.WepKey1 = Utf8Of(f.txtWirelessWepKey(1));
    s.WepKey2 = Utf8Of(f.txtWirelessWepKey(2));
    s.WepKey3 = Utf8Of(f.txtWirelessWepKey(3));
    s.WepKey4 = Utf8Of(f.txtWirelessWepKey(4));
    s.PreSharedKey = Utf8Of(f.txtWirelessWepKey(kPreSharedKeyBox));
}

void WirelessSteps::NextFromKeysPage() {
    frmMain& f = c_.form;
    CameraSettings& s = c_.settings;
    // The security position comes from the page before, since it decides which boxes the rules
    // look at. A list without a selection passes -1, which the key rules treat as unknown.
    const KeysPageChoices choices{s.Protocol, f.ComEncryptionMode->currentIndex(),
                                  f.ComKeyFormat->currentIndex(),
                                  f.ComSecurityMode->currentIndex()};
    // Boxes are checked in ascending order and the first refusal ends the step, so the operator
    // sees one message at a time.
    for (int box = kFirstKeyBox; box <= kPreSharedKeyBox; ++box) {
        QLineEdit& key = f.txtWirelessWepKey(box);
        const KeyBoxVerdict verdict = CheckKeysPageBox(choices, box, TextOf(key));
        if (!verdict.accepted) {
            Refuse(verdict.message);
            key.clear();
            SelectFocusedText();
            return;
        }
        // Families 0 and 1 keep each key's length code, written at once.
        if (verdict.lengthCode) {
            const KeyCodePlace place = KeyCodePlaceOf(box);
            std::int32_t& word = place.inWepFlags ? s.WepFlags : s.KeyLengths;
            // The reference lets one statement serve both words: box 1 changes the WEP flags,
            // while box 3 changes bits 8 to 11 of KeyLengths.
            word = WithKeyCode(word, place.firstBit, *verdict.lengthCode);
        }
    }
    StoreKeysPage();
    FillNewerWirelessSummary(f, s, true);
    showPage_(9);
}

}  // namespace pv::wizard
