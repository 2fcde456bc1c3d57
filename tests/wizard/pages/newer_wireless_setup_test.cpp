// The newer wireless page and its keys page take the form of the camera's
// family and are filled from the working copy: list contents and positions,
// enabled states, key lengths, the third authentication choice, the focus
// and the two settings the set-up writes; codes without an entry select
// nothing; a later camera of another family gets its own form.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include "wireless_fixture.h"

namespace pv::wizard::test {
namespace {

// Each test describes a camera with Wireless, hands it to SetUpCamera, which fills the settings
// and runs the set-up, and then compares the form's controls with expected values. The bool
// parameter says whether the run has a config ini; expected captions are looked up through Texts,
// by section and key, so the same expectations serve both runs.
class NewerWirelessSetupTest : public WirelessFixture, public ::testing::WithParamInterface<bool> {
protected:
    NewerWirelessSetupTest() {
        WithConfigIni(GetParam());
        form->show();
    }

    // Keeps the order of the keys, which matters because the result is compared with a list's
    // items position by position.
    std::vector<std::string> Texts(std::string_view section,
                                   std::initializer_list<std::string_view> keys) const {
        std::vector<std::string> texts;
        for (std::string_view key : keys) {
            texts.push_back(Text(section, key));
        }
        return texts;
    }
    // Boxes 1 to 4 hold the WEP keys and box 5 the pre-shared key, so the result always has five
    // entries in that order.
    std::vector<std::string> KeyTexts() const {
        std::vector<std::string> texts;
        for (int key = 1; key <= 5; ++key) {
            texts.push_back(Key(key).text().toStdString());
        }
        return texts;
    }
    // Sets a camera up: its family, wireless settings and keys.
    void SetUpCamera(std::int32_t family, const CameraSettings& wireless) {
        CameraSettings& s = context->settings;
        // This assignment replaces the whole settings object, so nothing of an earlier camera
        // stays behind. The family and the keys must be set after it, or they would be overwritten
        // by the values in wireless.
        s = wireless;
        s.Protocol = family;
        s.WepKey1 = "k1";
        s.WepKey2 = "k2";
        s.WepKey3 = "k3";
        s.WepKey4 = "k4";
        s.PreSharedKey = "passphrase";
        // Both the form and the window's page number go back to 3, so that finding 5 afterwards
        // shows this set-up moved them, even when a camera before it had already reached page 5.
        form->ShowPage(3);
        context->window.m_iWizardPage = 3;
        // The result of NewerFormOf is dereferenced directly, so family must be one that has a
        // newer form; the tests here use 0, 1, 3 and 5.
        setup.SetUp(*NewerFormOf(family));
    }
    // Seven arguments in a row are plain integers, so a swapped pair still compiles. Wireless("1",
    // 2, 0, 1, 1, 2, 0, 2) reads as connection 2, channel 0, security 1, authentication 1,
    // encryption 2, key format 0, default key 2.
    static CameraSettings Wireless(std::string enable, std::int32_t connection,
                                   std::int32_t channel, std::int32_t security,
                                   std::int32_t authentication, std::int32_t encryption,
                                   std::int32_t format, std::int32_t defaultKey) {
        CameraSettings s;
        s.WirelessEnable = std::move(enable);
        s.ConnectionMode = connection;
        s.SSID = "camnet";
        s.Channel = channel;
        s.SecurityMode = security;
        s.Authentication = authentication;
        s.EncryptionMode = encryption;
        s.KeyFormat = format;
        s.DefaultKey = defaultKey;
        return s;
    }
};

// Every TEST_P below runs twice, and the name generator gives the two runs readable endings in
// place of 0 and 1.
INSTANTIATE_TEST_SUITE_P(ConfigIni, NewerWirelessSetupTest, ::testing::Bool(),
                         [](const auto& info) {
                             return info.param ? "WithConfigIni" : "WithoutConfigIni";
                         });

// One camera of each form, wireless on: what each page then holds.
TEST_P(NewerWirelessSetupTest, EachFamilyGetsItsFormFilledFromTheCamera) {
    // The values 0, 1 and 2 double as positions in the choices array further down, so the order
    // here and there must stay the same.
    enum Choice { Open, Shared, Third };
    const auto security3 =
        Texts("Page5", {"ComSecurityMode1", "ComSecurityMode2", "ComSecurityMode3"});
    const auto hexAscii = Texts("Page6", {"ComKeyFormat1", "ComKeyFormat2"});
    // The two-entry list starts at ComEncryptionMode2, so a code means different things by family:
    // code 1 is the second of four entries in family 3 (64 bit) but the second of these two (128
    // bit) in families 0, 1 and 5.
    const auto bits = Texts("Page6", {"ComEncryptionMode2", "ComEncryptionMode3"});
    // Connection codes differ by family as well: Infrastructure is 2 in family 3 but 0 in families
    // 0, 1 and 5. Key format codes follow the order of the list, so code 1 is ASCII in family 3
    // and HEX in family 5, whose list is reversed.
    const struct {
        const char* name;
        std::int32_t family;
        CameraSettings wireless;
        std::vector<std::string> channels, security, encryption, format;
        // In families 0, 1 and 5 the channel can be chosen only in Adhoc; family 3 leaves it
        // enabled in both connection modes.
        bool channelEnabled;
        bool infrastructure;
        // Expected list positions, not camera codes. With Channels(true) the position equals the
        // channel, since Auto takes position 0: channel 6 is at 6. With Channels(false) it is one
        // less: channel 6 is at 5. Default key 3 is position 2 in family 5 but position 3 in
        // family 0, which counts from 0.
        int channel, securityPosition, encryptionPosition, formatPosition, defaultKey;
        // An authentication code beyond the choices falls back by family: 7 gives Open in family
        // 5, while 5 gives the third choice in family 0.
        Choice authentication;
        bool thirdShown;
        std::string thirdCaption;
        int frameHeight;
        // A 64 bit WEP key is 5 ASCII characters and a 128 bit one 26 hex digits. Family 3 gives
        // the pre-shared key box the same limit as the WEP boxes; family 5 has 63 there and
        // families 0 and 1 have 64.
        int wepLength, preSharedLength;
        bool switchEnabled;
    } cases[] = {
        {"family 3, Infrastructure, Auto channel, WEP 128 bit HEX",
         3,
         Wireless("1", 2, 0, 1, 1, 2, 0, 2),
         Channels(true),
         security3,
         Texts("Page6", {"ComEncryptionMode1", "ComEncryptionMode2", "ComEncryptionMode3",
                         "ComEncryptionMode4"}),
         hexAscii,
         true,
         true,
         0,
         1,
         2,
         0,
         1,
         Shared,
         false,
         "",
         kAuthFrameTwoChoicesHeight,
         26,
         26,
         true},
        {"family 3, Adhoc, WEP 64 bit ASCII, default key 0",
         3,
         Wireless("1", 0, 11, 1, 0, 1, 1, 0),
         Channels(true),
         security3,
         Texts("Page6", {"ComEncryptionMode1", "ComEncryptionMode2", "ComEncryptionMode3",
                         "ComEncryptionMode4"}),
         hexAscii,
         true,
         false,
         11,
         1,
         1,
         1,
         0,
         Open,
         false,
         "",
         kAuthFrameTwoChoicesHeight,
         5,
         5,
         true},
        {"family 5, Adhoc, WPA2, third choice, 128 bit HEX",
         5,
         Wireless("1", 1, 6, 3, 2, 1, 1, 3),
         Channels(true),
         Texts("Page5",
               {"ComSecurityMode1", "ComSecurityMode2", "ComSecurityMode4", "ComSecurityMode5"}),
         bits,
         Texts("Page6", {"ComKeyFormat2", "ComKeyFormat1"}),
         true,
         false,
         6,
         3,
         1,
         1,
         2,
         Third,
         true,
         Text("Page5", "ComSecurityMode3"),
         kAuthFrameThreeChoicesHeight,
         26,
         63,
         true},
        {"family 5, Infrastructure, WEP, authentication code beyond the choices",
         5,
         Wireless("1", 0, 3, 1, 7, 0, 0, 1),
         Channels(true),
         Texts("Page5",
               {"ComSecurityMode1", "ComSecurityMode2", "ComSecurityMode4", "ComSecurityMode5"}),
         bits,
         Texts("Page6", {"ComKeyFormat2", "ComKeyFormat1"}),
         false,
         true,
         3,
         1,
         0,
         0,
         0,
         Open,
         true,
         Text("Page5", "ComSecurityMode3"),
         kAuthFrameThreeChoicesHeight,
         5,
         63,
         true},
        {"family 0, Infrastructure, channel 6, WPA, 64 bit ASCII",
         0,
         Wireless("0", 0, 6, 2, 5, 0, 1, 3),
         Channels(false),
         security3,
         bits,
         hexAscii,
         false,
         true,
         5,
         2,
         0,
         1,
         3,
         Third,
         true,
         Text("Page5", "labAuthBoth"),
         kAuthFrameThreeChoicesHeight,
         5,
         64,
         false},
        {"family 1, Adhoc, WEP 128 bit HEX, shared",
         1,
         Wireless("1", 1, 1, 1, 1, 1, 0, 0),
         Channels(false),
         Texts("Page5", {"ComSecurityMode1", "ComSecurityMode2"}),
         bits,
         hexAscii,
         true,
         false,
         0,
         1,
         1,
         0,
         0,
         Shared,
         true,
         Text("Page5", "labAuthBoth"),
         kAuthFrameThreeChoicesHeight,
         26,
         64,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUpCamera(c.family, c.wireless);

        EXPECT_EQ(context->window.m_iWizardPage, 5);
        EXPECT_EQ(form->ShownPage(), 5);
        EXPECT_EQ(Items(form->CboChannel(1)), c.channels);
        EXPECT_EQ(Items(*form->ComSecurityMode), c.security);
        EXPECT_EQ(Items(*form->ComEncryptionMode), c.encryption);
        EXPECT_EQ(Items(*form->ComKeyFormat), c.format);

        // This holds for the family 0 case too, although its WirelessEnable is "0": that form
        // shows wireless as on and locks both switch buttons.
        EXPECT_TRUE(form->optWLanSetE->isChecked());
        EXPECT_EQ(form->optWLanSetE->isEnabled(), c.switchEnabled);
        EXPECT_EQ(form->optWLanSetD->isEnabled(), c.switchEnabled);
        EXPECT_EQ(form->optConnectionModeI->isChecked(), c.infrastructure);
        EXPECT_EQ(form->optConnectionModeA->isChecked(), !c.infrastructure);
        EXPECT_EQ(form->txtWlanESSID(1).text().toStdString(), "camnet");
        EXPECT_EQ(form->CboChannel(1).isEnabled(), c.channelEnabled);

        EXPECT_EQ(form->CboChannel(1).currentIndex(), c.channel);
        EXPECT_EQ(form->ComSecurityMode->currentIndex(), c.securityPosition);
        EXPECT_EQ(form->ComEncryptionMode->currentIndex(), c.encryptionPosition);
        EXPECT_EQ(form->ComKeyFormat->currentIndex(), c.formatPosition);
        EXPECT_EQ(form->ComDefaultKey->currentIndex(), c.defaultKey);

        QRadioButton* choices[] = {form->optAUTHO, form->optAUTHS, form->optAUTHB};
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(choices[i]->isChecked(), i == c.authentication) << "choice " << i;
        }
        EXPECT_EQ(form->optAUTHB->isVisibleTo(form.get()), c.thirdShown);
        EXPECT_EQ(form->labAuthBoth->isVisibleTo(form.get()), c.thirdShown);
        if (c.thirdShown) {
            EXPECT_EQ(form->labAuthBoth->text().toStdString(), c.thirdCaption);
        }
        EXPECT_EQ(form->SSFrameAUTH->height(), c.frameHeight);

        // "passphrase" has ten characters and must arrive whole even in the family 3 case whose
        // limit for that box is 5.
        EXPECT_EQ(KeyTexts(), (std::vector<std::string>{"k1", "k2", "k3", "k4", "passphrase"}));
        for (int key = 1; key <= 4; ++key) {
            EXPECT_EQ(KeyBoxLimit(Key(key)), c.wepLength) << "box " << key;
        }
        EXPECT_EQ(KeyBoxLimit(Key(5)), c.preSharedLength);
        EXPECT_EQ(form->focusWidget(), &form->txtWlanESSID(1));
    }
}

// What is enabled follows the camera's security mode in every form.
TEST_P(NewerWirelessSetupTest, EnabledStatesFollowTheSecurityMode) {
    // Mode 1 is WEP and opens the lists, the four WEP keys and the Open and Shared choices; modes
    // 2 and 3 open only the pre-shared key; mode 0 opens none of them. The connection codes are
    // picked so that the mode exists in the list: family 1 needs Infrastructure for mode 2.
    const struct {
        std::int32_t family;
        std::int32_t connection;
        std::int32_t mode;
        bool openShared, lists, wepKeys, preShared;
    } cases[] = {
        {3, 2, 0, false, false, false, false}, {3, 2, 1, true, true, true, false},
        {3, 2, 2, false, false, false, true},  {5, 0, 0, false, false, false, false},
        {5, 0, 1, true, true, true, false},    {5, 0, 2, false, false, false, true},
        {5, 1, 3, false, false, false, true},  {0, 0, 0, false, false, false, false},
        {0, 0, 1, true, true, true, false},    {1, 0, 2, false, false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("family " + std::to_string(c.family) + " mode " + std::to_string(c.mode));
        SetUpCamera(c.family, Wireless("1", c.connection, 1, c.mode, 0, 0, 0, 1));
        // Makes sure the mode really was selected, so that the enabled states below belong to it
        // and not to an empty selection.
        EXPECT_EQ(form->ComSecurityMode->currentIndex(), c.mode);
        EXPECT_EQ(form->optAUTHO->isEnabled(), c.openShared);
        EXPECT_EQ(form->optAUTHS->isEnabled(), c.openShared);
        // Family 3 is left out of the third choice's check because its form hides that button.
        if (c.family == 0 || c.family == 1) {
            EXPECT_EQ(form->optAUTHB->isEnabled(), c.openShared);
        }
        if (c.family == 5) {
            // The security list's handling: never in WEP, not in WPA either.
            EXPECT_FALSE(form->optAUTHB->isEnabled());
        }
        for (QWidget* list : {static_cast<QWidget*>(form->ComEncryptionMode),
                              static_cast<QWidget*>(form->ComKeyFormat),
                              static_cast<QWidget*>(form->ComDefaultKey)}) {
            EXPECT_EQ(list->isEnabled(), c.lists) << list->objectName().toStdString();
        }
        for (int key = 1; key <= 4; ++key) {
            EXPECT_EQ(Key(key).isEnabled(), c.wepKeys) << "box " << key;
        }
        EXPECT_EQ(Key(5).isEnabled(), c.preShared);
    }
}

TEST_P(NewerWirelessSetupTest, WirelessOffDisablesTheBasicControlsAndKeepsTheFocusAway) {
    // Only "1" counts as on in these tests. An empty value is off and is written back as "0",
    // while "2" and "on" are also off but stay stored as they came.
    const struct {
        std::int32_t family;
        std::string enable;
        std::string stored;
    } cases[] = {{3, "", "0"}, {3, "0", "0"}, {5, "2", "2"}, {5, "on", "on"}};
    for (const auto& c : cases) {
        SCOPED_TRACE("family " + std::to_string(c.family) + " WirelessEnable \"" + c.enable + "\"");
        // Gives the focus a starting place outside the SSID box, where a set-up with wireless on
        // would put it.
        form->CmdNext(4).setFocus();
        SetUpCamera(c.family, Wireless(c.enable, 0, 1, 1, 0, 1, 0, 1));
        EXPECT_EQ(context->settings.WirelessEnable, c.stored);
        EXPECT_TRUE(form->optWLanSetD->isChecked());
        // The switch itself stays usable, so wireless can still be turned on from this page.
        EXPECT_TRUE(form->optWLanSetE->isEnabled());
        // The list type is spelled out because the controls are of different classes and share
        // only the QWidget base.
        for (QWidget* control : std::initializer_list<QWidget*>{
                 form->optConnectionModeI, form->optConnectionModeA, &form->txtWlanESSID(1),
                 &form->CboChannel(1), form->ComSecurityMode, form->optAUTHO, form->optAUTHS}) {
            EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();
        }
        // The keys page keeps the states of the WEP mode.
        EXPECT_TRUE(form->ComEncryptionMode->isEnabled());
        EXPECT_TRUE(Key(1).isEnabled());
        EXPECT_FALSE(Key(5).isEnabled());
        EXPECT_EQ(form->ShownPage(), 5);
        EXPECT_NE(form->focusWidget(), &form->txtWlanESSID(1));
    }
}

TEST_P(NewerWirelessSetupTest, Family5DefaultKeyBelowOneBecomesOne) {
    // A negative key is shown as the first one and rewritten: -2 gives position 0 and is stored as
    // 1. Zero also shows position 0 but stays 0 in the settings, so position 0 alone does not tell
    // what is stored.
    const struct {
        std::int32_t stored;
        int position;
        std::int32_t after;
    } cases[] = {{-2, 0, 1}, {0, 0, 0}, {1, 0, 1}, {4, 3, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE("DefaultKey " + std::to_string(c.stored));
        SetUpCamera(5, Wireless("1", 0, 1, 1, 0, 0, 0, c.stored));
        EXPECT_EQ(form->ComDefaultKey->currentIndex(), c.position);
        EXPECT_EQ(context->settings.DefaultKey, c.after);
    }
    // Other families keep what the camera holds.
    SetUpCamera(3, Wireless("1", 2, 1, 1, 0, 1, 0, -2));
    EXPECT_EQ(context->settings.DefaultKey, -2);
}

// Codes without an entry in their list select nothing; the page still opens.
TEST_P(NewerWirelessSetupTest, CodesOutsideTheListsSelectNothing) {
    // Channel 11 still has an entry, so 12 is the first one past the end. Channel 0 is not in this
    // table because it is the Auto entry in families 3 and 5.
    for (const std::int32_t family : {3, 5, 0}) {
        for (const std::int32_t channel : {12, 13, 14, -1}) {
            SCOPED_TRACE("family " + std::to_string(family) + " channel " +
                         std::to_string(channel));
            SetUpCamera(family, Wireless("1", 0, channel, 1, 0, 0, 0, 1));
            EXPECT_EQ(form->CboChannel(1).currentIndex(), -1);
            EXPECT_EQ(form->ShownPage(), 5);
        }
    }
    // Most codes are the first past the end of their list. Family 3 has four encryption entries at
    // 0 to 3, so 4 misses; its default keys run to 4, so 5 misses, whereas family 0 counts keys
    // from 0 and already misses at 4.
    const struct {
        std::int32_t family;
        std::int32_t connection;
        std::int32_t security, encryption, format, defaultKey;
    } cases[] = {
        {3, 2, 3, 4, 2, 5},   // no fourth mode, fifth encryption, third format
        {5, 0, 4, 2, 2, -1},  // -1 becomes key 1; the others have no entry
        {0, 0, 3, 2, 2, 4},     {1, 1, 2, 2, 2, 4},  // no WPA in Adhoc
        {3, 2, -1, -1, -1, -3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("family " + std::to_string(c.family) + " security " +
                     std::to_string(c.security));
        SetUpCamera(c.family, Wireless("1", c.connection, 1, c.security, 0, c.encryption, c.format,
                                       c.defaultKey));
        EXPECT_EQ(form->ComSecurityMode->currentIndex(), -1);
        EXPECT_EQ(form->ComEncryptionMode->currentIndex(), -1);
        EXPECT_EQ(form->ComKeyFormat->currentIndex(), -1);
        // Family 5 turns -1 into key 1 before selecting, which gives position 0; in the other
        // families the code finds no entry.
        EXPECT_EQ(form->ComDefaultKey->currentIndex(), c.family == 5 ? 0 : -1);
        EXPECT_EQ(form->ShownPage(), 5);
    }
}

// A camera's form never depends on the camera set up before it.
TEST_P(NewerWirelessSetupTest, ALaterCameraOfAnotherFamilyGetsItsOwnForm) {
    // Family 5 comes first because it leaves the most to undo for family 3: four security modes,
    // reversed key formats, a visible third choice and the taller frame.
    SetUpCamera(5, Wireless("1", 1, 1, 3, 2, 0, 0, 1));
    SetUpCamera(3, Wireless("1", 2, 1, 2, 0, 3, 0, 1));
    EXPECT_EQ(Items(*form->ComSecurityMode),
              Texts("Page5", {"ComSecurityMode1", "ComSecurityMode2", "ComSecurityMode3"}));
    EXPECT_EQ(Items(*form->ComKeyFormat), Texts("Page6", {"ComKeyFormat1", "ComKeyFormat2"}));
    EXPECT_EQ(form->ComEncryptionMode->count(), 4);
    EXPECT_FALSE(form->optAUTHB->isVisibleTo(form.get()));
    EXPECT_FALSE(form->labAuthBoth->isVisibleTo(form.get()));
    EXPECT_EQ(form->SSFrameAUTH->height(), kAuthFrameTwoChoicesHeight);
    for (int key = 1; key <= 5; ++key) {  // TKIP HEX
        EXPECT_EQ(KeyBoxLimit(Key(key)), 64) << "box " << key;
    }

    // Family 5 is set up again so that family 0 inherits its caption for the third choice, taken
    // from ComSecurityMode3, and has to put its own labAuthBoth text back.
    SetUpCamera(5, Wireless("1", 1, 1, 3, 2, 0, 0, 1));
    SetUpCamera(0, Wireless("1", 1, 3, 1, 0, 0, 0, 0));  // Adhoc: two modes
    EXPECT_EQ(form->labAuthBoth->text().toStdString(), Text("Page5", "labAuthBoth"));
    EXPECT_EQ(form->ComSecurityMode->count(), 2);
    EXPECT_EQ(Items(form->CboChannel(1)), Channels(false));
    SetUpCamera(1, Wireless("1", 0, 3, 2, 0, 0, 0, 0));  // Infrastructure: three
    EXPECT_EQ(form->ComSecurityMode->count(), 3);
    EXPECT_EQ(form->ComSecurityMode->currentIndex(), 2);
    // Coming from family 1, this set-up must bring back the Auto entry, so that channel 0 finds
    // position 0 again, and unlock the switch that families 0 and 1 disable.
    SetUpCamera(5, Wireless("1", 0, 0, 1, 0, 0, 0, 1));
    EXPECT_EQ(Items(form->CboChannel(1)), Channels(true));
    EXPECT_EQ(form->CboChannel(1).currentIndex(), 0);
    EXPECT_TRUE(form->optWLanSetD->isEnabled());
    EXPECT_EQ(form->ComSecurityMode->count(), 4);
}

TEST_P(NewerWirelessSetupTest, KeysLongerThanTheirLengthStayWhole) {
    CameraSettings wireless = Wireless("1", 0, 1, 1, 0, 0, 0, 1);  // family 5: 64 bit ASCII
    SetUpCamera(5, wireless);
    // Set after SetUpCamera, which writes "k1" itself. For the same reason the set-up is then run
    // directly: another SetUpCamera call would replace the long key.
    context->settings.WepKey1 = "abcdefghijklm";
    setup.SetUp(WirelessForm::Family5);
    // All 13 characters stay although the limit is 5. QLineEdit's own maxLength cuts text that is
    // too long, so setting it to the key length before or after filling the box would lose part of
    // the camera's key.
    EXPECT_EQ(Key(1).text().toStdString(), "abcdefghijklm");
    EXPECT_EQ(KeyBoxLimit(Key(1)), 5);
}

}  // namespace
}  // namespace pv::wizard::test
