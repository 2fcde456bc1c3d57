// The wizard's working copy of the one camera being set up. The reader fills
// it per family, the repair dialogs and the pages read and change it, and
// the write sends it to the camera. Text fields hold the camera's texts as
// read; numbers hold the family's own codes. Lives on the UI thread only.
#pragma once

#include <cstdint>
#include <string>

namespace pv::wizard {

struct CameraSettings {
    std::string IPAddress;
    std::string WebPort;
    std::string MacAddress;
    std::int32_t Protocol = 0;
    std::string DeviceName;
    std::string AddressPolicy;
    std::string AdminID;
    // Held in memory only: never shown unmasked, logged or stored.
    std::string AdminPassword;
    std::string SubnetMask;
    std::string DefaultGateway;
    std::string PrimaryDNS;
    std::string SecondaryDNS;
    std::string WirelessSupport;
    std::string WirelessEnable;
    std::int32_t ConnectionMode = 0;
    std::string SSID;
    std::int32_t Channel = 0;
    std::int32_t WepFlags = 0;  // families 0 and 1: the 16-bit WEP flag word
    std::int32_t KeyLengths = 0;
    std::int32_t WpaFlags = 0;
    std::int32_t Authentication = 0;
    std::int32_t SecurityMode = 0;  // 0 none, 1 WEP, 2 pre-shared key
    std::int32_t EncryptionMode = 0;
    std::int32_t KeyFormat = 0;
    std::int32_t DefaultKey = 0;
    std::string WepKey1;
    std::string WepKey2;
    std::string WepKey3;
    std::string WepKey4;
    std::string PreSharedKey;
    std::int16_t WpaCapable = 0;  // -1: the camera takes the newer wireless pages
};

}  // namespace pv::wizard
