// Families 4 and 5: the settings are parameters of the camera's web forms,
// set in the image control's parameter table (as the read left it) and
// posted; a new administrator password is a request of its own.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "pv/common/text_helpers.h"
#include "pv/common/utf.h"
#include "wizard/access/camera_replies.h"
#include "wizard/access/write_steps.h"

namespace pv::wizard::write_steps {

namespace {

// The longest form value the image control posts whole.
constexpr std::size_t kFormValueChars = 63;

// Seconds the control waits for the answer to the network form.
constexpr std::int32_t kNetworkPostTimeOut = 10;
// The connection mode in which a family-4 camera takes a channel.
constexpr std::int32_t kGoformChannelMode = 1;

// Sets CGIAPNAME and posts the parameter table, once more when the camera
// did not take it.
void PostForm(ImageControlClient& cam, const std::string& path, const std::string& what) {
    WithOneRetry(what, [&] {
        cam.CGIAPNAME(path);
        return cam.PostCGIConfig(1) == kControlDone;
    });
}

void AddUser(ImageControlClient& cam, const std::string& id, const std::string& password,
             std::int16_t privilege) {
    WithOneRetry("the new administrator password",
                 [&] { return cam.AddUser(id, password, privilege) == kControlDone; });
}

// The four dot-separated parts of an address; WriteStopped for a text that
// has not exactly four.
std::array<std::string, 4> AddressParts(const std::string& address, std::string_view what) {
    std::vector<std::string> parts;
    std::size_t at = 0;
    while (true) {
        const std::size_t dot = address.find('.', at);
        parts.push_back(address.substr(at, dot - at));
        if (dot == std::string::npos) {
            break;
        }
        at = dot + 1;
    }
    if (parts.size() != 4) {
        throw WriteStopped{std::string(what) + " \"" + address +
                           "\" is not four dot-separated numbers"};
    }
    return {parts[0], parts[1], parts[2], parts[3]};
}

// The image control posts the parameters of the form pages the read fetched;
// a new password's request empties that table. When it lacks the form's
// parameters (a Restart again after such a write stopped), the pages are
// fetched anew, as the read fetches them.
void EnsureFormParameters(ImageControlClient& cam, const std::string& probe) {
    if (!IsFailedReply(cam.GetParameterValue(probe))) {
        return;
    }
    cam.DeviceSerialNo("");
    if (cam.GetConfig(0) != kControlDone || IsFailedReply(cam.GetParameterValue(probe))) {
        throw WriteStopped{"the camera's settings pages could not be read again"};
    }
}

// A text as the system pages' forms carry it: form-encoded, so that "&",
// "=", "+" and "%" in a name or key arrive as typed and add no parameter of
// their own. WriteStopped when the encoded text is longer than the control
// posts whole (the text itself is not named: it may be a key).
std::string FormEncoded(const std::string& text, std::string_view what) {
    std::string encoded = common::Utf16ToUtf8(common::UrlEncode(common::Utf8ToUtf16(text)));
    if (encoded.size() > kFormValueChars) {
        throw WriteStopped{std::string(what) + " is too long for the camera's form"};
    }
    return encoded;
}

}  // namespace

void WriteGoformForm(const WriteCameraAccess& access) {
    ImageControlClient& cam = access.cam;
    const CameraSettings& s = access.settings;
    const bool wireless = NumberWirelessSupported(s.WirelessSupport);
    EnsureFormParameters(cam, "StaticIp");
    if (wireless) {
        cam.SetParameterValue("Mode", std::to_string(s.ConnectionMode));
        cam.SetParameterValue("ESSID", s.SSID);
        if (s.ConnectionMode == kGoformChannelMode) {
            cam.SetParameterValue("Channel", std::to_string(s.Channel));
        }
        cam.SetParameterValue("Encryption", std::to_string(s.EncryptionMode));
        cam.SetParameterValue("Key", cam.Base64En(s.WepKey1));
        cam.SetParameterValue("KeyFormat", std::to_string(s.KeyFormat));
    }
    cam.SetParameterValue("Policy", "Static");
    cam.SetParameterValue("Gateway", s.DefaultGateway);
    cam.SetParameterValue("SubnetMask", s.SubnetMask);
    cam.SetParameterValue("Primary", s.PrimaryDNS);
    cam.SetParameterValue("Second", s.SecondaryDNS);
    cam.SetParameterValue("StaticIp", s.IPAddress);
    cam.TimeOut(kNetworkPostTimeOut);
    PostForm(cam, "/cgi-bin/network_cfg.cgi", "the network settings form");
    if (access.passwordChanged) {
        AddUser(cam, s.AdminID, cam.Base64En(s.AdminPassword), 1);
    }
    PauseAndRestart(access);
}

void WriteSystemPagesForms(const WriteCameraAccess& access) {
    ImageControlClient& cam = access.cam;
    const CameraSettings& s = access.settings;
    // Every address is split before anything is sent: a text that is no
    // address stops the write with the camera untouched.
    struct DottedParameter {
        const char* prefix;
        std::array<std::string, 4> parts;
    };
    const DottedParameter network[] = {
        {"f_Ip", AddressParts(s.IPAddress, "the IP address")},
        {"f_Gateway", AddressParts(s.DefaultGateway, "the default gateway")},
        {"f_Netmask", AddressParts(s.SubnetMask, "the subnet mask")},
        {"f_Dns1_", AddressParts(s.PrimaryDNS, "the primary name server")},
        {"f_Dns2_", AddressParts(s.SecondaryDNS, "the secondary name server")},
    };

    const bool wireless = NumberWirelessSupported(s.WirelessSupport);
    // The texts are encoded before anything is sent, for the same reason.
    struct WirelessTexts {
        std::string enable, ssid, keys[4], preSharedKey;
    } texts;
    if (wireless) {
        texts = {FormEncoded(s.WirelessEnable, "the wireless switch"),
                 FormEncoded(s.SSID, "the wireless network name"),
                 {FormEncoded(s.WepKey1, "WEP key 1"), FormEncoded(s.WepKey2, "WEP key 2"),
                  FormEncoded(s.WepKey3, "WEP key 3"), FormEncoded(s.WepKey4, "WEP key 4")},
                 FormEncoded(s.PreSharedKey, "the pre-shared key")};
    }
    EnsureFormParameters(cam, "f_Ip1");
    if (wireless) {
        cam.SetParameterValue("f_WlanEnable", texts.enable);
        cam.SetParameterValue("f_WlanConnMode", std::to_string(s.ConnectionMode));
        cam.SetParameterValue("f_WlanESSID", texts.ssid);
        cam.SetParameterValue("f_WlanChannel", std::to_string(s.Channel));
        cam.SetParameterValue("f_WlanAuth", std::to_string(s.Authentication));
        cam.SetParameterValue("f_WlanSecMethod", std::to_string(s.SecurityMode));
        cam.SetParameterValue("f_WlanKeyLength", std::to_string(s.EncryptionMode));
        cam.SetParameterValue("f_WlanKeyFormat", std::to_string(s.KeyFormat));
        cam.SetParameterValue("f_WlanDefaultWepKey", DefaultKeyNumber(s.DefaultKey));
        for (std::size_t i = 0; i < 4; ++i) {
            cam.SetParameterValue("f_WlanWepKey" + std::to_string(i + 1), texts.keys[i]);
        }
        cam.SetParameterValue("f_WlanWpaKey", texts.preSharedKey);
        PostForm(cam, "wireless.cgi", "the wireless settings form");
    }

    cam.SetParameterValue("f_IpFrom", "0");
    for (const DottedParameter& address : network) {
        for (std::size_t i = 0; i < 4; ++i) {
            cam.SetParameterValue(address.prefix + std::to_string(i + 1), address.parts[i]);
        }
    }
    cam.TimeOut(kNetworkPostTimeOut);
    PostForm(cam, "system_network.cgi", "the network settings form");
    if (access.passwordChanged) {
        AddUser(cam, s.AdminID,
                FormEncoded(cam.Base64En(s.AdminPassword), "the new administrator password"), 0);
    }
    PauseAndRestart(access);
}

}  // namespace pv::wizard::write_steps
