/*
 * Fills the wizard's working copy from the chosen camera. ReadCameraConfig runs one CameraReader,
 * which aims the control at the found device, reads by that device's family and reports an
 * Outcome; the outcome then decides between success, the repair choice, a message box and a silent
 * false. Aiming has to come first, since it selects the found-device record and sets the family
 * the reader branches on. Fields go straight into the caller's CameraSettings as they arrive, so a
 * read that stops halfway leaves new and old values side by side.
 */
#include "wizard/access/read_camera_config.h"

#include <string>

#include "pv/common/bit_helpers.h"
#include "wizard/access/camera_replies.h"
#include "wizard/access/config_block_fields.h"
#include "wizard/access/wireless_bit_layouts.h"

namespace pv::wizard {

namespace {

// Seconds the control waits for each reply of the camera.
constexpr std::int32_t kReadTimeOut = 150;
// The port of the configuration block's session (families 0 and 1).
constexpr std::int32_t kBlockSessionPort = 8481;
// The image control's "done" for a fetched configuration or port query.
constexpr std::int32_t kControlDone = -1;

// The flags word's bit for a wireless interface.
constexpr std::uint8_t kWirelessPresentBit = 29;

// Thrown inside the read when a value cannot be used: a guarded reply of
// "ERROR" or a reply that is no number where a number is expected.
struct UnusableValue {};

// Unreachable means the opening fetch or port query did not report done, and leads to the address
// repair. Failed means a control call threw or a value was unusable, and leads to the message box.
enum class Outcome { Read, Unreachable, Failed, NothingToRead };

// Serves a single read. It holds references to the caller's control, state and settings, which
// must outlive it.
class CameraReader {
public:
    CameraReader(ReadCameraAccess& access, ReadMode mode)
        : cam_(access.cam), state_(access.state), s_(access.settings), mode_(mode) {}

    // Turns the two expected exceptions into Failed, so the helpers below can throw from any
    // depth. Other exceptions pass through to the caller.
    Outcome Run() {
        try {
            Aim();
            switch (s_.Protocol) {
                case kFamilyBlockUdp:
                case kFamilyBlockHttp:
                    return ReadBlock();
                case kFamilyUlvond:
                    return ReadUlvond();
                case kFamilyGoform:
                    return ReadGoform();
                case kFamilySystemPages:
                    return ReadSystemPages();
                default:
                    return Outcome::NothingToRead;
            }
        } catch (const UnusableValue&) {
            return Outcome::Failed;
        } catch (const dispatch::ControlCallError&) {
            return Outcome::Failed;
        }
    }

    const std::string& FoundAddress() const { return foundAddress_; }

private:
    // Points the control at the chosen row's camera.
    void Aim() {
        cam_.TimeOut(kReadTimeOut);
        // SelectedCamera counts from 1 and the found-device index from 0, so row 1 becomes index
        // 0. This must precede the Found... calls, which answer for the selected record.
        cam_.FoundIndex(state_.SelectedCamera - 1);
        foundAddress_ = cam_.FoundIPAddress();
        // After a repair the camera is at the working copy's new address, while the search record
        // supplies the one it was found at.
        cam_.RemoteHost(mode_ == ReadMode::ChosenCamera ? foundAddress_ : s_.IPAddress);
        cam_.MACAddress(cam_.FoundMACAddress());
        s_.Protocol = cam_.FoundProtocol();
    }

    Outcome ReadBlock() {
        // Family 1 is read through protocol 0 as well; s_.Protocol still holds the family that was
        // found.
        cam_.Protocol(kFamilyBlockUdp);
        cam_.RemotePort(kBlockSessionPort);
        s_.DeviceName = cam_.FoundDeviceName();
        // Fetches the block whose fields are picked out below, so it has to succeed before any
        // GetConfigValue call.
        if (cam_.GetConfig(0) != kControlDone) {
            return Outcome::Unreachable;
        }
        s_.AddressPolicy =
            BooleanText(AddressModeWord{cam_.GetConfigValue(field::kAddressMode)}.FixedAddress());
        s_.IPAddress = cam_.GetConfigValueBSTR(field::kAddress);
        s_.DefaultGateway = cam_.GetConfigValueBSTR(field::kGateway);
        s_.SubnetMask = cam_.GetConfigValueBSTR(field::kMask);
        s_.MacAddress = cam_.FoundMACAddress();
        s_.AdminID = cam_.GetConfigValueBSTR(field::kAdminId);
        s_.AdminPassword = cam_.GetConfigValueBSTR(field::kAdminPassword);
        s_.PrimaryDNS = AddressOrEmpty(cam_.GetConfigValueBSTR(field::kPrimaryDns));
        s_.SecondaryDNS = AddressOrEmpty(cam_.GetConfigValueBSTR(field::kSecondaryDns));
        // Bit 29 of the flags word tells whether there is a wireless interface: 0x20000000 has it
        // set. Without it the wireless fields keep their earlier values.
        const bool wireless =
            common::BitTestLong(cam_.GetConfigValue(field::kFlags), kWirelessPresentBit);
        s_.WirelessSupport = BooleanText(wireless);
        if (wireless) {
            ReadBlockWireless();
        }
        return Outcome::Read;
    }

