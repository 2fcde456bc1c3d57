/*
 * Supplies the texts of the wireless lists and fills and positions the combo boxes. A text comes
 * from Config.ini when that file is loaded and from the built-in table otherwise. The position of
 * an entry is what the wizard later stores and interprets, so the order of the keys given to
 * FillList matters as much as their texts.
 */
#include "wizard/pages/wireless_lists.h"

#include <QComboBox>
#include <QSignalBlocker>

#include <array>
#include <utility>

namespace pv::wizard {

namespace {

struct BuiltInText {
    std::string_view section;
    std::string_view key;
    std::string_view text;
};

constexpr std::array kBuiltInTexts = {
    BuiltInText{"Page5", "CboChannel", "Auto"},
    BuiltInText{"Page5", "ComSecurityMode1", "None"},
    BuiltInText{"Page5", "ComSecurityMode2", "WEP"},
    BuiltInText{"Page5", "ComSecurityMode3", "WPA_PSK"},
    BuiltInText{"Page5", "ComSecurityMode4", "WPA-PSK"},
    BuiltInText{"Page5", "ComSecurityMode5", "WPA2-PSK"},
    BuiltInText{"Page5", "labAuthBoth", "Both"},
    BuiltInText{"Page6", "ComEncryptionMode1", "None"},
    BuiltInText{"Page6", "ComEncryptionMode2", "64 bit"},
    BuiltInText{"Page6", "ComEncryptionMode3", "128 bit"},
    BuiltInText{"Page6", "ComEncryptionMode4", "TKIP"},
    BuiltInText{"Page6", "ComKeyFormat1", "HEX"},
    BuiltInText{"Page6", "ComKeyFormat2", "ASCII"},
};

}  // namespace

std::optional<WirelessForm> NewerFormOf(std::int32_t protocol) {
    switch (protocol) {
        case 0:
        case 1:
            return WirelessForm::Families01;
        case 3:
            return WirelessForm::Family3;
        case 5:
            return WirelessForm::Family5;
        default:
            return std::nullopt;
    }
}

std::string_view BuiltInWirelessText(std::string_view section, std::string_view key) {
    for (const BuiltInText& entry : kBuiltInTexts) {
        if (entry.section == section && entry.key == key) {
            return entry.text;
        }
    }
    // An unlisted pair gives an empty text, not an error.
    return {};
}

std::string WirelessText(const WizardContext& context, std::string_view section,
                         std::string_view key) {
    // The two sources are not mixed: with Config.ini present, a key it lacks is not looked up in
    // the built-in table.
    if (context.state.ConfigIniPresent) {
        return context.configIni.Read(section, key);
    }
    return std::string(BuiltInWirelessText(section, key));
}

void FillList(const WizardContext& context, QComboBox& list, std::string_view section,
              std::initializer_list<std::string_view> keys) {
    // Holds back the list's signals while it is cleared and refilled, so that connected slots do
    // not react to passing selections.
    const QSignalBlocker quiet(list);
    list.clear();
    for (std::string_view key : keys) {
        list.addItem(QString::fromStdString(WirelessText(context, section, key)));
    }
    // Qt selects the first entry added to an empty list; this undoes it, so that no entry counts
    // as chosen yet.
    list.setCurrentIndex(-1);
}

// A position outside the list clears the selection: 4 in a list of four entries becomes -1.
void SelectPosition(QComboBox& list, int position) {
    list.setCurrentIndex(position >= 0 && position < list.count() ? position : -1);
}

}  // namespace pv::wizard
