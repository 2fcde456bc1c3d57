// The wireless pages' controls keep each other consistent when the operator
// or code chooses: the older page's change-key box and key lengths, the
// family-4 channel list, the newer page's wireless switch, connection mode
// and security mode, and the keys page's key lengths per family.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>

#include <optional>

#include "wireless_fixture.h"

namespace pv::wizard::test {
namespace {

// The tests change one control at a time and look at what the handling did to the others: enabled
// state, chosen entry and key length limit. The older page's tests work on the form as the fixture
// gives it. The newer page's tests first call SetUpFamily, since the lists and the meaning of
// their positions depend on the camera family. Qt signals a change only when a value really
// changes, so many tests first move a control away from the value they are about to choose.
class OlderPageControlsTest : public WirelessFixture {};

TEST_F(OlderPageControlsTest, ChangeKeyBoxOpensAndEmptiesTheNewKeyBoxes) {
    form->txtWlanWEPKey->setText("present");
    QLineEdit* boxes[] = {form->txtNewWlanWEPKey, form->txtWlanWEPKeyConfirm};
    QRadioButton* choices[] = {&form->optWLanEncryption(0), &form->optWLanEncryption(1),
                               &form->optWEPKeyFormat(0), &form->optWEPKeyFormat(1)};
    // The boxes must be empty in both states: ticking and unticking each clear them. Grey marks a
    // closed box and has to go when it opens.
    auto expectOpen = [&](bool open) {
        for (QLineEdit* box : boxes) {
            SCOPED_TRACE(box->objectName().toStdString());
            EXPECT_EQ(box->isEnabled(), open);
            EXPECT_EQ(box->styleSheet().contains("#c0c0c0"), !open);
            EXPECT_TRUE(box->text().isEmpty());
        }
        for (QRadioButton* choice : choices) {
            EXPECT_EQ(choice->isEnabled(), open) << choice->objectName().toStdString();
        }
        // The present key is only shown.
        EXPECT_EQ(form->txtWlanWEPKey->text(), "present");
        EXPECT_FALSE(form->txtWlanWEPKey->isEnabled());
    };

    form->CheckEWK->setChecked(true);
    expectOpen(true);
    // Text is put in so that the emptying on untick can be seen.
    for (QLineEdit* box : boxes) {
        box->insert("abcde");
    }
    form->CheckEWK->setChecked(false);
    expectOpen(false);
    form->CheckEWK->setChecked(true);
    expectOpen(true);
}

TEST_F(OlderPageControlsTest, KeyLengthFollowsBitsAndFormat) {
    // A HEX key needs two digits for each byte, so its limit is double the ASCII one: 5 and 10 for
    // 64 bits, 13 and 26 for 128 bits.
    const struct {
        int bits;    // 0: 64 bits, 1: 128 bits
        int format;  // 0: ASCII, 1: HEX
        int length;
    } cases[] = {{1, 1, 26}, {0, 1, 10}, {0, 0, 5}, {1, 0, 13}, {1, 1, 26}};
    // Each row changes one choice: its handling runs.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.bits) + "/" + std::to_string(c.format));
        // Of these two calls, the one whose button is already chosen signals nothing. The other
        // button's handling alone must therefore work out the length from both choices.
        form->optWLanEncryption(c.bits).setChecked(true);
        form->optWEPKeyFormat(c.format).setChecked(true);
        EXPECT_EQ(KeyBoxLimit(*form->txtNewWlanWEPKey), c.length);
        EXPECT_EQ(KeyBoxLimit(*form->txtWlanWEPKeyConfirm), c.length);
    }
}

TEST_F(OlderPageControlsTest, ALongerKeyIsNotCutByASmallerLimit) {
    form->CheckEWK->setChecked(true);
    form->optWLanEncryption(1).setChecked(true);
    form->optWEPKeyFormat(0).setChecked(true);
    QLineEdit& box = *form->txtNewWlanWEPKey;
    // Sixteen characters are offered and the first 13 stay.
    box.insert("0123456789abcdef");
    EXPECT_EQ(box.text().toStdString(), "0123456789abc");  // 128 bits ASCII: 13
    form->optWEPKeyFormat(1).setChecked(true);             // HEX: 26 at once
    // 13 characters and 3 more make 16, well within the new limit of 26.
    box.insert("def");
    EXPECT_EQ(box.text().toStdString(), "0123456789abcdef");

    // QLineEdit's own setMaxLength would cut the text to ten characters here. The key box keeps
    // all 16 and only refuses further input, so changing the bits by mistake loses nothing.
    form->optWLanEncryption(0).setChecked(true);  // 64 bits HEX: 10
    EXPECT_EQ(KeyBoxLimit(box), 10);
    EXPECT_EQ(box.text().toStdString(), "0123456789abcdef");
    box.insert("x");  // nothing more goes in
    EXPECT_EQ(box.text().toStdString(), "0123456789abcdef");
    // 15 characters are left, still more than 10, so the next insert is refused too.
    box.backspace();
    box.insert("x");  // nor after shortening while still beyond the limit
    EXPECT_EQ(box.text().toStdString(), "0123456789abcde");
}

TEST_F(OlderPageControlsTest, OnlyFamily4ClosesTheChannelListInInfrastructure) {
    const struct {
        std::int32_t family;
        bool enabledInInfrastructure;
    } cases[] = {{4, false}, {0, true}, {1, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE("family " + std::to_string(c.family));
        context->settings.Protocol = c.family;
        // The family 4 row leaves the list closed, so each row opens it again to start alike.
        form->CboChannel(0).setEnabled(true);
        // Mode 1 leaves the list open for every family, and it makes the choice of mode 0 below a
        // change that runs the handling.
        form->optConnectionMode(1).setChecked(true);
        EXPECT_TRUE(form->CboChannel(0).isEnabled());
        form->optConnectionMode(0).setChecked(true);
        EXPECT_EQ(form->CboChannel(0).isEnabled(), c.enabledInInfrastructure);
    }
}

// The newer page and the keys page, with the lists of the family's form;
// with and without Config.ini.
class NewerPageControlsTest : public WirelessFixture, public ::testing::WithParamInterface<bool> {
protected:
    // The parameter decides whether Config.ini exists before any list is filled. Expected texts
    // are therefore fetched with Text rather than written out.
    NewerPageControlsTest() { WithConfigIni(GetParam()); }

    // The pages of a family set up from a camera with wireless on.
    void SetUpFamily(std::int32_t family) {
        // The settings come before SetUp, which fills the pages for them. NewerFormOf is
        // dereferenced, so the family must have a newer form; the tests use 0, 1, 3 and 5.
        context->settings.Protocol = family;
        context->settings.WirelessEnable = "1";
        setup.SetUp(*NewerFormOf(family));
    }
};

// Each test below runs twice, and the name's ending tells which run failed.
INSTANTIATE_TEST_SUITE_P(ConfigIni, NewerPageControlsTest, ::testing::Bool(), [](const auto& info) {
    return info.param ? "WithConfigIni" : "WithoutConfigIni";
});

TEST_P(NewerPageControlsTest, KeyLengthsByFamilyEncryptionAndFormat) {
    // MarkKeyLimits puts this number on the boxes. It equals none of the real lengths, so a box
    // that still has it was not touched.
    constexpr int kUnchanged = 99;
    // Format positions mean different things: position 0 is ASCII in family 5 and HEX in the
    // others, so {5, 0, 0} gives 5 and {0, 0, 0} gives 10. The fifth box also differs: in family 3
    // it follows the encryption like the other four, in family 5 it stays at 63, and in families 0
    // and 1 only the format decides, 64 for HEX and 63 for ASCII.
    const struct {
        std::int32_t family;
        int encryption;
        int format;
        int wepKeys;
        int preShared;
    } cases[] = {
        // family 3: None, 64 bit, 128 bit, TKIP; HEX, ASCII
        {3, 1, 0, 10, 10},
        {3, 1, 1, 5, 5},
        {3, 2, 0, 26, 26},
        {3, 2, 1, 13, 13},
        {3, 3, 0, 64, 64},
        {3, 3, 1, 63, 63},
        {3, 0, 0, kUnchanged, kUnchanged},
        // family 5: 64 bit, 128 bit; ASCII, HEX
        {5, 0, 0, 5, 63},
        {5, 0, 1, 10, 63},
        {5, 1, 0, 13, 63},
        {5, 1, 1, 26, 63},
        // families 0 and 1: 64 bit, 128 bit; HEX, ASCII
        {0, 0, 0, 10, 64},
        {0, 0, 1, 5, 63},
        {1, 1, 0, 26, 64},
        {1, 1, 1, 13, 63},
    };
    for (const auto& c : cases) {
        // The operator may choose in either order, and both must end with the same lengths.
        for (const bool formatFirst : {false, true}) {
            SCOPED_TRACE("family " + std::to_string(c.family) + " encryption " +
                         std::to_string(c.encryption) + " format " + std::to_string(c.format) +
                         (formatFirst ? ", format chosen first" : ""));
            SetUpFamily(c.family);
            // With no entry chosen, the first choice below makes no pair yet, and each choice is a
            // change even at position 0.
            form->ComEncryptionMode->setCurrentIndex(-1);
            form->ComKeyFormat->setCurrentIndex(-1);
            // This comes after the set-up and the clearing, so that limits they may have set are
            // overwritten.
            MarkKeyLimits();
            QComboBox* first = formatFirst ? form->ComKeyFormat : form->ComEncryptionMode;
            QComboBox* second = formatFirst ? form->ComEncryptionMode : form->ComKeyFormat;
            first->setCurrentIndex(formatFirst ? c.format : c.encryption);
            EXPECT_EQ(KeyBoxLimit(Key(1)), kUnchanged);  // no pair yet
            second->setCurrentIndex(formatFirst ? c.encryption : c.format);
            for (int key = 1; key <= 4; ++key) {
                EXPECT_EQ(KeyBoxLimit(Key(key)), c.wepKeys) << "box " << key;
            }
            EXPECT_EQ(KeyBoxLimit(Key(5)), c.preShared);
        }
    }
}

TEST_P(NewerPageControlsTest, SecurityModeSetsTheAuthenticationAndKeyControls) {
    enum Choice { Open, Both };
    // The row {3, 2} reads: WPA closes the authentication choices and the encryption list, moves
    // the encryption to position 3 and the format to 1, leaves the format open, and opens the
    // pre-shared key alone. In the rows of families 5, 0 and 1 the two lists keep their positions.
    const struct {
        std::int32_t family;
        int position;
        bool openShared, third, encryption, format, wepKeys, preShared;
        Choice chosen;
        int encryptionPosition;  // -1: as it was
        int formatPosition;      // -1: as it was
    } cases[] = {
        {3, 0, false, false, false, false, false, false, Open, 0, -1},
        {3, 1, true, true, true, true, true, false, Open, 1, -1},
        {3, 2, false, false, false, true, false, true, Open, 3, 1},
        {5, 0, false, false, false, false, false, false, Open, -1, -1},
        {5, 1, true, false, true, true, true, false, Open, -1, -1},
        {5, 2, false, false, false, false, false, true, Both, -1, -1},
        {5, 3, false, false, false, false, false, true, Both, -1, -1},
        {0, 0, false, false, false, false, false, false, Open, -1, -1},
        {0, 1, true, true, true, true, true, false, Open, -1, -1},
        {1, 2, false, false, false, false, false, true, Open, -1, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("family " + std::to_string(c.family) + " position " +
                     std::to_string(c.position));
        SetUpFamily(c.family);
        // Without this, choosing position 0 could be no change and the handling would not run.
        form->ComSecurityMode->setCurrentIndex(-1);
        form->ComEncryptionMode->setCurrentIndex(0);
        form->ComKeyFormat->setCurrentIndex(0);
        // The third choice is set beforehand, so a row that expects Open shows that the handling
        // moved it.
        form->optAUTHB->setChecked(true);
        form->ComSecurityMode->setCurrentIndex(c.position);

        EXPECT_EQ(form->ComSecurityMode->currentIndex(), c.position);
        EXPECT_EQ(form->optAUTHO->isEnabled(), c.openShared);
        EXPECT_EQ(form->optAUTHS->isEnabled(), c.openShared);
        EXPECT_EQ(form->optAUTHB->isEnabled(), c.third);
        EXPECT_EQ(form->ComEncryptionMode->isEnabled(), c.encryption);
        EXPECT_EQ(form->ComKeyFormat->isEnabled(), c.format);
        EXPECT_EQ(form->ComDefaultKey->isEnabled(), c.wepKeys);
        for (int key = 1; key <= 4; ++key) {
            EXPECT_EQ(Key(key).isEnabled(), c.wepKeys) << "box " << key;
        }
        EXPECT_EQ(Key(5).isEnabled(), c.preShared);
        EXPECT_TRUE((c.chosen == Open ? form->optAUTHO : form->optAUTHB)->isChecked());
        // For -1 the expected position is 0, the one set before the security mode was chosen.
        EXPECT_EQ(form->ComEncryptionMode->currentIndex(),
                  c.encryptionPosition < 0 ? 0 : c.encryptionPosition);
        EXPECT_EQ(form->ComKeyFormat->currentIndex(), c.formatPosition < 0 ? 0 : c.formatPosition);
    }
}

TEST_P(NewerPageControlsTest, Family3WpaTakesTkipKeysOfEitherFormat) {
    SetUpFamily(3);
    form->ComSecurityMode->setCurrentIndex(2);
    EXPECT_FALSE(form->ComEncryptionMode->isEnabled());
    // Text names count from 1 and positions from 0: ComEncryptionMode4 is position 3, and
    // ComKeyFormat2 below is position 1.
    EXPECT_EQ(form->ComEncryptionMode->currentText().toStdString(),
              Text("Page6", "ComEncryptionMode4"));
    EXPECT_TRUE(form->ComKeyFormat->isEnabled());
    EXPECT_EQ(form->ComKeyFormat->currentText().toStdString(), Text("Page6", "ComKeyFormat2"));
    // All five boxes get the limit, although WPA leaves only the fifth one open.
    for (int key = 1; key <= 5; ++key) {
        EXPECT_EQ(KeyBoxLimit(Key(key)), 63) << "box " << key;
    }
    // A pre-shared key is either a phrase of up to 63 characters or exactly 64 HEX digits, which
    // is why the format list stays open while the encryption is fixed.
    form->ComKeyFormat->setCurrentIndex(0);  // HEX
    for (int key = 1; key <= 5; ++key) {
        EXPECT_EQ(KeyBoxLimit(Key(key)), 64) << "box " << key;
    }
}

TEST_P(NewerPageControlsTest, Family5LengthsSetByTheSecurityListToo) {
    SetUpFamily(5);
    form->ComSecurityMode->setCurrentIndex(0);
    form->ComEncryptionMode->setCurrentIndex(0);  // 64 bit
    form->ComKeyFormat->setCurrentIndex(0);       // ASCII
    // Encryption and format are already chosen and do not change again, so lengths found after
    // this mark can only come from the security list's handling.
    MarkKeyLimits();
    form->ComSecurityMode->setCurrentIndex(1);
    for (int key = 1; key <= 4; ++key) {
        EXPECT_EQ(KeyBoxLimit(Key(key)), 5) << "box " << key;
    }
    EXPECT_EQ(KeyBoxLimit(Key(5)), 63);
}

TEST_P(NewerPageControlsTest, WirelessOffAndOnAgain) {
    // The positions cover each outcome: WEP controls open, only the pre-shared key open, or
    // neither. Switching wireless on must bring back what the security mode allows, not simply
    // open everything.
    const struct {
        std::int32_t family;
        int position;
        bool openShared;  // after on
        bool wepControls;
        bool preShared;
    } cases[] = {
        {5, 3, false, false, true}, {5, 2, false, false, true},  {3, 2, false, false, true},
        {3, 1, true, true, false},  {5, 0, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("family " + std::to_string(c.family) + " position " +
                     std::to_string(c.position));
        SetUpFamily(c.family);
        form->ComSecurityMode->setCurrentIndex(c.position);
        // The third authentication choice is left alone by the switch, so its state is noted here
        // and compared after off and after on.
        const bool thirdEnabled = form->optAUTHB->isEnabled();
        const bool thirdChosen = form->optAUTHB->isChecked();

        form->optWLanSetD->setChecked(true);
        for (QWidget* control : std::initializer_list<QWidget*>{
                 form->optConnectionModeI, form->optConnectionModeA, &form->txtWlanESSID(1),
                 &form->CboChannel(1), form->ComSecurityMode, form->optAUTHO, form->optAUTHS,
                 form->ComEncryptionMode, form->ComKeyFormat, form->ComDefaultKey, &Key(1), &Key(4),
                 &Key(5)}) {
            EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();
        }
        EXPECT_EQ(form->optAUTHB->isEnabled(), thirdEnabled);

        form->optWLanSetE->setChecked(true);
        // These five open whatever the security mode is; the controls checked after them depend on
        // it.
        for (QWidget* control : std::initializer_list<QWidget*>{
                 form->optConnectionModeI, form->optConnectionModeA, &form->txtWlanESSID(1),
                 &form->CboChannel(1), form->ComSecurityMode}) {
            EXPECT_TRUE(control->isEnabled()) << control->objectName().toStdString();
        }
        EXPECT_EQ(form->optAUTHO->isEnabled(), c.openShared);
        EXPECT_EQ(form->optAUTHS->isEnabled(), c.openShared);
        EXPECT_EQ(form->ComEncryptionMode->isEnabled(), c.wepControls);
        EXPECT_EQ(Key(1).isEnabled(), c.wepControls);
        EXPECT_EQ(Key(5).isEnabled(), c.preShared);
        EXPECT_EQ(form->optAUTHB->isEnabled(), thirdEnabled);
        // This keeps the third choice where the security mode had selected it, as positions 2 and
        // 3 of family 5 do.
        EXPECT_EQ(form->optAUTHB->isChecked(), thirdChosen);
    }
}

TEST_P(NewerPageControlsTest, AdhocTakesTheWpaEntryAwayAndInfrastructureBringsItBack) {
    for (const std::int32_t family : {0, 1}) {
        SCOPED_TRACE("family " + std::to_string(family));
        // Mode 0 is Infrastructure for these families. It is set before the set-up, so choosing
        // Adhoc below is a change.
        context->settings.ConnectionMode = 0;
        SetUpFamily(family);
        const std::vector<std::string> none_wep = {Text("Page5", "ComSecurityMode1"),
                                                   Text("Page5", "ComSecurityMode2")};
        // The entry that Adhoc removes is the chosen one, the harder case.
        form->ComSecurityMode->setCurrentIndex(2);
        EXPECT_FALSE(form->CboChannel(1).isEnabled());

        form->optConnectionModeA->setChecked(true);
        EXPECT_EQ(Items(*form->ComSecurityMode), none_wep);
        // With the third entry gone the choice falls to WEP at position 1, and the key boxes must
        // follow it: the fifth closes and the first four open.
        EXPECT_EQ(form->ComSecurityMode->currentIndex(), 1);
        EXPECT_TRUE(form->CboChannel(1).isEnabled());
        EXPECT_FALSE(Key(5).isEnabled());
        for (int key = 1; key <= 4; ++key) {
            EXPECT_TRUE(Key(key).isEnabled()) << "box " << key;
        }

        // Back at the end, in Config.ini's text or the built-in one.
        form->optConnectionModeI->setChecked(true);
        std::vector<std::string> all = none_wep;
        all.push_back(Text("Page5", "ComSecurityMode3"));
        EXPECT_EQ(Items(*form->ComSecurityMode), all);
        // The entry returns but is not chosen again; the operator stays on WEP.
        EXPECT_EQ(form->ComSecurityMode->currentIndex(), 1);
        EXPECT_FALSE(form->CboChannel(1).isEnabled());
    }
}

TEST_P(NewerPageControlsTest, Family5KeepsItsFourModesInAdhocAndFamily3IgnoresTheMode) {
    context->settings.ConnectionMode = 0;
    SetUpFamily(5);
    // The last of the four entries is chosen, so a list shortened as in families 0 and 1 would
    // lose it.
    form->ComSecurityMode->setCurrentIndex(3);
    form->optConnectionModeA->setChecked(true);
    EXPECT_EQ(form->ComSecurityMode->count(), 4);
    EXPECT_EQ(form->ComSecurityMode->currentIndex(), 3);
    EXPECT_TRUE(form->CboChannel(1).isEnabled());
    form->optConnectionModeI->setChecked(true);
    EXPECT_EQ(form->ComSecurityMode->count(), 4);
    EXPECT_FALSE(form->CboChannel(1).isEnabled());

    context->settings.ConnectionMode = 2;  // family 3's Infrastructure
    SetUpFamily(3);
    form->ComSecurityMode->setCurrentIndex(2);
    form->optConnectionModeA->setChecked(true);
    // Family 3 keeps its WPA entry at position 2 in Adhoc as well; only the channel list answers
    // the mode.
    EXPECT_EQ(form->ComSecurityMode->count(), 3);
    EXPECT_EQ(form->ComSecurityMode->currentIndex(), 2);
    EXPECT_TRUE(form->CboChannel(1).isEnabled());
}

}  // namespace
}  // namespace pv::wizard::test