    void ReadBlockWireless() {
        s_.ConnectionMode = cam_.GetConfigValue(field::kConnectionMode);
        s_.SSID = cam_.GetConfigValueBSTR(field::kSsid);
        s_.Channel = cam_.GetConfigValue(field::kChannel);
        // The cast keeps the low 16 bits, which hold all the flags. For example, 0x8105 means WEP
        // on (bit 15), HEX keys (bit 8) and a 5-byte key 1 (low byte).
        const WepFlagWord flags{static_cast<std::int16_t>(cam_.GetConfigValue(field::kWepFlags))};
        s_.WepFlags = flags.word;
        s_.KeyLengths = cam_.GetConfigValue(field::kKeyLengths);
        s_.WpaFlags = cam_.GetConfigValue(field::kWpaFlags);
        s_.PreSharedKey = cam_.GetConfigValueBSTR(field::kPreSharedKey);
        // A non-empty pre-shared key is what marks the camera as WPA capable; -1 stands for true.
        s_.WpaCapable = s_.PreSharedKey.empty() ? 0 : -1;
        // The two branches store KeyFormat with opposite meanings: HEX keys give 0 here and 1
        // below. KeyFormat can therefore be understood only together with WpaCapable.
        if (s_.WpaCapable != 0) {
            // The newer pages: 1 means ASCII keys here.
            s_.KeyFormat = flags.HexKeys() ? 0 : 1;
            s_.Authentication = cam_.GetConfigValue(field::kAuthentication);
            // WEP wins when both are flagged. With WEP off, a WPA word of 2 (bit 1) gives mode 2,
            // and a word of 0 gives mode 0.
            s_.SecurityMode = flags.WepOn()                                  ? 1
                              : WpaFlagWord{s_.WpaFlags}.PreSharedKeyInUse() ? 2
                                                                             : 0;
            // Lengths 13, 0, 0, 0 give 1 (128-bit); a 5-byte key among the four, or no lengths at
            // all, gives 0 (64-bit).
            s_.EncryptionMode = NewerPagesKeySize(FourKeyLengths(flags, s_.KeyLengths));
            const auto& keyFields = s_.KeyFormat != 0 ? field::kAsciiKeys : field::kHexKeys;
            s_.WepKey1 = cam_.GetConfigValueBSTR(keyFields[0]);
            s_.WepKey2 = cam_.GetConfigValueBSTR(keyFields[1]);
            s_.WepKey3 = cam_.GetConfigValueBSTR(keyFields[2]);
            s_.WepKey4 = cam_.GetConfigValueBSTR(keyFields[3]);
            // Counts from 0 here: bits 9 and 10 both set give 3.
            s_.DefaultKey = flags.DefaultKey();
        } else {
            // The older pages: 1 means HEX keys, and only key 1 is shown.
            s_.KeyFormat = flags.HexKeys() ? 1 : 0;
            // Holds key 1's length in bytes (0, 5 or 13) in this branch, not the 0 or 1 size code
            // of the newer pages.
            s_.EncryptionMode = flags.Key1Length();
            s_.WepKey1 = cam_.GetConfigValueBSTR(flags.HexKeys() ? field::kHexKeys[0]
                                                                 : field::kAsciiKeys[0]);
        }
    }

