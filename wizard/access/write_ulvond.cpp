// Family 3: each setting is one tagged command to the camera; the camera
// applies them itself and is not restarted.
#include <chrono>
#include <string>

#include "wizard/access/write_steps.h"

namespace pv::wizard::write_steps {

namespace {

// One command number with its value as text; `what` serves only the message of a failed write.
struct UlvondSetting {
    std::int32_t command;
    std::string value;
    const char* what;
};

// The length passed along is the value's size in bytes, not in characters. A command refused twice
// makes WithOneRetry throw WriteStopped, which also ends the sending of the settings after it.
void Send(ImageControlClient& cam, const UlvondSetting& setting) {
    WithOneRetry(
        std::string("the ") + setting.what + " (command " + std::to_string(setting.command) + ")",
        [&] {
            return cam.SetUlvondValue(setting.command, setting.value,
                                      static_cast<std::int32_t>(setting.value.size())) ==
                   kControlDone;
        });
}

// ID and password travel in one call, so a retry repeats both.
void SendAccount(ImageControlClient& cam, const CameraSettings& s) {
    WithOneRetry("the administrator account",
                 [&] { return cam.SetUlvondIDPWD(s.AdminID, s.AdminPassword) == kControlDone; });
}

}  // namespace

void WriteUlvond(const WriteCameraAccess& access) {
    ImageControlClient& cam = access.cam;
    const CameraSettings& s = access.settings;
    // A support text that is not a number throws here, before anything has been sent. With
    // wireless, the account is sent whether or not the password was changed.
    if (NumberWirelessSupported(s.WirelessSupport)) {
        SendAccount(cam, s);
        // The commands go out in the order of this table, not of their numbers: 55 comes before
        // 54. Some values are narrowed to two choices: a ConnectionMode of 1 is sent as "1" and
        // any other as "2", and an Authentication other than 1 becomes "0".
        const UlvondSetting wireless[] = {
            {50, s.WirelessEnable == "1" ? "1" : "0", "wireless switch"},
            {51, s.ConnectionMode == 1 ? "1" : "2", "connection mode"},
            {52, s.SSID, "wireless network name"},
            {53, std::to_string(s.Channel), "channel"},
            {55, std::to_string(s.SecurityMode), "security mode"},
            {54, s.Authentication == 1 ? "1" : "0", "authentication"},
            {56, std::to_string(s.EncryptionMode), "encryption"},
            {57, std::to_string(s.KeyFormat), "key format"},
            {58, DefaultKeyNumber(s.DefaultKey), "default key"},
            {59, s.WepKey1, "WEP key 1"},
            {60, s.WepKey2, "WEP key 2"},
            {61, s.WepKey3, "WEP key 3"},
            {62, s.WepKey4, "WEP key 4"},
            {63, s.PreSharedKey, "pre-shared key"},
        };
        for (const UlvondSetting& setting : wireless) {
            Send(cam, setting);
        }
    } else if (access.passwordChanged) {
        // A camera without wireless takes a new password all the same.
        SendAccount(cam, s);
    }
    // These go to cameras with and without wireless. The IP address stands last, so every other
    // setting has been accepted before the camera is told its new address; keep it there when
    // adding commands.
    const UlvondSetting network[] = {
        {23, "0", "fixed address setting"},
        {26, s.SubnetMask, "subnet mask"},
        {27, s.DefaultGateway, "default gateway"},
        {28, s.PrimaryDNS, "primary name server"},
        {29, s.SecondaryDNS, "secondary name server"},
        {24, s.IPAddress, "IP address"},
    };
    for (const UlvondSetting& setting : network) {
        Send(cam, setting);
    }
    // The camera applies the commands itself; it gets time to do so.
    access.runtime.Sleep(std::chrono::milliseconds(1000));
}

}  // namespace pv::wizard::write_steps
