// Next on the network page: the address check of every box, the next page
// by family and wireless support, the fields stored as typed, and the
// older wireless page as the step prepares it, on the wizard window's own
// design with the fake Runtime.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app_environment.h"
#include "wizard/pages/network_page.h"
#include "wizard/pages/wireless_controls.h"
#include "wizard_access_fixture.h"
#include "wizard_fixture.h"

namespace pv::wizard::test {
namespace {

constexpr const char* kGood = "192.168.0.20";

struct AddressCase {
    const char* text;
    bool valid;
};

// Every address the network boxes must refuse or accept.
const AddressCase kAddresses[] = {
    {"", false},           // the pattern alone would take the empty text
    {"256.1.1.1", false},  // passes the pattern, above 255
    {"299.1.1.1", false},  // passes the pattern, above 255
    {"300.1.1.1", false},  // a three-digit group beginning with 3
    {"1.2.3", false},      // three groups
    {"1.2.3.4.5", false},  // five groups
    {"002.1.1.1", false},  // a three-digit group beginning with 0
    {"1.2.3.456", false},  // the last group
    {" 1.2.3.4", false},   // a leading blank
    {"1.2.3.4 ", false},   // a trailing blank
    {"1.2.3.4x", false},   // a letter after the address
    {"a.b.c.d", false},    // letters
    {"1..3.4", false},     // an empty group
    {"01.2.3.4", true},    // a leading zero in a two-digit group
    {"0.0.0.0", true},     // no address: valid for every box
    {"255.255.255.255", true},
    {"199.29.1.250", true},
    {"255.0.255.0", true},  // a mask need not be contiguous
};

TEST(NetworkAddressTest, AcceptsFourGroupsOf0To255Only) {
    for (const AddressCase& c : kAddresses) {
        EXPECT_EQ(IsValidNetworkAddress(c.text), c.valid) << "\"" << c.text << "\"";
    }
}

TEST(NetworkAddressTest, TheFirstBadBoxIsReportedWithItsMessage) {
    const NetworkBoxTexts good{kGood, kGood, kGood, kGood, kGood};
    EXPECT_FALSE(CheckNetworkBoxes(good).has_value());

    struct Row {
        NetworkBoxTexts texts;
        NetworkBox box;
        int message;
    };
    const Row rows[] = {
        {{"", "1.2.3", "x", "", ""}, NetworkBox::IPAddress, 1},
        {{kGood, "300.0.0.0", "1.2.3", kGood, kGood}, NetworkBox::SubnetMask, 2},
        {{kGood, kGood, "1.2.3.4.5", "", kGood}, NetworkBox::DefaultGateway, 3},
        {{kGood, kGood, kGood, "256.1.1.1", ""}, NetworkBox::PriDNS, 19},
        {{kGood, kGood, kGood, kGood, "dns"}, NetworkBox::SecDNS, 19},
    };
    for (const Row& row : rows) {
        const std::optional<NetworkBoxFault> fault = CheckNetworkBoxes(row.texts);
        ASSERT_TRUE(fault.has_value()) << row.message;
        EXPECT_EQ(fault->box, row.box);
        EXPECT_EQ(fault->message, row.message);
    }
}

TEST(NextPageTest, ByFamilyWirelessSupportAndWpaCapable) {
    const NextPageChoice older{4, std::nullopt};
    const NextPageChoice summary{7, std::nullopt};
    const NextPageChoice newer3{5, WirelessForm::Family3};
    const NextPageChoice newer5{5, WirelessForm::Family5};
    const NextPageChoice newer01{5, WirelessForm::Families01};
    struct Row {
        std::int32_t family;
        const char* wirelessSupport;
        std::int16_t wpaCapable;
        NextPageChoice expected;
    };
    const Row rows[] = {
        // Families 0 and 1: a Boolean's text; WpaCapable picks the page.
        {0, "True", 0, older},
        {1, "True", 0, older},
        {0, "True", -1, newer01},
        {1, "True", -1, newer01},
        {0, "False", -1, summary},
        {1, "False", 0, summary},
        {0, "", -1, summary},
        {1, "true", 0, older},
        // Family 3: any number but 0.
        {3, "1", 0, newer3},
        {3, "2", 0, newer3},
        {3, "-1", 0, newer3},
        {3, "0", 0, summary},
        {3, "ERROR", 0, summary},
        {3, "", -1, summary},
        // Family 4: any number but 0; WpaCapable of an earlier camera plays
        // no part.
        {4, "1", 0, older},
        {4, "1", -1, older},
        {4, "2", 0, older},
        {4, "0", -1, summary},
        {4, "ERROR", 0, summary},
        // Family 5: the number 1 only.
        {5, "1", 0, newer5},
        {5, " 1", 0, newer5},
        {5, "2", 0, summary},
        {5, "True", 0, summary},
        {5, "0", 0, summary},
        {5, "", 0, summary},
        // Unreadable texts: no wireless.
        {3, "1.5", 0, summary},
        {4, "yes", 0, summary},
        {0, "1x", 0, summary},
        // A family without wireless pages.
        {2, "1", 0, summary},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(ChooseNextPage(row.family, row.wirelessSupport, row.wpaCapable), row.expected)
            << "family " << row.family << " \"" << row.wirelessSupport << "\" WpaCapable "
            << row.wpaCapable;
    }
}

// The step on the wizard window with the wireless pages' handling joined
// to their controls as the program joins it, and hooks that record what
// they were asked and show the page as the page flow would.
class NetworkPageTest : public WizardWindowFixture {
protected:
    NetworkPageTest() {
        context->messages = kit::NumberedMessages();
        runtime.SetAppTitle("Calderin");
        form->show();
        QApplication::setActiveWindow(form.get());
        ShowPage(3);
        FillBoxes(kGood, "255.255.255.0", "192.168.0.1", "0.0.0.0", "0.0.0.0");
    }

