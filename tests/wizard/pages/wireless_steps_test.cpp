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
#include "wizard/pages/wireless_steps.h"
#include "wizard_fixture.h"

namespace pv::wizard::test {
namespace {

// The Next button of page n is CmdNext(n - 1).
constexpr int NextButtonOf(int page) {
    return page - 1;
}

QString Q(std::u16string_view text) {
    return QString::fromStdU16String(std::u16string(text));
}

class WirelessStepsTest : public WizardFlowFixture {
protected:
    WirelessStepsTest() {
        runtime.SetAppTitle("Calderin");
        for (const int n : {20, 21, 24}) {
            context->messages.Set(n, "Msg(" + std::to_string(n) + ")");
        }
        flow->SetNextStep(4, [this] { steps.NextFromOlderWirelessPage(); });
        flow->SetNextStep(5, [this] { steps.NextFromNewerWirelessPage(); });
        flow->SetNextStep(6, [this] { steps.NextFromKeysPage(); });
        form->show();
        // What the camera's read and the earlier pages left.
        CameraSettings& s = context->settings;
        s.AdminID = "admin";
        s.AdminPassword = "secret12";
        s.SSID = "old net";
        s.ConnectionMode = 7;
        s.Channel = 13;
        s.EncryptionMode = 9;
        s.KeyFormat = 9;
        s.DefaultKey = 9;
        s.SecurityMode = 9;
        s.Authentication = 9;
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
        flow->ShowWizardPage(page);
        QPushButton& next = form->CmdNext(NextButtonOf(page));
        next.setFocus(Qt::MouseFocusReason);
        next.click();
    }
    std::string Focused() const {
        const QWidget* focus = form->focusWidget();
        return focus ? focus->objectName().toStdString() : "";
    }
    // The one box shown: its text, critical icon, the app's title.
    void ExpectOneBox(int message) {
        ASSERT_EQ(runtime.Boxes().size(), 1u);
        EXPECT_EQ(runtime.Boxes()[0].prompt, "Msg(" + std::to_string(message) + ")");
        EXPECT_EQ(runtime.Boxes()[0].style, ui::vbCritical);
        EXPECT_EQ(runtime.Boxes()[0].title, "Calderin");
    }
    // The fields a refused step must leave as they were.
    void ExpectNothingStored() {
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
        list.clear();
        for (int i = 0; i < n; ++i) {
            list.addItem(QString::number(i));
        }
    }

    // Low nibble 0xA is no length code, so any code written shows.
    static constexpr std::int32_t kStartWepFlags = 0x8D0A;
    static constexpr std::int32_t kStartKeyLengths = 0x12345678;

    WirelessSteps steps{*context, [this](int page) { flow->ShowWizardPage(page); }};
};

// --- page 4, the older wireless page

struct OlderPageInput {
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
        context->settings.Protocol = in.family;
        form->txtWlanESSID(0).setText(Q(in.ssid));
        form->CheckEWK->setChecked(in.changeKey);
        for (QLineEdit* box : {form->txtNewWlanWEPKey, form->txtWlanWEPKeyConfirm}) {
            box->setEnabled(in.changeKey);
        }
        form->txtNewWlanWEPKey->setText(Q(in.newKey));
        form->txtWlanWEPKeyConfirm->setText(Q(in.confirmation));
        form->optWEPKeyFormat(in.ascii ? 0 : 1).setChecked(true);
        form->optWLanEncryption(in.bits64 ? 0 : 1).setChecked(true);
    }
};

TEST_F(OlderWirelessStepTest, RefusalsInTheirOrder) {
    struct Case {
        const char* what;
        OlderPageInput in;
        int message;
        bool newKeyEmptied;
        bool confirmationEmptied;
        const char* focus;
        std::int32_t wepFlags;
    };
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
        runtime.ClearRecords();
        context->settings.WepFlags = kStartWepFlags;
        Fill(c.in);
        NextOn(4);
        ExpectOneBox(c.message);
        EXPECT_EQ(form->ShownPage(), 4);
        EXPECT_EQ(context->window.m_iWizardPage, 4);
        EXPECT_EQ(form->txtNewWlanWEPKey->text().isEmpty(), c.newKeyEmptied || c.in.newKey.empty());
        EXPECT_EQ(form->txtWlanWEPKeyConfirm->text().isEmpty(), c.confirmationEmptied);
        EXPECT_EQ(Focused(), c.focus);
        if (auto* box = qobject_cast<QLineEdit*>(form->focusWidget())) {
            // Home, Shift+End: the whole text selected.
            EXPECT_EQ(box->selectedText(), box->text());
        }
        EXPECT_EQ(context->settings.WepFlags, c.wepFlags);
        ExpectNothingStored();
    }
}

TEST_F(OlderWirelessStepTest, StoresByTheFamilyAndShowsPage8) {
    struct Case {
        const char* what;
        OlderPageInput in;
        bool adhoc;
        int channelPosition;
        std::string wepKey1;
        std::int32_t wepFlags;
        std::int32_t encryptionMode;
        std::int32_t keyFormat;
    };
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
        EXPECT_EQ(s.Channel, c.channelPosition + 1);
        EXPECT_EQ(s.WepKey1, c.wepKey1);
        EXPECT_EQ(s.WepFlags, c.wepFlags);
        EXPECT_EQ(s.EncryptionMode, c.encryptionMode);
        EXPECT_EQ(s.KeyFormat, c.keyFormat);
        EXPECT_EQ(form->ShownPage(), 8);
        EXPECT_EQ(context->window.m_iWizardPage, 8);
        EXPECT_EQ(form->LblWebKey(0).text(),
                  QString(QString::fromStdString(c.wepKey1).size(), u'*'));
        EXPECT_EQ(form->LblPassword(1).text(), "********");
    }
}

TEST_F(OlderWirelessStepTest, Family4ChannelTwelve) {
    context->settings.Protocol = 4;
    form->CboChannel(0).addItem("12");
    Fill({4, u"Lab", false});
    form->CboChannel(0).setCurrentIndex(11);
    NextOn(4);
    EXPECT_EQ(context->settings.Channel, 12);
    EXPECT_EQ(form->LblChannel(0).text(), "12");
}

TEST_F(OlderWirelessStepTest, NoChannelChosenKeepsTheStoredChannel) {
    Fill({0, u"Lab", false});
    form->CboChannel(0).setCurrentIndex(-1);
    NextOn(4);
    EXPECT_EQ(form->ShownPage(), 8);
    EXPECT_EQ(context->settings.Channel, 13);
}

}  // namespace
}  // namespace pv::wizard::test
