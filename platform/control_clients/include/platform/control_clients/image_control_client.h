// The typed client of the image control (IImage) that both programs call it
// through: the viewer for its camera slots, the wizard for the LAN search,
// the address change, the password checks and a camera's configuration. Each
// member is a C++ call that goes to the control by the DISPID of its row in
// the control's member table; a failed call throws dispatch::ControlCallError.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/control_clients/client_members.h"

namespace pv::controls {

// The ProgID the programs create the image control by.
inline constexpr std::string_view kImageControlProgId = "Pictavox.Image.1";

// GetImageEvent's code for one device added to the found-device list.
inline constexpr std::int32_t kDeviceFoundEvent = 27;

// The ends of the control's threaded search, probe and login.
inline constexpr dispatch::DispId kEndSearchDevice = iimage::event::EndSearchDevice;
inline constexpr dispatch::DispId kEndProbeDevice = iimage::event::EndProbeDevice;
inline constexpr dispatch::DispId kEndLoginCamera = iimage::event::EndLoginCamera;

class ImageControlClient : public dispatch::ControlClient {
public:
    using ControlClient::ControlClient;
    // Every member this client calls.
    static std::span<const dispatch::ClientMember> Members();

    // The shown picture.
    void PreviewWidth(std::int32_t value);
    void PreviewHeight(std::int32_t value);
    void PreviewhWnd(std::int32_t value);
    void PreviewDC(std::int32_t value);
    void PreviewLeft(std::int32_t value);
    void PreviewTop(std::int32_t value);
    // The scroll offsets as the control holds them now.
    std::int32_t PreviewLeft() const;
    std::int32_t PreviewTop() const;
    void PreviewTargetLeft(std::int32_t value);
    void PreviewTargetTop(std::int32_t value);
    void DrawImage(bool value);
    void OtherDC(bool value);
    std::int32_t ImageWidth() const;
    std::int32_t ImageHeight() const;
    void DisplayDelay(std::int32_t milliseconds);
    std::int32_t DisplayDelay() const;
    void TimeOut(std::int32_t seconds);
    std::int32_t TimeOut() const;
    // 0 once the control's acquisition thread has ended.
    std::int32_t Status() const;
    void RotateAngle(std::int32_t degrees);
    std::int32_t RotateAngle() const;
    // The pan/tilt head's position.
    std::int32_t PTCoordinatesX() const;
    std::int32_t PTCoordinatesY() const;

    // The camera's address, account and family.
    std::string RemoteHost() const;
    void RemoteHost(const std::string& host);
    std::int32_t RemotePort() const;
    void RemotePort(std::int32_t port);
    std::int32_t RemoteWebPort() const;
    void UserName(const std::string& name);
    void Password(const std::string& password);
    std::int32_t Protocol() const;
    void Protocol(std::int32_t family);
    void LocalCamera(bool local);
    bool LocalCamera() const;
    void DeviceSerialNo(const std::string& serial);
    void MACAddress(const std::string& mac);
    bool IsLocalIP(const std::string& address);
    std::int32_t longErrCode() const;
    std::int32_t Wireless_Support() const;
    // The proxy.
    void ProxyServerAddress(const std::string& address);
    void ProxyPort(std::int32_t port);
    void EnableProxy(bool enabled);
    void BypassProxyServer(bool bypass);
    // Motion detection.
    void MotionDetectMode(std::int32_t bits);
    std::int32_t MotionDetectMode() const;
    void MotionBlockCount(std::int32_t count);
    std::int32_t MotionBlockCount() const;
    void MotionSensitivity(std::int32_t sensitivity);
    void SetMotionBlock(std::int32_t index, std::int32_t left, std::int32_t top, std::int32_t right,
                        std::int32_t bottom);
    void ImageInterval(std::int32_t interval);
    // Recording files.
    void SplitFileMode(std::int32_t mode);
    void SplitFileSpace(std::int32_t megabytes);
    void SplitFileTime(std::int32_t minutes);
    void MinReservedSpace(std::int32_t megabytes);
    // The folder the control writes its recordings into.
    void NormalFilePath(const std::string& folder);
    void StartRecording();
    void StopRecording();
    bool DuringInitRec() const;
    // Mail.
    void EMailFileName(const std::string& file);
    void SetEMailProperty(const std::string& server, const std::string& to, const std::string& from,
                          const std::string& subject);
    void SendMailID(const std::string& user);
    void SendMailPWD(const std::string& password);
    void MailIntervalTime(std::int32_t seconds);
    // Mails the file named by EMailFileName; the result comes as an image
    // event.
    void SendEmail();
    // The picture stream and the audio.
    void Run();
    void Stop();
    void PlayMode(std::int32_t mode);
    void RunAudio();