    // Reads one value per numbered command, once the port query shows that the camera answers. A
    // failed reply to any Command ends the read, with the fields before it already replaced.
    // DeviceName, AdminID and AdminPassword are not touched.
    Outcome ReadUlvond() {
        cam_.Protocol(kFamilyUlvond);
        cam_.RemotePort(cam_.RemoteWebPort());
        if (cam_.GetUlvondPort() != kControlDone) {
            return Outcome::Unreachable;
        }
        cam_.MACAddress(cam_.FoundMACAddress());
        s_.AddressPolicy = Command(30);
        s_.IPAddress = Command(31);
        s_.DefaultGateway = Command(34);
        s_.SubnetMask = Command(33);
        s_.MacAddress = Command(32);
        s_.PrimaryDNS = AddressOrEmpty(Command(35));
        s_.SecondaryDNS = AddressOrEmpty(Command(36));
        // Has to stay ahead of the next line. Its own reply is not examined, so a failed one does
        // not end the read here.
        cam_.GetUlvondValue(83);  // refreshes the status block that Wireless_Support reads
        s_.WirelessSupport = std::to_string(cam_.Wireless_Support());
        s_.WirelessEnable = Command(65);
        s_.ConnectionMode = Number(Command(66));
        s_.SSID = Command(67);
        s_.Channel = Number(Command(68));
        s_.Authentication = Number(Command(69));
        s_.SecurityMode = Number(Command(70));
        s_.EncryptionMode = Number(Command(71));
        s_.KeyFormat = Number(Command(72));
        const std::string defaultKey = Command(73);
        // An empty reply counts as 0 and does not go through Number, which throws for a reply that
        // is no number. When written back, DefaultKeyNumber sends key 1 for 0.
        s_.DefaultKey = defaultKey.empty() ? 0 : Number(defaultKey);
        s_.WepKey1 = Command(74);
        s_.WepKey2 = Command(75);
        s_.WepKey3 = Command(76);
        s_.WepKey4 = Command(77);
        s_.PreSharedKey = Command(78);
        // The value is not stored, but Command still checks it: a failed reply here makes the
        // whole read Failed.
        Command(79);
        return Outcome::Read;
    }

    // The web families ask with the user name and password, not a serial.
    bool FetchPages(std::int32_t family) {
        cam_.Protocol(family);
        cam_.DeviceSerialNo("");
        cam_.RemotePort(cam_.RemoteWebPort());
        s_.DeviceName = cam_.FoundDeviceName();
        return cam_.GetConfig(0) == kControlDone;
    }

    Outcome ReadGoform() {
        if (!FetchPages(kFamilyGoform)) {
            return Outcome::Unreachable;
        }
        // For this family the administrator's ID and password come from the found-device strings,
        // not from the configuration pages.
        s_.AdminID = Guarded(cam_.FoundString(0));
        s_.AdminPassword = Guarded(cam_.FoundString(1));
        s_.AddressPolicy = Parameter("Policy");
        s_.IPAddress = Parameter("StaticIp");
        s_.DefaultGateway = Parameter("Gateway");
        s_.SubnetMask = Parameter("SubnetMask");
        s_.MacAddress = Guarded(cam_.FoundMACAddress());
        // The DNS replies bypass Guarded, unlike the address parameters above, so a failed one
        // does not throw there.
        s_.PrimaryDNS = AddressOrEmpty(cam_.GetParameterValue("Primary"));
        s_.SecondaryDNS = AddressOrEmpty(cam_.GetParameterValue("Second"));
        s_.WirelessSupport = Parameter("WlanEnabled");
        s_.ConnectionMode = Number(Parameter("Mode"));
        s_.SSID = Optional(cam_.GetParameterValue("ESSID"));
        const std::int32_t channel = Number(Parameter("Channel"));
        // Channel 0 is replaced by 1; other numbers are kept, so 6 stays 6.
        s_.Channel = channel == 0 ? 1 : channel;
        s_.EncryptionMode = Number(Parameter("Encryption"));
        const std::string key = cam_.GetParameterValue("Key");
        // The key arrives in Base64. A failed reply is caught before decoding, since its error
        // text would otherwise be decoded as if it were a key.
        s_.WepKey1 = IsFailedReply(key) ? std::string() : cam_.Base64De(key);
        s_.KeyFormat = Number(Parameter("KeyFormat"));
        return Outcome::Read;
    }

