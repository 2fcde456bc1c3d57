/*
 * Fills the three summary pages from the settings. Each fill function writes the common account
 * rows at its own label index and then the wireless rows its page has, if any. Passwords and keys
 * go through Masked first, so their labels hold stars.
 */
#include "wizard/pages/summaries.h"

#include <QLabel>

#include <array>

#include "wizard/pages/frm_main.h"

namespace pv::wizard {

namespace {

void Show(QLabel& label, std::string_view text) {
    // A string_view need not end in a null byte, so its length is passed along.
    label.setText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

// The rows every summary has; index 0 on page 7, 1 on page 8, 2 on page 9.
void FillAccountRows(frmMain& form, int index, const CameraSettings& s) {
    Show(form.LblID(index), s.AdminID);
    Show(form.LblPassword(index), Masked(s.AdminPassword));
    Show(form.LblIP(index), s.IPAddress);
    Show(form.LblSubnet(index), s.SubnetMask);
    Show(form.LblDNS1(index), s.PrimaryDNS);
    Show(form.LblDNS2(index), s.SecondaryDNS);
}

}  // namespace

// Gives one star per character, not per byte: "é1" is the three bytes C3 A9 31 and yields two
// stars. Empty text stays empty.
std::string Masked(std::string_view text) {
    std::string stars;
    for (const char byte : text) {
        // Every byte but a UTF-8 continuation byte begins a character.
        if ((static_cast<unsigned char>(byte) & 0xC0U) != 0x80U) {
            stars += '*';
        }
    }
    return stars;
}

void FillSummaryWithoutWireless(frmMain& form, const CameraSettings& settings) {
    FillAccountRows(form, 0, settings);
}

void FillOlderWirelessSummary(frmMain& form, const CameraSettings& settings) {
    FillAccountRows(form, 1, settings);
    Show(form.LblESSID(0), settings.SSID);
    Show(form.LblChannel(0), std::to_string(settings.Channel));
    Show(form.LblWebKey(0), Masked(settings.WepKey1));
}

void FillNewerWirelessSummary(frmMain& form, const CameraSettings& settings, bool wirelessOn) {
    FillAccountRows(form, 2, settings);
    Show(*form.LblWLanSet, wirelessOn ? "Enable" : "Disable");
    Show(form.LblESSID(1), settings.SSID);
    // Channel 0 is the Auto entry in the lists of families 3 and 5.
    Show(form.LblChannel(1), settings.Channel == 0 ? "AUTO" : std::to_string(settings.Channel));
    const std::array<const std::string*, 5> keys = {&settings.WepKey1, &settings.WepKey2,
                                                    &settings.WepKey3, &settings.WepKey4,
                                                    &settings.PreSharedKey};
    // LblWebKey(0) belongs to the older summary, so the keys here start at label 1, with the
    // pre-shared key at 5.
    for (int key = 1; key <= 5; ++key) {
        Show(form.LblWebKey(key), Masked(*keys[static_cast<std::size_t>(key - 1)]));
    }
}

}  // namespace pv::wizard