    void ShowPage(int page) {
        context->window.m_iWizardPage = static_cast<std::int16_t>(page);
        form->ShowPage(page);
        hookCalls.push_back("show " + std::to_string(page));
    }
    void FillBoxes(const char* ip, const char* mask, const char* gateway, const char* dns1,
                   const char* dns2) {
        form->txtIPAddress->setText(ip);
        form->txtSubnetMask->setText(mask);
        form->txtDefaultGateway->setText(gateway);
        form->txtPriDNS->setText(dns1);
        form->txtSecDNS->setText(dns2);
    }
    QLineEdit* BoxOf(NetworkBox box) const {
        switch (box) {
            case NetworkBox::IPAddress:
                return form->txtIPAddress;
            case NetworkBox::SubnetMask:
                return form->txtSubnetMask;
            case NetworkBox::DefaultGateway:
                return form->txtDefaultGateway;
            case NetworkBox::PriDNS:
                return form->txtPriDNS;
            case NetworkBox::SecDNS:
                break;
        }
        return form->txtSecDNS;
    }
    void Next() {
        hookCalls.clear();
        page.NextFromNetworkPage();
    }

    std::vector<std::string> hookCalls;
    WirelessControls wireless{*context};
    NetworkPage page{
        *context,
        NetworkPageHooks{[this](WirelessForm form) {
                             hookCalls.push_back("newer " + std::to_string(static_cast<int>(form)));
                         },
                         [this] { hookCalls.push_back("summary 7"); },
                         [this](int shown) { ShowPage(shown); }}};
};

TEST_F(NetworkPageTest, EveryRefusedAddressInEveryBoxGivesItsMessageAndStays) {
    const struct {
        NetworkBox box;
        int message;
        bool takesFocus;  // the DNS boxes are hidden
    } boxes[] = {{NetworkBox::IPAddress, 1, true},
                 {NetworkBox::SubnetMask, 2, true},
                 {NetworkBox::DefaultGateway, 3, true},
                 {NetworkBox::PriDNS, 19, false},
                 {NetworkBox::SecDNS, 19, false}};
    context->settings.IPAddress = "stored before";
    for (const auto& b : boxes) {
        for (const AddressCase& c : kAddresses) {
            if (c.valid) {
                continue;
            }
            SCOPED_TRACE(std::string(BoxOf(b.box)->objectName().toStdString()) + " \"" + c.text +
                         "\"");
            FillBoxes(kGood, kGood, kGood, kGood, kGood);
            BoxOf(b.box)->setText(c.text);
            form->txtSubnetMask->setFocus();
            form->txtSubnetMask->deselect();
            const std::size_t boxesBefore = runtime.Boxes().size();
            Next();

            ASSERT_EQ(runtime.Boxes().size(), boxesBefore + 1);
            const ui::FakeRuntime::Box& shown = runtime.Boxes().back();
            EXPECT_EQ(shown.prompt, "Msg(" + std::to_string(b.message) + ")");
            EXPECT_EQ(shown.style, ui::vbCritical);
            EXPECT_EQ(shown.title, "Calderin");
            EXPECT_TRUE(hookCalls.empty());
            EXPECT_EQ(context->window.m_iWizardPage, 3);
            EXPECT_EQ(form->ShownPage(), 3);
            EXPECT_EQ(context->settings.IPAddress, "stored before");
            if (b.takesFocus) {
                EXPECT_EQ(form->focusWidget(), BoxOf(b.box));
                EXPECT_EQ(BoxOf(b.box)->selectedText(), QString(c.text));
            } else {
                // A hidden box never takes the focus: it stays where it was.
                EXPECT_EQ(form->focusWidget(), form->txtSubnetMask);
            }
        }
    }
}

TEST_F(NetworkPageTest, OnlyTheFirstBadBoxIsReportedAndItsTextSelectedForTyping) {
    FillBoxes(kGood, "255.255.300.0", "10.0.0.256", "0.0.0.0", "0.0.0.0");
    Next();
    ASSERT_EQ(runtime.Boxes().size(), 1u);
    EXPECT_EQ(runtime.Boxes()[0].prompt, "Msg(2)");
    EXPECT_EQ(form->focusWidget(), form->txtSubnetMask);
    EXPECT_EQ(form->txtSubnetMask->selectedText(), "255.255.300.0");
}

TEST_F(NetworkPageTest, ADisabledBoxDoesNotTakeTheFocus) {
    form->txtIPAddress->setText("1.2.3");
    form->txtIPAddress->setEnabled(false);
    form->txtSubnetMask->setFocus();
    Next();
    ASSERT_EQ(runtime.Boxes().size(), 1u);
    EXPECT_EQ(runtime.Boxes()[0].prompt, "Msg(1)");
    EXPECT_EQ(form->focusWidget(), form->txtSubnetMask);
}

TEST_F(NetworkPageTest, WithoutConfigIniTheEmptyMessageIsStillShown) {
    context->messages.Clear();
    form->txtDefaultGateway->setText("");
    Next();
    ASSERT_EQ(runtime.Boxes().size(), 1u);
    EXPECT_EQ(runtime.Boxes()[0].prompt, "");
    EXPECT_EQ(runtime.Boxes()[0].style, ui::vbCritical);
    EXPECT_EQ(form->focusWidget(), form->txtDefaultGateway);
}

TEST_F(NetworkPageTest, TheFiveFieldsAreStoredAsTyped) {
    FillBoxes("01.2.3.4", "255.0.255.0", "0.0.0.0", "10.0.0.01", "8.8.8.8");
    context->settings.Protocol = 2;
    Next();
    EXPECT_TRUE(runtime.Boxes().empty());
    const CameraSettings& s = context->settings;
    EXPECT_EQ(s.IPAddress, "01.2.3.4");
    EXPECT_EQ(s.SubnetMask, "255.0.255.0");
    EXPECT_EQ(s.DefaultGateway, "0.0.0.0");
    EXPECT_EQ(s.PrimaryDNS, "10.0.0.01");
    EXPECT_EQ(s.SecondaryDNS, "8.8.8.8");
}

TEST_F(NetworkPageTest, TheNextPageIsPreparedThroughItsHook) {
    struct Row {
        std::int32_t family;
        const char* wirelessSupport;
        std::int16_t wpaCapable;
        std::vector<std::string> calls;
    };
    const std::string newer3 = "newer " + std::to_string(static_cast<int>(WirelessForm::Family3));
    const std::string newer5 = "newer " + std::to_string(static_cast<int>(WirelessForm::Family5));
    const std::string newer01 =
        "newer " + std::to_string(static_cast<int>(WirelessForm::Families01));
    const Row rows[] = {
        {3, "2", 0, {newer3}},
        {5, "1", 0, {newer5}},
        {5, "2", 0, {"summary 7", "show 7"}},
        {4, "2", -1, {"show 4"}},
        {1, "True", -1, {newer01}},
        {0, "False", -1, {"summary 7", "show 7"}},
        {2, "", 0, {"summary 7", "show 7"}},
    };
    for (const Row& row : rows) {
        context->settings.Protocol = row.family;
        context->settings.WirelessSupport = row.wirelessSupport;
        context->settings.WpaCapable = row.wpaCapable;
        ShowPage(3);
        Next();
        EXPECT_EQ(hookCalls, row.calls) << "family " << row.family;
    }
    EXPECT_TRUE(runtime.Boxes().empty());
}

// The older wireless page as the step leaves it for a camera of family 0, 1
// or 4 read with these wireless settings.
class OlderWirelessPageTest : public NetworkPageTest {
protected:
    void ReadCamera(std::int32_t family) {
        CameraSettings& s = context->settings;
        s.Protocol = family;
        s.WirelessSupport = family == 4 ? "1" : "True";
        s.WpaCapable = 0;
        s.ConnectionMode = 0;
        s.SSID = "garden";
        s.Channel = 6;
        s.KeyFormat = 0;
        s.EncryptionMode = family == 4 ? 1 : 5;
        s.WepKey1 = "abcde";
    }
    // Next from the network page, which must lead to the older page.
    void NextToOlderPage() {
        ShowPage(3);
        Next();
        ASSERT_EQ(hookCalls, std::vector<std::string>{"show 4"});
    }
    QComboBox& Channels() const { return form->CboChannel(0); }
    std::vector<QString> ChannelEntries() const {
        std::vector<QString> entries;
        for (int i = 0; i < Channels().count(); ++i) {
            entries.push_back(Channels().itemText(i));
        }
        return entries;
    }
    static bool ClosedBox(const QLineEdit& box) {
        return !box.isEnabled() && box.text().isEmpty() &&
               box.styleSheet().contains("c0c0c0", Qt::CaseInsensitive);
    }
};

TEST_F(OlderWirelessPageTest, KeyFormatAndSizeChooseTheOptionsAndTheKeyLengths) {
    struct Row {
        std::int32_t family;
        std::int32_t keyFormat;
        std::int32_t encryptionMode;
        bool hex;
        bool bits128;
        int maxLength;
    };
    const Row rows[] = {
        // Families 0 and 1: the format bit set means HEX; the mode is the
        // key's length in bytes (0 when there is no key).
        {0, 0, 5, false, false, 5},
        {0, 1, 5, true, false, 10},
        {1, 0, 13, false, true, 13},
        {1, 1, 13, true, true, 26},
        {0, 0, 0, false, true, 13},
        {1, 1, 0, true, true, 26},
        // Family 4: its own codes, 1 for 64 bits and 2 for 128 bits.
        {4, 0, 1, false, false, 5},
        {4, 1, 1, true, false, 10},
        {4, 0, 2, false, true, 13},
        {4, 1, 2, true, true, 26},
        {4, 2, 1, true, false, 10},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE("family " + std::to_string(row.family) + " format " +
                     std::to_string(row.keyFormat) + " mode " + std::to_string(row.encryptionMode));
        ReadCamera(row.family);
        context->settings.KeyFormat = row.keyFormat;
        context->settings.EncryptionMode = row.encryptionMode;
        NextToOlderPage();
        EXPECT_TRUE(form->optWEPKeyFormat(row.hex ? 1 : 0).isChecked());
        EXPECT_FALSE(form->optWEPKeyFormat(row.hex ? 0 : 1).isChecked());
        EXPECT_TRUE(form->optWLanEncryption(row.bits128 ? 1 : 0).isChecked());
        EXPECT_FALSE(form->optWLanEncryption(row.bits128 ? 0 : 1).isChecked());
        EXPECT_EQ(form->txtNewWlanWEPKey->maxLength(), row.maxLength);
        EXPECT_EQ(form->txtWlanWEPKeyConfirm->maxLength(), row.maxLength);
        EXPECT_EQ(form->txtWlanWEPKey->maxLength(), row.maxLength);
    }
}

TEST_F(OlderWirelessPageTest, ConnectionModeAndTheChannelListPerFamily) {
    struct Row {
        std::int32_t family;
        std::int32_t connectionMode;
        bool adhoc;
        bool channelsEnabled;
    };
    const Row rows[] = {
        {4, 0, false, false},  // family 4 chooses no channel in Infrastructure
        {4, 1, true, true},   {4, 0, false, false},
        {0, 0, false, true},  // after a family-4 camera: the list is offered again
        {4, 0, false, false}, {1, 2, true, true},  // any code but 0 is Adhoc
        {1, 0, false, true},  {4, 3, true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE("family " + std::to_string(row.family) + " mode " +
                     std::to_string(row.connectionMode));
        ReadCamera(row.family);
        context->settings.ConnectionMode = row.connectionMode;
        NextToOlderPage();
        EXPECT_EQ(form->optConnectionMode(1).isChecked(), row.adhoc);
        EXPECT_EQ(form->optConnectionMode(0).isChecked(), !row.adhoc);
        EXPECT_EQ(Channels().isEnabled(), row.channelsEnabled);
    }
}

TEST_F(OlderWirelessPageTest, Family4OffersChannel12OnceHoweverOftenNextIsPressed) {
    ReadCamera(4);
    context->settings.Channel = 12;
    for (int pass = 0; pass < 3; ++pass) {
        NextToOlderPage();
    }
    const std::vector<QString> twelve{"1", "2", "3", "4",  "5",  "6",
                                      "7", "8", "9", "10", "11", "12"};
    EXPECT_EQ(ChannelEntries(), twelve);
    EXPECT_EQ(Channels().currentText(), "12");

    // A camera of family 0 afterwards gets the designed channels 1 to 11.
    ReadCamera(0);
    context->settings.Channel = 12;
    NextToOlderPage();
    EXPECT_EQ(ChannelEntries(), std::vector<QString>(twelve.begin(), twelve.end() - 1));
    EXPECT_EQ(Channels().currentIndex(), -1);
}

TEST_F(OlderWirelessPageTest, TheChannelSelectsItsEntryOrNothing) {
    struct Row {
        std::int32_t family;
        std::int32_t channel;
        int position;
    };
    const Row rows[] = {
        {0, 1, 0},   {0, 11, 10}, {0, 6, 5},   {0, 0, -1},  {0, 12, -1}, {0, 14, -1},
        {0, -3, -1}, {4, 12, 11}, {4, 13, -1}, {4, 14, -1}, {4, 0, -1},  {1, 3, 2},
    };
    for (const Row& row : rows) {
        ReadCamera(row.family);
        context->settings.Channel = row.channel;
        NextToOlderPage();
        EXPECT_EQ(Channels().currentIndex(), row.position)
            << "family " << row.family << " channel " << row.channel;
    }
}

TEST_F(OlderWirelessPageTest, TheNameThePresentKeyAndTheClosedNewKeyBoxes) {
    // A key change begun on an earlier visit to the page.
    form->CheckEWK->setChecked(true);
    for (QLineEdit* box : {form->txtNewWlanWEPKey, form->txtWlanWEPKeyConfirm}) {
        box->setEnabled(true);
        box->setStyleSheet("");
        box->setText("12345");
    }
    form->txtWlanESSID(0).setMaxLength(100);
    ReadCamera(4);
    context->settings.SSID = "an SSID of exactly thirty-two ch";
    // A 128-bit key the camera reports with a 64-bit code: shown whole.
    context->settings.WepKey1 = "0123456789abcdef0123456789";
    NextToOlderPage();

    EXPECT_EQ(form->ShownPage(), 4);
    EXPECT_EQ(context->window.m_iWizardPage, 4);
    EXPECT_EQ(form->txtWlanESSID(0).text(), "an SSID of exactly thirty-two ch");
    EXPECT_EQ(form->txtWlanESSID(0).maxLength(), NetworkPage::kSsidMaxLength);
    EXPECT_EQ(form->txtWlanWEPKey->text(), "0123456789abcdef0123456789");
    EXPECT_FALSE(form->txtWlanWEPKey->isEnabled());
    EXPECT_EQ(form->txtWlanWEPKey->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(form->CheckEWK->isChecked());
    EXPECT_TRUE(ClosedBox(*form->txtNewWlanWEPKey));
    EXPECT_TRUE(ClosedBox(*form->txtWlanWEPKeyConfirm));
    for (int i = 0; i <= 1; ++i) {
        EXPECT_FALSE(form->optWLanEncryption(i).isEnabled());
        EXPECT_FALSE(form->optWEPKeyFormat(i).isEnabled());
    }
    EXPECT_EQ(form->focusWidget(), &form->txtWlanESSID(0));
    EXPECT_TRUE(runtime.Boxes().empty());
}

// A network name longer than the box's limit, as a camera may hold it, is
// shown whole: cutting it would write another name back to the camera. The
// operator can type no further, and as the name is shortened the limit
// follows it down to 32.
TEST_F(OlderWirelessPageTest, ALongerNetworkNameIsShownWholeNotCut) {
    ReadCamera(0);
    const QString longName = QString(40, u'n');
    context->settings.SSID = longName.toStdString();
    NextToOlderPage();
    QLineEdit& name = form->txtWlanESSID(0);
    EXPECT_EQ(name.text(), longName);
    name.setText(QString(20, u'n'));
    EXPECT_EQ(name.maxLength(), NetworkPage::kSsidMaxLength);
}

TEST_F(OlderWirelessPageTest, Family4GoesToTheOlderPageAfterAFamily01CameraOfferedWpa) {
    ReadCamera(4);
    context->settings.WpaCapable = -1;
    NextToOlderPage();
    EXPECT_EQ(form->ShownPage(), 4);
}

}  // namespace
}  // namespace pv::wizard::test
