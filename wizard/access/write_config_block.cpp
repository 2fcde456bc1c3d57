// Families 0 and 1: the settings go into the image control's copy of the
// configuration block, which is then sent to the camera in one transfer.
#include "pv/common/bit_helpers.h"
#include "wizard/access/config_block_fields.h"
#include "wizard/access/write_steps.h"

namespace pv::wizard::write_steps {

namespace {

// The port of the configuration block's session.
constexpr std::int32_t kBlockSessionPort = 8481;
// A fixed address: bits 0, 4, 12 and 14 of the address mode word.
constexpr std::int32_t kFixedAddressMode = 0x5011;

// Bits of the WEP flag word and of the WPA flag word.
constexpr std::uint8_t kHexKeysBit = 8;
constexpr std::uint8_t kDefaultKeyLowBit = 9;
constexpr std::uint8_t kDefaultKeyHighBit = 10;
constexpr std::uint8_t kWepOnBit = 15;
constexpr std::uint8_t kWpaWepInUseBit = 0;
constexpr std::uint8_t kWpaPreSharedKeyBit = 1;

constexpr std::int32_t kSecurityWep = 1;
constexpr std::int32_t kSecurityPreSharedKey = 2;

void SetBit(std::int32_t& word, std::uint8_t bit, bool on) {
    if (on) {
        common::BitSetLong(word, bit);
    } else {
        common::BitClearLong(word, bit);
    }
}

void WriteNewerWireless(ImageControlClient& cam, const CameraSettings& s) {
    cam.SetConfigValue(field::kConnectionMode, s.ConnectionMode != 0 ? 1 : 0);
    cam.SetConfigValue(field::kSsid, s.SSID);
    cam.SetConfigValue(field::kChannel, s.Channel);

    std::int32_t wepFlags = s.WepFlags;
    std::int32_t wpaFlags = s.WpaFlags;
    SetBit(wpaFlags, kWpaPreSharedKeyBit, s.SecurityMode == kSecurityPreSharedKey);
    SetBit(wpaFlags, kWpaWepInUseBit, s.SecurityMode == kSecurityWep);
    SetBit(wepFlags, kWepOnBit, s.SecurityMode == kSecurityWep);

    cam.SetConfigValue(field::kAuthentication, s.Authentication);

    // The newer pages keep 0 for HEX keys, anything else for text.
    const bool hex = s.KeyFormat == 0;
    SetBit(wepFlags, kHexKeysBit, hex);
    const auto& keyFields = hex ? field::kHexKeys : field::kAsciiKeys;
    const std::string* keys[] = {&s.WepKey1, &s.WepKey2, &s.WepKey3, &s.WepKey4};
    for (std::size_t i = 0; i < 4; ++i) {
        cam.SetConfigValue(keyFields[i], *keys[i]);
    }

    if (s.DefaultKey >= 0 && s.DefaultKey <= 3) {
        SetBit(wepFlags, kDefaultKeyLowBit, (s.DefaultKey & 1) != 0);
        SetBit(wepFlags, kDefaultKeyHighBit, (s.DefaultKey & 2) != 0);
    }

    cam.SetConfigValue(field::kWepFlags, wepFlags);
    cam.SetConfigValue(field::kKeyLengths, s.KeyLengths);
    cam.SetConfigValue(field::kWpaFlags, wpaFlags);
    cam.SetConfigValue(field::kPreSharedKey, s.PreSharedKey);
}

void WriteOlderWireless(ImageControlClient& cam, const CameraSettings& s) {
    cam.SetConfigValue(field::kConnectionMode, s.ConnectionMode != 0 ? 1 : 0);
    cam.SetConfigValue(field::kSsid, s.SSID);
    cam.SetConfigValue(field::kChannel, s.Channel);

    std::int32_t wepFlags = s.WepFlags;
    // The older pages keep 1 for HEX keys; only key 1 is written.
    const bool hex = s.KeyFormat == 1;
    SetBit(wepFlags, kHexKeysBit, hex);
    cam.SetConfigValue(hex ? field::kHexKeys[0] : field::kAsciiKeys[0], s.WepKey1);
    // Key 1 is the default key, and WEP is on.
    common::BitClearLong(wepFlags, kDefaultKeyLowBit);
    common::BitClearLong(wepFlags, kDefaultKeyHighBit);
    common::BitSetLong(wepFlags, kWepOnBit);
    cam.SetConfigValue(field::kWepFlags, wepFlags);
}

}  // namespace

void WriteConfigBlock(const WriteCameraAccess& access) {
    ImageControlClient& cam = access.cam;
    const CameraSettings& s = access.settings;
    if (BlockWirelessSupported(s.WirelessSupport)) {
        if (s.WpaCapable != 0) {
            WriteNewerWireless(cam, s);
        } else {
            WriteOlderWireless(cam, s);
        }
    }
    cam.SetConfigValue(field::kAdminId, s.AdminID);
    cam.SetConfigValue(field::kAdminPassword, s.AdminPassword);
    cam.SetConfigValue(field::kPrimaryDns, s.PrimaryDNS);
    cam.SetConfigValue(field::kSecondaryDns, s.SecondaryDNS);
    cam.SetConfigValue(field::kGateway, s.DefaultGateway);
    cam.SetConfigValue(field::kMask, s.SubnetMask);
    cam.SetConfigValue(field::kAddressMode, kFixedAddressMode);
    cam.SetConfigValue(field::kAddress, s.IPAddress);

    cam.Protocol(0);
    cam.RemotePort(kBlockSessionPort);
    WithOneRetry("the settings block", [&cam] { return cam.SetConfig(1, 0) == kControlDone; });
    PauseAndRestart(access);
}

}  // namespace pv::wizard::write_steps
