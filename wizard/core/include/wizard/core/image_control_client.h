// The wizard's client of the image control (cam and camWeb): the members it
// calls for the LAN search, the local adapters, the address change, the
// password checks, and reading and writing a camera's configuration per
// family. Each call goes to the control by its DISPID; a failed call throws
// dispatch::ControlCallError.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "platform/dispatch/control_client.h"

namespace pv::wizard {

inline constexpr std::string_view kImageControlProgId = "Pictavox.Image.1";

// The image control's events the wizard handles, by DISPID.
inline constexpr dispatch::DispId kGetImageEvent = 2;
inline constexpr dispatch::DispId kEndSearchDevice = 3;
// GetImageEvent's code for one device added to the found-device list.
inline constexpr std::int32_t kDeviceFoundEvent = 27;

class ImageControlClient : public dispatch::ControlClient {
public:
    using ControlClient::ControlClient;
    static std::span<const dispatch::ClientMember> Members();

    std::string RemoteHost() const;
    void RemoteHost(const std::string& value);
    std::int32_t RemotePort() const;
    void RemotePort(std::int32_t value);
    std::int32_t RemoteWebPort() const;
    std::int32_t Protocol() const;
    void Protocol(std::int32_t value);
    void MACAddress(const std::string& value);
    void UserName(const std::string& value);
    void Password(const std::string& value);
    void DeviceSerialNo(const std::string& value);
    void TimeOut(std::int32_t value);
    void CGIAPNAME(const std::string& value);
    std::int32_t longErrCode() const;
    std::int32_t Wireless_Support() const;
    void FoundIndex(std::int32_t value);
    std::string FoundIPAddress() const;
    std::string FoundDeviceName() const;
    std::string FoundServerModel() const;
    std::string FoundFWVersion() const;
    std::string FoundHWVersion() const;
    std::string FoundROMVersion() const;
    std::string FoundMACAddress() const;
    std::int32_t FoundProtocol() const;
    std::int32_t FoundWebPort() const;
    std::int32_t FoundDevServerStatus() const;
    std::string FoundString(std::int32_t iIndex);
    std::int32_t SearchDevice(std::int32_t mode, const std::string& sIPAddress);
    std::int32_t ProbeDevice(std::int32_t mode, bool newVal);
    std::int32_t SearchLocalIP();
    std::string GetLocalIP(std::int32_t newVal);
    std::string GetLocalMask(std::int32_t newVal);
    std::string GetLocalGW(std::int32_t newVal);
    std::string GetLocalUUID(std::int32_t newVal);
    void SetLocalUUID(std::int32_t newNum, const std::string& newVal);
    std::int32_t IsRequireAuthenticationBroadcast();
    std::int32_t CheckPasswordBroadcast(const std::string& sUserName, const std::string& sPassword);
    std::int32_t CheckPasswordMulticast(const std::string& sUserName, const std::string& sPassword);
    std::int32_t SetIPAddress(const std::string& sIPAddress, const std::string& sSubnetMask,
                              const std::string& sGateway);
    std::int32_t SetIPAddressMulticast(const std::string& sIPAddress,
                                       const std::string& sSubnetMask, const std::string& sGateway,
                                       std::int32_t mode);
    std::int32_t Reset();
    std::int32_t GetConfig(std::int32_t iVal);
    std::int32_t GetConfigValue(std::int32_t iIndex);
    std::string GetConfigValueBSTR(std::int32_t iIndex);
    // A text field (names, addresses, keys) or an integer field of the copy.
    void SetConfigValue(std::int32_t iIndex, const std::string& newVal);
    void SetConfigValue(std::int32_t iIndex, std::int32_t newVal);
    std::int32_t SetConfig(std::int32_t lMode, std::int32_t lChange);
    std::int32_t GetCGIConfig(std::int32_t lflag);
    std::string GetParameterValue(const std::string& sName);
    std::int32_t SetParameterValue(const std::string& sName, const std::string& newVal);
    std::int32_t PostCGIConfig(std::int32_t lflag);
    std::int32_t AddUser(const std::string& sUserName, const std::string& sPassword,
                         std::int16_t siPrivilege);
    std::string Base64En(const std::string& sInDATA);
    std::string Base64De(const std::string& sInDATA);
    std::int32_t GetUlvondPort();
    std::int32_t UlvondLogin(const std::string& sUserName, const std::string& sPassword);
    std::string GetUlvondValue(std::int32_t lComd);
    std::int32_t SetUlvondValue(std::int32_t lComd, const std::string& newVal, std::int32_t BufLen);
    std::int32_t SetUlvondIDPWD(const std::string& sUserID, const std::string& sUserPWD);
};

}  // namespace pv::wizard
