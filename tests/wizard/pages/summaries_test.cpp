// The three summary pages on the wizard window's own design: what each label
// shows, passwords and keys masked one "*" per character, "AUTO" for the
// automatic channel, and nothing of the gateway or the security choices.
#include <QLabel>

#include <gtest/gtest.h>

#include "app_environment.h"
#include "wizard/pages/summaries.h"
#include "wizard_fixture.h"

namespace pv::wizard::test {
namespace {

// The tests fill one set of camera settings, hand it to the fill function of a summary page and
// read the labels back as UTF-8 text through this helper. Each page has its own index into the
// shared label groups, so the account rows are checked by one method for all three. What must not
// appear is searched for in every label of the window, not only in those of the page just filled.
std::string Shown(const QLabel& label) {
    return label.text().toStdString();
}

// Counting bytes would give five stars for the four characters of the first non-ASCII row.
// Counting QString's 16-bit units would give three for the last row, where two are right.
TEST(SummaryMask, OneStarPerCharacterNotPerByte) {
    struct Row {
        std::string text;
        std::string stars;
    };
    for (const Row& row : {Row{"", ""}, Row{"secret12", "********"},
                           Row{"p\xC3\xA4ss", "****"},             // a two-byte character
                           Row{"\xE5\xAF\x86\xE7\xA0\x81", "**"},  // two three-byte characters
                           Row{"a\xF0\x9F\x98\x80", "**"}}) {      // a four-byte character
        EXPECT_EQ(Masked(row.text), row.stars) << row.text;
    }
}

class SummariesTest : public WizardWindowFixture {
protected:
    // The gateway and both mode codes are set as well, since a value that is absent from the
    // labels proves nothing if it was never there. The keys have different lengths (26, 5, 0 and
    // 10, and 13 for the pre-shared key), so a swapped label shows.
    SummariesTest() {
        s.AdminID = "admin";
        s.AdminPassword = "secret12";
        s.IPAddress = "10.213.1.2";
        s.SubnetMask = "255.255.255.0";
        s.DefaultGateway = "10.213.1.254";
        s.PrimaryDNS = "10.213.1.53";
        s.SecondaryDNS = "10.213.1.54";
        s.SSID = "Lab net";
        s.Channel = 6;
        s.WepKey1 = "0123456789abcdef0123456789";
        s.WepKey2 = "abcde";
        s.WepKey3 = "";
        s.WepKey4 = "1234567890";
        s.PreSharedKey = "a pass phrase";
        s.SecurityMode = 2;
        s.EncryptionMode = 13;
    }

    // The account rows of the summary with this index.
    void ExpectAccountRows(int index) {
        EXPECT_EQ(Shown(form->LblID(index)), "admin");
        EXPECT_EQ(Shown(form->LblPassword(index)), "********");
        EXPECT_EQ(Shown(form->LblIP(index)), "10.213.1.2");
        EXPECT_EQ(Shown(form->LblSubnet(index)), "255.255.255.0");
        EXPECT_EQ(Shown(form->LblDNS1(index)), "10.213.1.53");
        EXPECT_EQ(Shown(form->LblDNS2(index)), "10.213.1.54");
        // The DNS labels are filled but stay hidden. isHidden reports the label's own state, which
        // isVisible could not do while the window is closed.
        EXPECT_TRUE(form->LblDNS1(index).isHidden());
        EXPECT_TRUE(form->LblDNS2(index).isHidden());
    }
    // No label of the window shows a secret, the gateway or a code.
    void ExpectNoLabelShows(std::initializer_list<std::string> texts) {
        for (const auto& [key, control] : form->Controls()) {
            // The cast gives null for controls that are not labels, and those are skipped.
            if (const auto* label = qobject_cast<const QLabel*>(control.data())) {
                for (const std::string& text : texts) {
                    // Searching for a part of the text also catches a secret embedded in a longer
                    // label.
                    EXPECT_EQ(Shown(*label).find(text), std::string::npos) << key << ": " << text;
                }
            }
        }
    }

    CameraSettings s;
};

TEST_F(SummariesTest, WithoutWirelessShowsTheAccountAndAddresses) {
    FillSummaryWithoutWireless(*form, s);
    ExpectAccountRows(0);
    ExpectNoLabelShows({"secret12", "10.213.1.254"});
}

TEST_F(SummariesTest, OlderWirelessShowsNameChannelAndMaskedKey) {
    FillOlderWirelessSummary(*form, s);
    ExpectAccountRows(1);
    EXPECT_EQ(Shown(form->LblESSID(0)), "Lab net");
    EXPECT_EQ(Shown(form->LblChannel(0)), "6");
    EXPECT_EQ(Shown(form->LblWebKey(0)), std::string(26, '*'));
    ExpectNoLabelShows({"secret12", "10.213.1.254", "0123456789"});
    // Channel 0 is a number on this page.
    s.Channel = 0;
    // Filling the same form again must overwrite the 26 stars with an empty text.
    s.WepKey1.clear();
    FillOlderWirelessSummary(*form, s);
    EXPECT_EQ(Shown(form->LblChannel(0)), "0");
    EXPECT_EQ(Shown(form->LblWebKey(0)), "");
}

TEST_F(SummariesTest, NewerWirelessShowsSwitchChannelAndFiveMaskedKeys) {
    FillNewerWirelessSummary(*form, s, true);
    ExpectAccountRows(2);
    EXPECT_EQ(Shown(*form->LblWLanSet), "Enable");
    EXPECT_EQ(Shown(form->LblESSID(1)), "Lab net");
    EXPECT_EQ(Shown(form->LblChannel(1)), "6");
    // The first four entries are the WEP keys and the fifth is the pre-shared key; label numbers
    // start at 1, hence key - 1 below.
    const std::vector<std::string> stars = {std::string(26, '*'), "*****", "", "**********",
                                            std::string(13, '*')};
    for (int key = 1; key <= 5; ++key) {
        EXPECT_EQ(Shown(form->LblWebKey(key)), stars[static_cast<std::size_t>(key - 1)]) << key;
    }
    ExpectNoLabelShows({"secret12", "10.213.1.254", "abcde", "pass phrase", "1234567890"});

    s.Channel = 0;
    // The switch text follows the last argument, as the settings' own wireless value is not
    // touched here. Channel 0 reads "AUTO" on this page but "0" on the older one.
    FillNewerWirelessSummary(*form, s, false);
    EXPECT_EQ(Shown(*form->LblWLanSet), "Disable");
    EXPECT_EQ(Shown(form->LblChannel(1)), "AUTO");
}

}  // namespace
}  // namespace pv::wizard::test