    Outcome ReadSystemPages() {
        if (!FetchPages(kFamilySystemPages)) {
            return Outcome::Unreachable;
        }
        // A failed reply still throws in Parameter, but one that is merely no number gives an
        // empty optional and falls through to f_Ip below.
        const std::optional<std::int32_t> addressFrom = NumberOfReply(Parameter("f_IpFrom"));
        // A source of 1 takes the address from the search answer; 0 builds it from f_Ip1 to f_Ip4,
        // so 192, 168, 1 and 20 give 192.168.1.20.
        s_.IPAddress = addressFrom && *addressFrom != 0 ? foundAddress_ : Dotted("f_Ip");
        s_.DefaultGateway = Dotted("f_Gateway");
        s_.SubnetMask = Dotted("f_Netmask");
        s_.MacAddress = Parameter("f_Mac");
        s_.PrimaryDNS = AddressOrEmpty(Dotted("f_Dns1_"));
        s_.SecondaryDNS = AddressOrEmpty(Dotted("f_Dns2_"));
        s_.WirelessSupport = Parameter("f_WlanExist");
        // Only the number 1 goes on to the wireless parameters. Any other reply, even one that is
        // no number, still counts as a successful read, and the remaining wireless fields keep
        // their old values.
        if (NumberOfReply(s_.WirelessSupport) != 1) {
            return Outcome::Read;
        }
        s_.WirelessEnable = Parameter("f_WlanEnable");
        s_.ConnectionMode = Number(Parameter("f_WlanConnMode"));
        s_.SSID = Parameter("f_WlanESSID");
        s_.Channel = Number(Parameter("f_WlanChannel"));
        s_.Authentication = Number(Parameter("f_WlanAuth"));
        s_.SecurityMode = Number(Parameter("f_WlanSecMethod"));
        s_.EncryptionMode = Number(Parameter("f_WlanKeyLength"));
        s_.KeyFormat = Number(Parameter("f_WlanKeyFormat"));
        s_.DefaultKey = Number(Parameter("f_WlanDefaultWepKey"));
        s_.WepKey1 = Parameter("f_WlanWepKey1");
        s_.WepKey2 = Parameter("f_WlanWepKey2");
        s_.WepKey3 = Parameter("f_WlanWepKey3");
        s_.WepKey4 = Parameter("f_WlanWepKey4");
        s_.PreSharedKey = Parameter("f_WlanWpaKey");
        return Outcome::Read;
    }

    // Passes a good reply through and throws for a failed one, so error text cannot end up in the
    // settings as a value.
    static std::string Guarded(std::string reply) {
        if (IsFailedReply(reply)) {
            throw UnusableValue{};
        }
        return reply;
    }
    // A value the camera may lack: it reads as empty, never as "ERROR".
    static std::string Optional(std::string reply) {
        return IsFailedReply(reply) ? std::string() : reply;
    }
    // Throws where no number can be taken from the reply, rather than storing a made-up 0.
    static std::int32_t Number(const std::string& reply) {
        const std::optional<std::int32_t> value = NumberOfReply(reply);
        if (!value) {
            throw UnusableValue{};
        }
        return *value;
    }
    std::string Command(std::int32_t command) { return Guarded(cam_.GetUlvondValue(command)); }
    std::string Parameter(const std::string& name) { return Guarded(cam_.GetParameterValue(name)); }
    // The four parameters <prefix>1 to <prefix>4 joined with dots.
    std::string Dotted(const std::string& prefix) {
        std::string joined;
        for (int part = 1; part <= 4; ++part) {
            // The prefix "f_Dns1_" asks for f_Dns1_1 to f_Dns1_4. A failed part throws, so a
            // partly joined address is not returned.
            joined += (part > 1 ? "." : "") + Parameter(prefix + std::to_string(part));
        }
        return joined;
    }

    ImageControlClient& cam_;
    const WizardState& state_;
    // The caller's own object, not a copy: every assignment is visible outside at once and is not
    // undone on failure.
    CameraSettings& s_;
    ReadMode mode_;
    // Set in Aim. It remains the search answer's address in both modes and is also shown in the
    // read-failure box.
    std::string foundAddress_;
};

}  // namespace

bool ReadCameraConfig(ReadCameraAccess& access, ReadMode mode) {
    ui::HourglassWhile hourglass(access.runtime);
    CameraReader reader(access, mode);
    switch (reader.Run()) {
        case Outcome::Read:
            return true;
        case Outcome::Unreachable:
            // The normal pointer comes back before the dialogs open, because the user has to click
            // in them.
            hourglass.Restore();
            // Calling an empty std::function would throw, so without a handler the read just
            // returns false.
            if (access.showIpRepairChoice) {
                access.showIpRepairChoice();
            }
            // False even when the repair succeeded: the settings have not been read yet, and that
            // takes another call with ReadMode::AfterRepair.
            return false;
        case Outcome::Failed:
            hourglass.Restore();
            access.runtime.MsgBox(
                access.messages.Joined(22, 23) + "(IP:" + reader.FoundAddress() + ")",
                ui::vbOKOnly);
            return false;
        case Outcome::NothingToRead:
            return false;
    }
    return false;
}

}  // namespace pv::wizard
