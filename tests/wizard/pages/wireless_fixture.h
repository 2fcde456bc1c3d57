// The wizard window with its page flow, the wireless pages' handling
// joined to their controls and the newer page's set-up, as the program
// joins them; with or without a small Config.ini whose texts differ from the
// built-in ones, so a test sees where a text came from.
#pragma once

#include <QComboBox>
#include <QLineEdit>

#include <string>
#include <vector>

#include "app_environment.h"
#include "wizard/pages/key_box_limit.h"
#include "wizard/pages/newer_wireless_setup.h"
#include "wizard/pages/wireless_controls.h"
#include "wizard/pages/wireless_lists.h"
#include "wizard_fixture.h"

namespace pv::wizard::test {

inline constexpr std::string_view kWirelessTextsIni =
    "[Page5]\n"
    "CboChannel=Automatic\n"
    "ComSecurityMode1=Off\n"
    "ComSecurityMode2=WEP key\n"
    "ComSecurityMode3=WPA personal\n"
    "ComSecurityMode4=WPA-PSK mode\n"
    "ComSecurityMode5=WPA2-PSK mode\n"
    "labAuthBoth=Open or shared\n"
    "[Page6]\n"
    "ComEncryptionMode1=Off\n"
    "ComEncryptionMode2=64\n"
    "ComEncryptionMode3=128\n"
    "ComEncryptionMode4=TKIP mode\n"
    "ComKeyFormat1=Hexadecimal\n"
    "ComKeyFormat2=Text\n";

class WirelessFixture : public WizardFlowFixture {
protected:
    WirelessFixture()
        : wireless(*context), setup(*context, [this](int page) { flow->ShowWizardPage(page); }) {}

    void WithConfigIni(bool present) {
        if (present) {
            UseConfigIni(kWirelessTextsIni);
        }
    }
    // The text a list entry of the key has here.
    std::string Text(std::string_view section, std::string_view key) const {
        return WirelessText(*context, section, key);
    }
    static std::vector<std::string> Items(const QComboBox& list) {
        std::vector<std::string> texts;
        for (int i = 0; i < list.count(); ++i) {
            texts.push_back(list.itemText(i).toStdString());
        }
        return texts;
    }
    std::vector<std::string> Channels(bool withAuto) const {
        std::vector<std::string> texts;
        if (withAuto) {
            texts.push_back(Text("Page5", "CboChannel"));
        }
        for (int channel = 1; channel <= 11; ++channel) {
            texts.push_back(std::to_string(channel));
        }
        return texts;
    }
    QLineEdit& Key(int key) const { return form->txtWirelessWepKey(key); }
    // Every key box of the keys page set to a limit no rule gives.
    void MarkKeyLimits() const {
        for (int key = 1; key <= 5; ++key) {
            SetKeyBoxLimit(Key(key), 99);
        }
    }

    WirelessControls wireless;
    NewerWirelessSetup setup;
};

}  // namespace pv::wizard::test
