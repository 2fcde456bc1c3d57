// Next on the three wireless pages, driven through the page flow on the
// wizard window's own design: the order of the checks, the message of each
// refusal, the box emptied and where the focus goes, what is stored by the
// family's codes (length codes into their bits only), the summary shown, and
// Back keeping what was stored.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app_environment.h"
#include "wireless_fixture.h"
#include "wizard/pages/wireless_steps.h"
#include "wizard_fixture.h"

namespace pv::wizard::test {
namespace {

// The Next button of page n is CmdNext(n - 1).
constexpr int NextButtonOf(int page) {
    return page - 1;
}

// The view is copied into a std::u16string because that is the type fromStdU16String takes. The
// text stays UTF-16, so characters such as U+0101 reach the boxes unchanged.
QString Q(std::u16string_view text) {
    return QString::fromStdU16String(std::u16string(text));
}

// Base of the tests for the three steps. Its constructor fills the settings with odd values, so a
// field that a step stores can be told from one it leaves alone. The derived classes fill the
// controls of one page, press Next through NextOn and then compare the settings, the boxes and the
// page shown.
class WirelessStepsTest : public WizardFlowFixture {
protected:
    WirelessStepsTest() {
        runtime.SetAppTitle("Calderin");
        for (const int n : {20, 21, 24}) {
            // The text carries the message number, so the prompt of a recorded box tells which
            // message was asked for: number 21 gives "Msg(21)".
            context->messages.Set(n, "Msg(" + std::to_string(n) + ")");
        }
        // The lambdas reach the steps through this, so they belong to the fixture object and must
        // not be called after it is gone. The steps member is already built when this constructor
        // body runs.
        flow->SetNextStep(4, [this] { steps.NextFromOlderWirelessPage(); });
        flow->SetNextStep(5, [this] { steps.NextFromNewerWirelessPage(); });
        flow->SetNextStep(6, [this] { steps.NextFromKeysPage(); });
        // A hidden widget cannot take the keyboard focus, and the refusal tests read back where
        // the focus went, so the window is shown before a page is driven.
        form->show();
        // What the camera's read and the earlier pages left.
        CameraSettings& s = context->settings;
        s.AdminID = "admin";
        // Eight characters long, because the page 8 test expects eight stars for it. A password of
        // another length needs that expectation changed too.
        s.AdminPassword = "secret12";
        s.SSID = "old net";
        s.ConnectionMode = 7;
        // The tables below expect stored channels from 0 to 11, and one test expects 12, so a 13
        // after a step means that the channel was left as it was.
        s.Channel = 13;
        // No case expects a 9 to be stored here or in the next fields: the expected codes are 0 to
        // 3, and 5 or 13 for the older page's encryption.
        s.EncryptionMode = 9;
        s.KeyFormat = 9;
        s.DefaultKey = 9;
        s.SecurityMode = 9;
        s.Authentication = 9;
        // Page 5 stores "1" or "0" here, so the empty text shows that not even the wireless switch
        // was stored.
        s.WirelessEnable = "";
        s.WepKey1 = "old1";
        s.WepKey2 = "old2";
        s.WepKey3 = "old3";
        s.WepKey4 = "old4";
        s.PreSharedKey = "old pass phrase";
        s.WepFlags = kStartWepFlags;
        s.KeyLengths = kStartKeyLengths;
    }

    // Next pressed on page n, with the focus on that page's Next button as
    // the operator's click leaves it.
    void NextOn(int page) {
        // The page comes first and the focus second, since the focus may still be in a box from
        // the case before. With this known start, finding the focus on the Next button afterwards
        // means that the step did not move it.
        flow->ShowWizardPage(page);
        QPushButton& next = form->CmdNext(NextButtonOf(page));
        next.setFocus(Qt::MouseFocusReason);
        // click() runs the joined step before it returns, so the results can be read at once.
        // Unlike a real mouse press it does not move the focus, which is why setFocus is called
        // separately.
        next.click();
    }
    std::string Focused() const {
        // This asks the window for its own focus child, so the answer does not depend on the test
        // window being the active one on the desktop. With no focus child the name is empty.
        const QWidget* focus = form->focusWidget();
        return focus ? focus->objectName().toStdString() : "";
    }
    // The one box shown: its text, critical icon, the app's title.
    void ExpectOneBox(int message) {
        // An ASSERT, because the next lines index the first box. It leaves this helper but not the
        // calling test, which goes on with its own checks.
        ASSERT_EQ(runtime.Boxes().size(), 1u);
        EXPECT_EQ(runtime.Boxes()[0].prompt, "Msg(" + std::to_string(message) + ")");
        EXPECT_EQ(runtime.Boxes()[0].style, ui::vbCritical);
        EXPECT_EQ(runtime.Boxes()[0].title, "Calderin");
    }
    // The fields a refused step must leave as they were.
    void ExpectNothingStored() {
        // WepFlags and KeyLengths are compared by the callers instead: the length codes are
        // written while the boxes are being checked, so a refused step may already have changed
        // them.
        const CameraSettings& s = context->settings;
        EXPECT_EQ(s.SSID, "old net");
        EXPECT_EQ(s.ConnectionMode, 7);
        EXPECT_EQ(s.Channel, 13);
        EXPECT_EQ(s.EncryptionMode, 9);
        EXPECT_EQ(s.KeyFormat, 9);
        EXPECT_EQ(s.DefaultKey, 9);
        EXPECT_EQ(s.SecurityMode, 9);
        EXPECT_EQ(s.Authentication, 9);
        EXPECT_EQ(s.WirelessEnable, "");
        EXPECT_EQ(s.WepKey1, "old1");
        EXPECT_EQ(s.WepKey4, "old4");
        EXPECT_EQ(s.PreSharedKey, "old pass phrase");
    }
    // Clears a list and gives it n entries.
    static void Entries(QComboBox& list, int n) {
        // The tests fill the same list once per case, and without the clearing the entries would
        // pile up and the positions would no longer mean the same. Clearing also drops the
        // selection, so callers choose a position afterwards.
        list.clear();
        for (int i = 0; i < n; ++i) {
            list.addItem(QString::number(i));
        }
    }