    // The LAN search and the found-device list.
    std::int32_t SearchDevice(std::int32_t mode, const std::string& sIPAddress);
    std::int32_t ProbeDevice(std::int32_t mode, bool newVal);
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
    std::string FoundLocation() const;
    std::string FoundSubMask() const;
    std::string FoundDefGateway() const;
    // The found device's property bits (0x10 pan/tilt, 0x40 no trigger).
    std::int32_t FoundProp() const;
    // The local adapters.
    std::int32_t SearchLocalIP();
    std::string GetLocalIP(std::int32_t newVal);
    std::string GetLocalMask(std::int32_t newVal);
    std::string GetLocalGW(std::int32_t newVal);
    std::string GetLocalUUID(std::int32_t newVal);
    void SetLocalUUID(std::int32_t newNum, const std::string& newVal);
    // The password checks and the address change over broadcast or multicast.
    std::int32_t IsRequireAuthenticationBroadcast();
    std::int32_t CheckPasswordBroadcast(const std::string& sUserName, const std::string& sPassword);
    std::int32_t CheckPasswordMulticast(const std::string& sUserName, const std::string& sPassword);
    std::int32_t SetIPAddress(const std::string& sIPAddress, const std::string& sSubnetMask,
                              const std::string& sGateway);
    std::int32_t SetIPAddressMulticast(const std::string& sIPAddress,
                                       const std::string& sSubnetMask, const std::string& sGateway,
                                       std::int32_t mode);
    // -1 when the camera took the restart or the return to its factory
    // settings.
    std::int32_t Reset();
    std::int32_t FactoryReset();
    // Firmware: 0 when the camera went into its download mode; the upload of
    // a file by HTTP (-1: the upload started in the control's thread, which
    // UpdataP, the fraction sent, and longErrCode follow).
    std::int32_t RequestDownload();
    std::int32_t UpdateFirmware(const std::string& sFileName);
    double UpdataP() const;
    // Checks the account set in UserName and Password on the camera: on a
    // thread of the control (answered by the event EndLoginCamera) or at
    // once (-1 accepted).
    std::int32_t LoginCamera(bool onThread);
    // A camera's configuration: the control's working copy of it.
    std::int32_t GetConfig(std::int32_t iVal);
    std::int32_t GetConfigValue(std::int32_t iIndex);
    std::string GetConfigValueBSTR(std::int32_t iIndex);
    // A text field (names, addresses, keys) or an integer field of the copy.
    void SetConfigValue(std::int32_t iIndex, const std::string& newVal);
    void SetConfigValue(std::int32_t iIndex, std::int32_t newVal);
    std::int32_t SetConfig(std::int32_t lMode, std::int32_t lChange);
    std::int32_t AddUser(const std::string& sUserName, const std::string& sPassword,
                         std::int16_t siPrivilege);
    std::string Base64En(const std::string& sInDATA);
    std::string Base64De(const std::string& sInDATA);

    // The state pages of the web cameras.
    void CGIAPNAME(const std::string& path);
    // -1 when the page named by CGIAPNAME was read.
    std::int32_t GetCGIConfig(std::int32_t flag);
    std::string GetParameterValue(const std::string& name);
    std::int32_t SetParameterValue(const std::string& sName, const std::string& newVal);
    std::int32_t PostCGIConfig(std::int32_t lflag);
    // The output trigger states, pan/tilt and snapshots of a live camera.
    // -1 when both states were read into `first` and `second`.
    std::int32_t GetOutputTriggerValue(std::int32_t& first, std::int32_t& second);
    // Switches output 1 or 2 on (1) or off (0).
    void SetOutputTriggerValue(std::int32_t output, std::int32_t value);
    // Starts a pan/tilt command; its end comes as the event EndPTCmd.
    std::int32_t PT_CMD(std::int32_t command);
    // The next picture as a JPEG file (`resize` 0: unscaled).
    void Capture(const std::string& file, std::int32_t resize);
    // Rewrites a picture file (source type 0 bitmap, 1 JPEG) at the size
    // given.
    std::int32_t ImageResize(const std::string& file, std::int32_t sourceType, std::int32_t width,
                             std::int32_t height);

    // The MPEG-4 cameras' web login, port query and settings.
    std::int32_t UlvondLogin(const std::string& user, const std::string& password);
    std::int32_t GetUlvondPort();
    // Nonzero when the MPEG-4 camera last asked has a pan/tilt head.
    std::int32_t PT_Support() const;
    std::int32_t UlvondCPort() const;
    std::int32_t UlvondSPort() const;
    std::int32_t UlvondIPort() const;
    std::string UlvondFWVERSION() const;
    std::int32_t Ulvond_Logout(const std::string& cookie);
    // Switches the MPEG-4 camera's audio on for the session of `cookie`.
    std::int32_t UlvondAudioON(const std::string& cookie);
    std::string GetUlvondValue(std::int32_t lComd);
    std::int32_t SetUlvondValue(std::int32_t lComd, const std::string& newVal, std::int32_t BufLen);
    std::int32_t SetUlvondIDPWD(const std::string& sUserID, const std::string& sUserPWD);
};

// One entry of the control's found-device list as both programs' search
// lists show it: FoundIndex selects entry `index`, then its name, address
// and MAC address are read, as the control reports them.
struct FoundDevice {
    std::string name;
    std::string address;
    std::string mac;
};
FoundDevice ReadFoundDevice(ImageControlClient& cam, std::int32_t index);

}  // namespace pv::controls