    // Low nibble 0xA is no length code, so any code written shows.
    static constexpr std::int32_t kStartWepFlags = 0x8D0A;
    // Eight different hex digits, so a changed digit shows where a code went. Key 2's code
    // replaces the 8 (bits 0 to 3), key 3's the 6 (bits 8 to 11) and key 4's the 4 (bits 16 to
    // 19), while 1, 2, 3, 5 and 7 must survive.
    static constexpr std::int32_t kStartKeyLengths = 0x12345678;

    // The context comes from the base class and exists by now. The page callback looks up flow
    // when it is called, so the steps lead to pages through the same flow that started them.
    WirelessSteps steps{*context, [this](int page) { flow->ShowWizardPage(page); }};
};

// --- page 4, the older wireless page

struct OlderPageInput {
    // The cases may list just the leading fields, and the rest take these defaults. {4, u"Lab",
    // false} is family 4 with the key left unchanged, both key texts empty, ASCII and 64 bits.
    std::int32_t family = 0;
    std::u16string ssid = u"Lab net";
    bool changeKey = true;
    std::u16string newKey;
    std::u16string confirmation;
    bool ascii = true;
    bool bits64 = true;
};

class OlderWirelessStepTest : public WirelessStepsTest {
protected:
    void Fill(const OlderPageInput& in) {
        // The family goes straight into the settings and the controls are set by hand, without a
        // set-up run, so a case can combine values freely.
        context->settings.Protocol = in.family;
        form->txtWlanESSID(0).setText(Q(in.ssid));
        form->CheckEWK->setChecked(in.changeKey);
        // The two key boxes follow the tick box by hand here. They have to be enabled for a
        // refusal to move the focus into them, since a disabled box cannot take it.
        for (QLineEdit* box : {form->txtNewWlanWEPKey, form->txtWlanWEPKeyConfirm}) {
            box->setEnabled(in.changeKey);
        }
        form->txtNewWlanWEPKey->setText(Q(in.newKey));
        form->txtWlanWEPKeyConfirm->setText(Q(in.confirmation));
        form->optWEPKeyFormat(in.ascii ? 0 : 1).setChecked(true);
        form->optWLanEncryption(in.bits64 ? 0 : 1).setChecked(true);
    }
};

// The cases pin the order: network name, pattern of the new key, pattern of the confirmation,
// length, comparison. Most inputs break a later rule too: in the first the key of 11 characters
// and the differing confirmation are also wrong, yet message 20 comes. With a G in both key boxes
// just the new key is emptied, so that one is looked at first.
TEST_F(OlderWirelessStepTest, RefusalsInTheirOrder) {
    struct Case {
        const char* what;
        OlderPageInput in;
        int message;
        bool newKeyEmptied;
        bool confirmationEmptied;
        const char* focus;
        // The flags after the refusal. They differ from the start value just in the last case,
        // where the key has passed its length check before the comparison fails.
        std::int32_t wepFlags;
    };
    // A refusal by a key pattern leaves the focus on this button, while one by length or by
    // comparison moves it into the emptied box.
    const char* next = "CmdNext(3)";
    const std::vector<Case> cases = {
        {"network name above code 255",
         {0, u"Caf\u0101", true, u"01234567890", u"x"},
         20,
         false,
         false,
         "txtWlanESSID(0)",
         kStartWepFlags},
        {"hex digits with ASCII: the pattern passes, the length does not",
         {0, u"Lab", true, u"0123456789", u"0123456789", true, true},
         21,
         true,
         false,
         "txtNewWlanWEPKey",
         kStartWepFlags},
        {"ten hex digits with HEX and 128 bits",
         {0, u"Lab", true, u"0123456789", u"0123456789", false, false},
         21,
         true,
         false,
         "txtNewWlanWEPKey",
         kStartWepFlags},
        {"a letter G with HEX: the focus stays",
         {0, u"Lab", true, u"012345678G", u"012345678G", false, true},
         21,
         true,
         false,
         next,
         kStartWepFlags},
        {"the confirmation fails its pattern before the length is looked at",
         {0, u"Lab", true, u"abcd", u"abcd\u0100", true, true},
         21,
         false,
         true,
         next,
         kStartWepFlags},
        {"four characters",
         {0, u"Lab", true, u"abcd", u"abcd", true, true},
         21,
         true,
         false,
         "txtNewWlanWEPKey",
         kStartWepFlags},
        {"key and confirmation differ in case: the length code is already written",
         {0, u"Lab", true, u"abcde", u"ABCDE", true, true},
         21,
         false,
         true,
         "txtWlanWEPKeyConfirm",
         0x8D05},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Records of the case before would make ExpectOneBox count more than one box.
        runtime.ClearRecords();
        // The flags are set back for each case because a refused step can leave a length code in
        // them. The other settings need no reset, as the refusals do not touch them.
        context->settings.WepFlags = kStartWepFlags;
        Fill(c.in);
        NextOn(4);
        ExpectOneBox(c.message);
        EXPECT_EQ(form->ShownPage(), 4);
        EXPECT_EQ(context->window.m_iWizardPage, 4);
        EXPECT_EQ(form->txtNewWlanWEPKey->text().isEmpty(), c.newKeyEmptied || c.in.newKey.empty());
        EXPECT_EQ(form->txtWlanWEPKeyConfirm->text().isEmpty(), c.confirmationEmptied);
        EXPECT_EQ(Focused(), c.focus);
        // The cast gives null when the focus is on the Next button, and then there is no selection
        // to compare. The network name is the one box that keeps its text, so there the check
        // shows a real selection; an emptied box compares empty with empty.
        if (auto* box = qobject_cast<QLineEdit*>(form->focusWidget())) {
            // Home, Shift+End: the whole text selected.
            EXPECT_EQ(box->selectedText(), box->text());
        }
        // In the last case "abcde" with ASCII and 64 bits has code 5, so the low four bits of
        // 0x8D0A become 0x8D05 although the confirmation is then refused.
        EXPECT_EQ(context->settings.WepFlags, c.wepFlags);
        ExpectNothingStored();
    }
}

// The same options are stored under different codes. Families 0 and 1 store 5 or 13 for 64 or 128
// bits, family 4 stores 1 or 2, and the tested families store 0 for ASCII and 1 for HEX. The
// length code in WepFlags is 5 or 0xD in the family 4 cases as well.
TEST_F(OlderWirelessStepTest, StoresByTheFamilyAndShowsPage8) {
    struct Case {
        const char* what;
        OlderPageInput in;
        bool adhoc;
        // A position counted from 0. The list begins with channel 1, so position 5 is stored as
        // channel 6.
        int channelPosition;
        // Expected as UTF-8, the form in which the settings keep texts: the thirteen-character key
        // ends in the two bytes C3 A9.
        std::string wepKey1;
        std::int32_t wepFlags;
        std::int32_t encryptionMode;
        std::int32_t keyFormat;
    };
    // Ten digits, six small letters, six capitals and four digits make 26, the HEX length for 128
    // bits. Both letter cases must pass the pattern and be stored as typed.
    const std::u16string hex26 = u"0123456789abcdefABCDEF0123";
    const std::vector<Case> cases = {
        {"family 0, five letters, ASCII, 64 bits",
         {0, u"Lab net", true, u"abcde", u"abcde", true, true},
         false,
         5,
         "abcde",
         0x8D05,
         5,
         0},
        {"family 4 keeps its own size code",
         {4, u"Lab net", true, u"abcde", u"abcde", true, true},
         false,
         5,
         "abcde",
         0x8D05,
         1,
         0},
        {"family 1, 26 hex digits, 128 bits",
         {1, u"Lab net", true, hex26, hex26, false, false},
         true,
         0,
         "0123456789abcdefABCDEF0123",
         0x8D0D,
         13,
         1},
        {"family 4, 128 bits",
         {4, u"Lab net", true, hex26, hex26, false, false},
         true,
         0,
         "0123456789abcdefABCDEF0123",
         0x8D0D,
         2,
         1},
        {"family 0, ten hex digits, 64 bits",
         {0, u"Lab net", true, u"0123456789", u"0123456789", false, true},
         false,
         0,
         "0123456789",
         0x8D05,
         5,
         1},
        {"thirteen characters (one above code 127), 128 bits",
         {0, u"Lab net", true, u"abcdefghijkl\u00e9", u"abcdefghijkl\u00e9", true, false},
         false,
         0,
         "abcdefghijkl\xC3\xA9",
         0x8D0D,
         13,
         0},
        {"key not changed: key 1 and its bits stay, the options are still taken",
         {0, u"Lab net", false, u"", u"", false, false},
         false,
         0,
         "old1",
         kStartWepFlags,
         13,
         1},
        {"key changed to nothing: key 1 empty, its bits stay",
         {0, u"Lab net", true, u"", u"", true, true},
         false,
         0,
         "",
         kStartWepFlags,
         5,
         0},
        {"an empty network name passes",
         {0, u"", true, u"abcde", u"abcde", true, true},
         false,
         0,
         "abcde",
         0x8D05,
         5,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        runtime.ClearRecords();
        // An accepted case overwrites key 1. The case that leaves the key unchanged can prove this
        // only if it finds "old1" again.
        context->settings.WepKey1 = "old1";
        context->settings.WepFlags = kStartWepFlags;
        Fill(c.in);
        form->optConnectionMode(c.adhoc ? 1 : 0).setChecked(true);
        form->CboChannel(0).setCurrentIndex(c.channelPosition);
        NextOn(4);
        EXPECT_TRUE(runtime.Boxes().empty());
        const CameraSettings& s = context->settings;
        EXPECT_EQ(s.ConnectionMode, c.adhoc ? 1 : 0);
        EXPECT_EQ(s.SSID, QString::fromStdU16String(c.in.ssid).toStdString());
        // The list has no automatic entry here, so the stored channel is the position plus one.
        EXPECT_EQ(s.Channel, c.channelPosition + 1);
        EXPECT_EQ(s.WepKey1, c.wepKey1);
        EXPECT_EQ(s.WepFlags, c.wepFlags);
        EXPECT_EQ(s.EncryptionMode, c.encryptionMode);
        EXPECT_EQ(s.KeyFormat, c.keyFormat);
        EXPECT_EQ(form->ShownPage(), 8);
        EXPECT_EQ(context->window.m_iWizardPage, 8);
        // The stars count characters of the text and not its UTF-8 bytes: the key ending in U+00E9
        // has 14 bytes but gives 13 stars. With the key unchanged the four stars stand for "old1".
        EXPECT_EQ(form->LblWebKey(0).text(),
                  QString(QString::fromStdString(c.wepKey1).size(), u'*'));
        EXPECT_EQ(form->LblPassword(1).text(), "********");
    }
}

TEST_F(OlderWirelessStepTest, Family4ChannelTwelve) {
    context->settings.Protocol = 4;
    // The added entry has to land at position 11 for the selection below to work. The step then
    // stores 11 + 1 = 12, the number that page 8 shows.
    form->CboChannel(0).addItem("12");
    Fill({4, u"Lab", false});
    form->CboChannel(0).setCurrentIndex(11);
    NextOn(4);
    EXPECT_EQ(context->settings.Channel, 12);
    EXPECT_EQ(form->LblChannel(0).text(), "12");
}

TEST_F(OlderWirelessStepTest, NoChannelChosenKeepsTheStoredChannel) {
    Fill({0, u"Lab", false});
    // Without a selection the position is -1, and the usual position plus one would store 0. The
    // step must leave the 13 instead and still go on to page 8.
    form->CboChannel(0).setCurrentIndex(-1);
    NextOn(4);
    EXPECT_EQ(form->ShownPage(), 8);
    EXPECT_EQ(context->settings.Channel, 13);
}

// --- page 5, the newer wireless page

enum class Auth { Open, Shared, Third };

// The choices of page 5 as a case gives them. Fields left out take these defaults, so a case
// without a network name uses "Lab net".
struct NewerPageInput {
    std::int32_t family = 3;
    bool wirelessOn = true;
    bool infrastructure = true;
    // What a position means depends on the family: for 3 and 5 position 0 is the automatic entry
    // and position 6 is channel 6, while for 0 and 1 position 0 is already channel 1.
    int channelPosition = 0;
    int security = 1;
    Auth auth = Auth::Open;
    std::u16string ssid = u"Lab net";
};

// Drives page 5. No set-up has filled the lists for a family, so the constructor makes the
// security list long enough for each position the cases select.
class NewerWirelessStepTest : public WirelessStepsTest {
protected:
    NewerWirelessStepTest() {
        // The family-5 form's four security entries serve every case.
        Entries(*form->ComSecurityMode, 4);
    }
    void Fill(const NewerPageInput& in) {
        context->settings.Protocol = in.family;
        (in.wirelessOn ? form->optWLanSetE : form->optWLanSetD)->setChecked(true);
        (in.infrastructure ? form->optConnectionModeI : form->optConnectionModeA)->setChecked(true);
        form->CboChannel(1).setCurrentIndex(in.channelPosition);
        form->ComSecurityMode->setCurrentIndex(in.security);
        // One button stands for each of the three authentication values, and Third takes the last
        // branch. It is checked for family 3 as well, to show what is stored for a choice that
        // family does not know.
        QRadioButton* auth = in.auth == Auth::Open     ? form->optAUTHO
                             : in.auth == Auth::Shared ? form->optAUTHS
                                                       : form->optAUTHB;
        auth->setChecked(true);
        form->txtWlanESSID(1).setText(Q(in.ssid));
    }
};

// Infrastructure is stored as 2 for family 3 and as 0 for families 0, 1 and 5; Adhoc is 1 in the
// cases here. The third authentication choice becomes 2 for families 0 and 5 but 1 for family 3.
// Family 0 adds one to the channel position, families 3 and 5 store it as it is.
TEST_F(NewerWirelessStepTest, StoresByTheFamilysCodesAndGoesToTheKeysPage) {
    struct Case {
        const char* what;
        NewerPageInput in;
        std::int32_t connectionMode;
        std::int32_t channel;
        std::int32_t authentication;
    };
    const std::vector<Case> cases = {
        {"family 3, Infrastructure, Auto", {3, true, true, 0, 2, Auth::Open}, 2, 0, 0},
        {"family 3, Adhoc, channel 6", {3, true, false, 6, 1, Auth::Shared}, 1, 6, 1},
        {"family 3 knows no third choice", {3, true, true, 1, 0, Auth::Third}, 2, 1, 1},
        {"family 5, Infrastructure, Auto, third choice",
         {5, true, true, 0, 3, Auth::Third},
         0,
         0,
         2},
        {"family 5, Adhoc, channel 11", {5, true, false, 11, 1, Auth::Shared}, 1, 11, 1},
        {"family 0, entry 6 at position 5", {0, true, true, 5, 2, Auth::Third}, 0, 6, 2},
        {"family 1, Adhoc, Shared", {1, true, false, 0, 1, Auth::Shared}, 1, 1, 1},
        {"an empty network name passes", {0, true, true, 0, 0, Auth::Open, u""}, 0, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fill(c.in);
        NextOn(5);
        EXPECT_TRUE(runtime.Boxes().empty());
        const CameraSettings& s = context->settings;
        EXPECT_EQ(s.WirelessEnable, "1");
        EXPECT_EQ(s.ConnectionMode, c.connectionMode);
        EXPECT_EQ(s.SSID, QString::fromStdU16String(c.in.ssid).toStdString());
        EXPECT_EQ(s.Channel, c.channel);
        // The security mode is stored as the list position for each tested family, with no code
        // table in between.
        EXPECT_EQ(s.SecurityMode, c.in.security);
        EXPECT_EQ(s.Authentication, c.authentication);
        EXPECT_EQ(form->ShownPage(), 6);
        EXPECT_EQ(context->window.m_iWizardPage, 6);
        // The keys are the keys step's: nothing of page 6 stored yet.
        EXPECT_EQ(s.WepKey1, "old1");
        EXPECT_EQ(s.EncryptionMode, 9);
    }
}

// With wireless off the step does the storing of the keys page itself and goes straight to page 9.
// The boxes hold texts that the key rules refuse, so a check run on this way would show a message
// and stop.
TEST_F(NewerWirelessStepTest, WirelessOffSkipsTheKeysPageAndStoresItsBoxesUnchecked) {
    Fill({5, false, true, 0, 1, Auth::Open});
    form->ComEncryptionMode->setCurrentIndex(1);
    form->ComKeyFormat->setCurrentIndex(0);
    // Position 2 is the third key, and family 5 stores the key's own number, here 2 + 1 = 3.
    form->ComDefaultKey->setCurrentIndex(2);
    // Keys the keys step would refuse.
    const std::vector<std::string> keys = {"x", "", "not a key", "\xC3\xA9t\xC3\xA9", "short"};
    for (int box = 1; box <= 5; ++box) {
        // Boxes count from 1 and the vector from 0. The fourth text has three characters in five
        // bytes, so it also shows that the conversion from UTF-8 and back keeps it whole.
        form->txtWirelessWepKey(box).setText(
            QString::fromStdString(keys[static_cast<std::size_t>(box - 1)]));
    }
    NextOn(5);
    EXPECT_TRUE(runtime.Boxes().empty());
    const CameraSettings& s = context->settings;
    EXPECT_EQ(s.WirelessEnable, "0");
    EXPECT_EQ(s.EncryptionMode, 1);
    EXPECT_EQ(s.KeyFormat, 0);
    EXPECT_EQ(s.DefaultKey, 3) << "family 5 keeps the key's own number";
    EXPECT_EQ(s.WepKey1, "x");
    EXPECT_EQ(s.WepKey2, "");
    EXPECT_EQ(s.WepKey3, "not a key");
    EXPECT_EQ(s.WepKey4, "\xC3\xA9t\xC3\xA9");
    EXPECT_EQ(s.PreSharedKey, "short");
    // No length code is written on this way, so both start values must still be there.
    EXPECT_EQ(s.WepFlags, kStartWepFlags);
    EXPECT_EQ(s.KeyLengths, kStartKeyLengths);
    EXPECT_EQ(form->ShownPage(), 9);
    EXPECT_EQ(form->LblWLanSet->text(), "Disable");
    // Channel 0 is the automatic choice for family 5, and page 9 shows a word for it in place of
    // the number.
    EXPECT_EQ(form->LblChannel(1).text(), "AUTO");
    const std::vector<QString> stars = {"*", "", "*********", "***", "*****"};
    for (int key = 1; key <= 5; ++key) {
        EXPECT_EQ(form->LblWebKey(key).text(), stars[static_cast<std::size_t>(key - 1)]) << key;
    }
}

TEST_F(NewerWirelessStepTest, ANetworkNameAboveCode255IsRefused) {
    Fill({3, true, true, 0, 1, Auth::Open, u"Lab \u4e2d"});
    NextOn(5);
    ExpectOneBox(20);
    EXPECT_EQ(form->ShownPage(), 5);
    EXPECT_EQ(Focused(), "txtWlanESSID(1)");
    // The refused name stays in its box, selected whole, so that typing replaces it.
    EXPECT_EQ(form->txtWlanESSID(1).selectedText(), form->txtWlanESSID(1).text());
    ExpectNothingStored();

    // With wireless off the name box is disabled: the focus stays put.
    runtime.ClearRecords();
    Fill({3, false, true, 0, 1, Auth::Open, u"Lab \u4e2d"});
    // Disabled by hand, as no page handling is joined in this fixture. The name is checked even
    // though wireless is off, and a refusal stores nothing, not even the switch.
    form->txtWlanESSID(1).setEnabled(false);
    NextOn(5);
    ExpectOneBox(20);
    EXPECT_EQ(Focused(), "CmdNext(4)");
    EXPECT_EQ(form->ShownPage(), 5);
    ExpectNothingStored();
}

// A list without a selection gives position -1, which is no code. The step must skip such a list
// and keep the stored value, and a missing choice must not stop it from reaching page 9.
TEST_F(NewerWirelessStepTest, ListsWithoutASelectionKeepTheStoredCodes) {
    Fill({5, false, true, 0, 1, Auth::Open});
    for (QComboBox* list : {&form->CboChannel(1), form->ComSecurityMode, form->ComEncryptionMode,
                            form->ComKeyFormat, form->ComDefaultKey}) {
        list->setCurrentIndex(-1);
    }
    NextOn(5);
    const CameraSettings& s = context->settings;
    EXPECT_EQ(s.Channel, 13);
    EXPECT_EQ(s.SecurityMode, 9);
    EXPECT_EQ(s.EncryptionMode, 9);
    EXPECT_EQ(s.KeyFormat, 9);
    EXPECT_EQ(s.DefaultKey, 9);
    EXPECT_EQ(form->ShownPage(), 9);
    // The kept 13 is shown as a plain number, which tells it from the automatic channel 0.
    EXPECT_EQ(form->LblChannel(1).text(), "13");
}

// --- page 6, the keys page

class KeysStepTest : public WirelessStepsTest {
protected:
    // The lists as positions; the keys in boxes 1 to 5.
    void Fill(std::int32_t family, int encryption, int format, int security,
              const std::vector<std::u16string>& keys) {
        context->settings.Protocol = family;
        // The list must have its four entries before a position is selected. Filling it after the
        // selection would lose the choice, and a shorter list could not take security 3.
        Entries(*form->ComSecurityMode, 4);
        form->ComSecurityMode->setCurrentIndex(security);
        form->ComEncryptionMode->setCurrentIndex(encryption);
        form->ComKeyFormat->setCurrentIndex(format);
        // Position 1 is the second key. Families 3 and 5 store it as 2 and families 0 and 1 as 1,
        // so the test can tell the two ways of counting apart.
        form->ComDefaultKey->setCurrentIndex(1);
        for (int box = 1; box <= 5; ++box) {
            // at() throws when a case lists fewer than five keys, so a short table row fails
            // loudly instead of reading past the end.
            form->txtWirelessWepKey(box).setText(Q(keys.at(static_cast<std::size_t>(box - 1))));
        }
    }
    // Same order as the boxes, with the pre-shared key of box 5 last, so the result compares
    // directly with the keys of a case.
    std::vector<std::string> StoredKeys() const {
        const CameraSettings& s = context->settings;
        return {s.WepKey1, s.WepKey2, s.WepKey3, s.WepKey4, s.PreSharedKey};
    }
};

// Each case fills the boxes that its family and mode look at with texts the rules accept. Two
// family 5 cases also put a text that would be refused into a box not in use, and it is stored as
// typed.
TEST_F(KeysStepTest, AcceptedKeysAreStoredAndPage9SaysEnable) {
    struct Case {
        const char* what;
        std::int32_t family;
        int encryption;
        int format;
        int security;
        std::vector<std::u16string> keys;
        std::int32_t wepFlags;
        // For family 0 the keys 2 to 4 are empty, "fghij" and empty, with codes 0, 5 and 0, which
        // turns 0x12345678 into 0x12305570. For family 1 the codes are 0xD, 0 and 0xD, which gives
        // 0x123D507D. The cases of families 3 and 5 leave the value alone.
        std::int32_t keyLengths;
    };
    const std::u16string pass20 = u"a pass phrase of 20.";
    const std::vector<Case> cases = {
        {"family 3, TKIP and ASCII: a 20-character pass phrase",
         3,
         3,
         1,
         2,
         {u"", u"", u"", u"", pass20},
         kStartWepFlags,
         kStartKeyLengths},
        {"family 3, TKIP and HEX: 64 digits",
         3,
         3,
         0,
         2,
         {u"", u"", u"", u"", std::u16string(64, u'b')},
         kStartWepFlags,
         kStartKeyLengths},
        {"family 3, None and ASCII: 13 characters",
         3,
         0,
         1,
         0,
         {u"abcdefghijklm", u"", u"", u"", u""},
         kStartWepFlags,
         kStartKeyLengths},
        {"family 5, WEP: the WEP keys by their shape, the pass phrase box not looked at",
         5,
         0,
         0,
         1,
         {u"abcde", u"", u"vwxyz", u"", u"short"},
         kStartWepFlags,
         kStartKeyLengths},
        {"family 5, 128 bit HEX in WEP mode",
         5,
         1,
         1,
         1,
         {u"0123456789abcdef0123456789", u"", u"", u"", u""},
         kStartWepFlags,
         kStartKeyLengths},
        {"family 5, WPA: a pass phrase, the WEP boxes not looked at",
         5,
         0,
         0,
         3,
         {u"x", u"", u"", u"", pass20},
         kStartWepFlags,
         kStartKeyLengths},
        {"family 0: each key's length code into its four bits",
         0,
         0,
         1,
         1,
         {u"abcde", u"", u"fghij", u"", u"a pass phrase"},
         0x8D05,
         0x12305570},
        {"family 1, 128 bit HEX, 64 hex digits as pre-shared key",
         1,
         1,
         0,
         2,
         {u"", std::u16string(26, u'C'), u"", std::u16string(26, u'1'), std::u16string(64, u'e')},
         0x8D00,
         0x123D507D},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The codes change four bits in place, so without a fresh start a family 0 or 1 case would
        // build on what an earlier case left.
        context->settings.WepFlags = kStartWepFlags;
        context->settings.KeyLengths = kStartKeyLengths;
        Fill(c.family, c.encryption, c.format, c.security, c.keys);
        NextOn(6);
        EXPECT_TRUE(runtime.Boxes().empty());
        const CameraSettings& s = context->settings;
        std::vector<std::string> expected;
        for (const std::u16string& key : c.keys) {
            expected.push_back(Q(key).toStdString());
        }
        EXPECT_EQ(StoredKeys(), expected);
        EXPECT_EQ(s.EncryptionMode, c.encryption);
        EXPECT_EQ(s.KeyFormat, c.format);
        // Families 3 and 5 keep the key's own number, families 0 and 1 the
        // position.
        const bool numbered = c.family == 3 || c.family == 5;
        EXPECT_EQ(s.DefaultKey, numbered ? 2 : 1);
        EXPECT_EQ(s.WepFlags, c.wepFlags);
        EXPECT_EQ(s.KeyLengths, c.keyLengths);
        EXPECT_EQ(form->ShownPage(), 9);
        EXPECT_EQ(form->LblWLanSet->text(), "Enable");
        for (int key = 1; key <= 5; ++key) {
            // Page 9 hides each key behind as many stars as it has characters, and an empty key
            // gives an empty label.
            EXPECT_EQ(form->LblWebKey(key).text(),
                      QString(Q(c.keys[static_cast<std::size_t>(key - 1)]).size(), u'*'));
        }
    }
}

// The boxes are checked from 1 to 5 and the first refusal ends the step. It empties that box
// alone, leaves the other texts in place and keeps the focus on the Next button, unlike the length
// refusals of the older page.
TEST_F(KeysStepTest, ARefusedBoxIsEmptiedAndNothingIsStored) {
    struct Case {
        const char* what;
        std::int32_t family;
        int encryption;
        int format;
        int security;
        std::vector<std::u16string> keys;
        // Box 5 is refused with 24 for families 0 and 1, where it has a rule and a message of its
        // own, and with 21 for families 3 and 5.
        int message;
        int emptied;  // the refused box
        std::int32_t wepFlags;
        // Shows how far the check came. When family 0 refuses key 3, key 2's code is in (8 becomes
        // 5) and key 3's 6 is untouched: 0x12345675. When box 5 is refused, the three empty keys
        // have already written 0: 0x12305070.
        std::int32_t keyLengths;
    };
    const std::vector<Case> cases = {
        {"family 3, TKIP and ASCII: seven characters",
         3,
         3,
         1,
         2,
         {u"", u"", u"", u"", u"seven77"},
         21,
         5,
         kStartWepFlags,
         kStartKeyLengths},
        {"family 3, TKIP and HEX: 20 digits",
         3,
         3,
         0,
         2,
         {u"", u"", std::u16string(20, u'1'), u"", u""},
         21,
         3,
         kStartWepFlags,
         kStartKeyLengths},
        {"family 5, WEP: six characters",
         5,
         0,
         0,
         1,
         {u"", u"abcdef", u"", u"", u""},
         21,
         2,
         kStartWepFlags,
         kStartKeyLengths},
        {"family 5, WEP and HEX: not hex",
         5,
         0,
         1,
         1,
         {u"abcdefghij", u"", u"", u"", u""},
         21,
         1,
         kStartWepFlags,
         kStartKeyLengths},
        {"family 5, WPA: seven characters",
         5,
         0,
         0,
         2,
         {u"", u"", u"", u"", u"seven77"},
         21,
         5,
         kStartWepFlags,
         kStartKeyLengths},
        {"family 0: key 3 refused after keys 1 and 2 passed, their codes written",
         0,
         0,
         1,
         1,
         {u"abcde", u"vwxyz", u"abc", u"", u"a pass phrase"},
         21,
         3,
         0x8D05,
         0x12345675},
        {"family 1: an empty pre-shared key, also in WEP mode",
         1,
         0,
         1,
         1,
         {u"", u"", u"", u"", u""},
         24,
         5,
         0x8D00,
         0x12305070},
        {"family 0: 64 characters, one not hex",
         0,
         0,
         1,
         2,
         {u"", u"", u"", u"", std::u16string(63, u'a') + u"x"},
         24,
         5,
         0x8D00,
         0x12305070},
        {"family 1: 65 characters",
         1,
         0,
         1,
         2,
         {u"", u"", u"", u"", std::u16string(65, u'a')},
         24,
         5,
         0x8D00,
         0x12305070},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        runtime.ClearRecords();
        // A refusal leaves the codes of the boxes that passed before it, so both values start
        // afresh for each case.
        context->settings.WepFlags = kStartWepFlags;
        context->settings.KeyLengths = kStartKeyLengths;
        Fill(c.family, c.encryption, c.format, c.security, c.keys);
        NextOn(6);
        ExpectOneBox(c.message);
        EXPECT_EQ(form->ShownPage(), 6);
        EXPECT_EQ(context->window.m_iWizardPage, 6);
        EXPECT_EQ(Focused(), "CmdNext(5)");
        for (int box = 1; box <= 5; ++box) {
            const std::u16string& typed = c.keys[static_cast<std::size_t>(box - 1)];
            // The texts in the other boxes must still be there, so that the operator retypes just
            // the refused key.
            EXPECT_EQ(form->txtWirelessWepKey(box).text(), box == c.emptied ? "" : Q(typed)) << box;
        }
        EXPECT_EQ(context->settings.WepFlags, c.wepFlags);
        EXPECT_EQ(context->settings.KeyLengths, c.keyLengths);
        ExpectNothingStored();
        // In the family 0 case key 2 passed and its code was written, yet the key itself is not
        // stored: the keys go into the settings after the whole page has passed.
        EXPECT_EQ(context->settings.WepKey2, "old2");
    }
}

TEST_F(KeysStepTest, AVeryLongKeyIsRefusedNotARunTimeError) {
    // Family 3 with None and ASCII has no rule for 5000 characters. The text passes the
    // single-byte pattern, which must cope with the whole of it, and is then refused for its
    // length with the ordinary message.
    Fill(3, 0, 1, 1, {std::u16string(5000, u'a'), u"", u"", u"", u""});
    NextOn(6);
    ExpectOneBox(21);
    EXPECT_TRUE(form->txtWirelessWepKey(1).text().isEmpty());
}

// --- Back keeps what was stored; the next Next stores again

TEST_F(KeysStepTest, BackKeepsWhatWasStored) {
    context->settings.Protocol = 5;
    form->txtWlanESSID(1).setText("first");
    form->optWLanSetE->setChecked(true);
    form->ComSecurityMode->setCurrentIndex(1);
    Fill(5, 0, 0, 1, {u"abcde", u"", u"", u"", u""});
    NextOn(5);
    // An ASSERT, because the next click is on a button of page 6 and means nothing if page 5
    // refused.
    ASSERT_EQ(form->ShownPage(), 6);
    // The flow has already shown page 6, so the button is clicked directly; NextOn would show the
    // page again and hide a wrong turn of the flow.
    form->CmdNext(NextButtonOf(6)).click();
    ASSERT_EQ(form->ShownPage(), 9);
    EXPECT_EQ(context->settings.WepKey1, "abcde");

    // Back from page 9 to the keys page (wireless on), then to page 5: the
    // boxes and the working copy keep their values.
    form->CmdBack(8).click();
    EXPECT_EQ(form->ShownPage(), 6);
    // Typed but not confirmed by Next. The next checks show that Back neither stores this text nor
    // puts the stored "abcde" back into the box.
    form->txtWirelessWepKey(1).setText("vwxyz");
    form->CmdBack(5).click();
    EXPECT_EQ(form->ShownPage(), 5);
    EXPECT_EQ(context->settings.SSID, "first");
    EXPECT_EQ(context->settings.WepKey1, "abcde");
    EXPECT_EQ(form->txtWirelessWepKey(1).text(), "vwxyz");

    // Switched off now: Next stores page 5 and the keys again, page 9 says so,
    // and Back from page 9 leads to page 5.
    form->txtWlanESSID(1).setText("second");
    form->optWLanSetD->setChecked(true);
    form->CmdNext(NextButtonOf(5)).click();
    EXPECT_EQ(form->ShownPage(), 9);
    EXPECT_EQ(context->settings.SSID, "second");
    EXPECT_EQ(context->settings.WirelessEnable, "0");
    // The key typed before going back is stored now, through page 5's own storing of the boxes,
    // although the keys page was not visited again.
    EXPECT_EQ(context->settings.WepKey1, "vwxyz");
    EXPECT_EQ(form->LblWLanSet->text(), "Disable");
    form->CmdBack(8).click();
    EXPECT_EQ(form->ShownPage(), 5);
    EXPECT_EQ(context->settings.SSID, "second");
}

TEST_F(OlderWirelessStepTest, BackFromPage8KeepsWhatWasStored) {
    Fill({0, u"first", true, u"abcde", u"abcde", true, true});
    NextOn(4);
    ASSERT_EQ(form->ShownPage(), 8);
    form->CmdBack(7).click();
    EXPECT_EQ(form->ShownPage(), 4);
    EXPECT_EQ(form->txtWlanESSID(0).text(), "first");
    // The box now differs from the settings, which keep "first" until Next is pressed once more.
    form->txtWlanESSID(0).setText("second");
    EXPECT_EQ(context->settings.SSID, "first");
    EXPECT_EQ(context->settings.WepKey1, "abcde");
    form->CmdNext(NextButtonOf(4)).click();
    EXPECT_EQ(form->ShownPage(), 8);
    EXPECT_EQ(context->settings.SSID, "second");
    EXPECT_EQ(form->LblESSID(0).text(), "second");
}

// --- with the pages' own handling and the newer page's set-up joined

class WirelessStepsOnSetUpPagesTest : public WirelessFixture {
protected:
    // Pages 5 and 6 get their steps here, and the settings get no start values: each test writes
    // what the camera is taken to have sent and lets the set-up fill the controls from it.
    WirelessStepsOnSetUpPagesTest() {
        for (const int n : {20, 21, 24}) {
            context->messages.Set(n, "Msg(" + std::to_string(n) + ")");
        }
        flow->SetNextStep(5, [this] { steps.NextFromNewerWirelessPage(); });
        flow->SetNextStep(6, [this] { steps.NextFromKeysPage(); });
        form->show();
    }
    // Presses Next on the page now shown. After a refusal that is still the same page, so the
    // tests check ShownPage between two calls to know which step they drive.
    void Next() { form->CmdNext(NextButtonOf(form->ShownPage())).click(); }
    // Gives the texts of the boxes recorded since the last ClearRecords, in order, so one
    // comparison checks both their number and their wording.
    std::vector<std::string> Prompts() const {
        std::vector<std::string> prompts;
        for (const auto& box : runtime.Boxes()) {
            prompts.push_back(box.prompt);
        }
        return prompts;
    }

    WirelessSteps steps{*context, [this](int page) { flow->ShowWizardPage(page); }};
};

// A family-5 camera's WEP key is accepted in WEP mode, and in a WPA mode its
// pass phrase, whatever the disabled lists hold; with and without Config.ini.
TEST_F(WirelessStepsOnSetUpPagesTest, Family5TakesWepKeysAndPassPhrases) {
    // The round without the file must come first: WithConfigIni(false) does nothing, so it could
    // not take away a file put in place earlier.
    for (const bool ini : {false, true}) {
        SCOPED_TRACE(ini ? "with Config.ini" : "without Config.ini");
        WithConfigIni(ini);
        CameraSettings& s = context->settings;
        s.Protocol = 5;
        s.WirelessEnable = "1";
        s.ConnectionMode = 0;
        s.Channel = 0;
        s.SecurityMode = 1;
        s.Authentication = 0;
        s.EncryptionMode = 0;  // 64 bit
        s.KeyFormat = 0;       // ASCII
        s.DefaultKey = 1;
        s.WepKey1 = "abcde";
        s.WepKey2 = s.WepKey3 = s.WepKey4 = "";
        s.PreSharedKey = "";
        // The set-up turns the settings into list entries, selections and box texts and shows page
        // 5, so the values above must be complete before it runs.
        setup.SetUp(WirelessForm::Family5);
        ASSERT_EQ(form->ShownPage(), 5);
        Next();
        ASSERT_EQ(form->ShownPage(), 6);
        Key(2).setText("vwxyz");
        Next();
        EXPECT_TRUE(Prompts().empty());
        EXPECT_EQ(form->ShownPage(), 9);
        EXPECT_EQ(s.SecurityMode, 1);
        EXPECT_EQ(s.WepKey1, "abcde");
        EXPECT_EQ(s.WepKey2, "vwxyz");
        // The summary's word stays the same in both rounds, although the Config.ini of the fixture
        // names the channel entry "Automatic".
        EXPECT_EQ(form->LblChannel(1).text(), "AUTO");

        // Back to page 5, WPA: the third choice is taken and only the pass
        // phrase box is open.
        form->CmdBack(8).click();
        form->CmdBack(5).click();
        ASSERT_EQ(form->ShownPage(), 5);
        // Position 3 is a WPA mode. Selecting it runs the page's own handling, which must check
        // the third authentication button; nothing in this test does so.
        form->ComSecurityMode->setCurrentIndex(3);
        EXPECT_TRUE(form->optAUTHB->isChecked());
        Next();
        ASSERT_EQ(form->ShownPage(), 6);
        EXPECT_TRUE(Key(5).isEnabled());
        // Seven characters, one fewer than the shortest pass phrase. The key is refused with 21
        // and the box emptied, and the page stays open for the longer text below.
        Key(5).setText("seven77");
        Next();
        EXPECT_EQ(Prompts(), std::vector<std::string>{"Msg(21)"});
        EXPECT_EQ(form->ShownPage(), 6);
        EXPECT_TRUE(Key(5).text().isEmpty());
        Key(5).setText("a pass phrase of the lab");
        Next();
        EXPECT_EQ(form->ShownPage(), 9);
        EXPECT_EQ(s.SecurityMode, 3);
        EXPECT_EQ(s.Authentication, 2);
        EXPECT_EQ(s.PreSharedKey, "a pass phrase of the lab");
        // The refusal's box is still recorded, and the second round begins by expecting no
        // prompts.
        runtime.ClearRecords();
    }
}

// The default key read from a family-3 or family-5 camera, stored by the keys
// page and set up again (the operator went back to the network page and on
// again) selects the same key each time, for every key.
TEST_F(WirelessStepsOnSetUpPagesTest, DefaultKeyStaysTheSameKeyOverEveryPass) {
    for (const auto& [family, form5] :
         {std::pair{3, WirelessForm::Family3}, std::pair{5, WirelessForm::Family5}}) {
        for (int key = 1; key <= 4; ++key) {
            SCOPED_TRACE("family " + std::to_string(family) + ", key " + std::to_string(key));
            CameraSettings& s = context->settings;
            s.Protocol = family;
            s.WirelessEnable = "1";
            // The value 1 is Adhoc for both families, so one setting serves both rounds;
            // Infrastructure would need 2 for family 3 and 0 for family 5.
            s.ConnectionMode = 1;
            s.Channel = 0;
            s.SecurityMode = 1;
            s.Authentication = 0;
            // The lists are ordered differently. Family 3 begins with None, so 64 bit is 1, and
            // has HEX before ASCII; family 5 begins with 64 bit and has ASCII first.
            s.EncryptionMode = family == 3 ? 1 : 0;  // 64 bit
            s.KeyFormat = family == 3 ? 1 : 0;       // ASCII
            s.DefaultKey = key;                      // the camera's own number
            // Five characters fit 64 bit with ASCII, so the keys page accepts the four keys and
            // each pass reaches page 9.
            s.WepKey1 = s.WepKey2 = s.WepKey3 = s.WepKey4 = "abcde";
            s.PreSharedKey = "";
            // The set-up turns the number into a position (key 3 into position 2) and the step
            // turns it back (2 + 1 = 3). If one of them missed its half, the key would move by one
            // on each pass, which a single pass might not show.
            for (int pass = 0; pass < 3; ++pass) {
                setup.SetUp(form5);
                ASSERT_EQ(form->ShownPage(), 5);
                EXPECT_EQ(form->ComDefaultKey->currentIndex(), key - 1) << "pass " << pass;
                Next();
                ASSERT_EQ(form->ShownPage(), 6);
                Next();
                // The prompts are printed with a failure, since a refusal box is the likely cause
                // of not reaching page 9.
                ASSERT_EQ(form->ShownPage(), 9) << ::testing::PrintToString(Prompts());
                EXPECT_EQ(s.DefaultKey, key) << "pass " << pass;
            }
        }
    }
}

// A family-0 camera with WPA: the pre-shared key box must hold a key; the
// WEP keys' length codes follow the set-up's lists.
TEST_F(WirelessStepsOnSetUpPagesTest, Families01KeysThroughTheSetUp) {
    CameraSettings& s = context->settings;
    s.Protocol = 0;
    s.WpaCapable = -1;
    s.ConnectionMode = 0;
    s.Channel = 6;
    s.SecurityMode = 1;
    s.Authentication = 0;
    s.EncryptionMode = 1;  // 128 bit
    s.KeyFormat = 1;       // ASCII
    s.DefaultKey = 0;
    s.WepKey1 = "abcdefghijklm";
    s.WepKey2 = s.WepKey3 = s.WepKey4 = "";
    s.PreSharedKey = "";
    // Key 1's low four bits start at 0 and key 1 has 13 characters, so its code 0xD gives 0x800D.
    // The high bit must survive.
    s.WepFlags = 0x8000;
    // The old codes say 5 for keys 2, 3 and 4, at bits 0, 8 and 16. These keys are empty now, so
    // the step writes 0 into each place and the whole value becomes 0.
    s.KeyLengths = 0x00050505;
    setup.SetUp(WirelessForm::Families01);
    Next();
    ASSERT_EQ(form->ShownPage(), 6);
    // The set-up has to select position 5 for channel 6, and the step adds the one back, so the
    // channel comes through page 5 unchanged.
    EXPECT_EQ(s.Channel, 6);
    Next();
    // The security mode is WEP here, yet families 0 and 1 check the pre-shared key in each mode,
    // and an empty one is refused.
    EXPECT_EQ(Prompts(), std::vector<std::string>{"Msg(24)"});
    EXPECT_EQ(form->ShownPage(), 6);
    // Key 1's code is written before the pre-shared key is refused.
    EXPECT_EQ(s.WepFlags, 0x800D);
    EXPECT_EQ(s.KeyLengths, 0);
    Key(5).setText("a pass phrase");
    Next();
    EXPECT_EQ(form->ShownPage(), 9);
    EXPECT_EQ(s.WepKey1, "abcdefghijklm");
    EXPECT_EQ(s.PreSharedKey, "a pass phrase");
    EXPECT_EQ(form->LblWebKey(1).text(), QString(13, u'*'));
}

}  // namespace
}  // namespace pv::wizard::test
