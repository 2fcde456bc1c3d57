// The clients of the three controls a camera slot holds: the image control
// (ImageServer), the MPEG-4 viewer control (ZelViewer) and the family-5
// MPEG-4 control (CIM4V). Each lists the members it calls, so a test can
// check every DISPID against the registered control's names.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "platform/dispatch/control_client.h"

namespace pv::viewer {

using dispatch::ClientMember;
using dispatch::ControlCallError;
using dispatch::ControlClient;

// The ProgIDs the viewer creates its controls by.
inline constexpr std::string_view kImageControlProgId = "Pictavox.Image.1";
inline constexpr std::string_view kZelViewerProgId = "ZELVIEWER.ZelViewerCtrl.1";
inline constexpr std::string_view kIm4ViewerProgId = "IM4ViewerCtl.CIM4V";

// The image control's one event: GetImageEvent(code).
inline constexpr dispatch::DispId kGetImageEvent = 2;

class ImageControlClient : public ControlClient {
public:
    using ControlClient::ControlClient;
    static std::span<const ClientMember> Members();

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
    void RemoteHost(const std::string& host);
    void RemotePort(std::int32_t port);
    void UserName(const std::string& name);
    void Password(const std::string& password);
    void Protocol(std::int32_t family);
    void LocalCamera(bool local);
    void DeviceSerialNo(const std::string& serial);
    void MACAddress(const std::string& mac);
    bool IsLocalIP(const std::string& address);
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
    // The picture stream and the audio.
    void Run();
    void Stop();
    void PlayMode(std::int32_t mode);
    void RunAudio();
    // The MPEG-4 cameras' web login and port query.
    std::int32_t UlvondLogin(const std::string& user, const std::string& password);
    std::int32_t GetUlvondPort();
    std::int32_t UlvondCPort() const;
    std::int32_t UlvondSPort() const;
    std::int32_t UlvondIPort() const;
    std::string UlvondFWVERSION() const;
    std::int32_t Ulvond_Logout(const std::string& cookie);
    // Switches the MPEG-4 camera's audio on for the session of `cookie`.
    std::int32_t UlvondAudioON(const std::string& cookie);
    // Operating a live camera: the state pages of
    // the web cameras, the output trigger states, pan/tilt and snapshots.
    void CGIAPNAME(const std::string& path);
    // -1 when the page named by CGIAPNAME was read.
    std::int32_t GetCGIConfig(std::int32_t flag);
    std::string GetParameterValue(const std::string& name);
    // -1 when both states were read into `first` and `second`.
    std::int32_t GetOutputTriggerValue(std::int32_t& first, std::int32_t& second);
    // Switches output 1 or 2 on (1) or off (0).
    void SetOutputTriggerValue(std::int32_t output, std::int32_t value);
    // A field of the page read by GetCGIConfig, and sending the page back.
    void SetParameterValue(const std::string& name, const std::string& value);
    void PostCGIConfig(std::int32_t flag);
    // Mails the file named by EMailFileName; the result comes as an image
    // event.
    void SendEmail();
    // Starts a pan/tilt command; its end comes as the event EndPTCmd.
    std::int32_t PT_CMD(std::int32_t command);
    // The next picture as a JPEG file (`resize` 0: unscaled).
    void Capture(const std::string& file, std::int32_t resize);
};

// The image control's event that ends a pan/tilt command: EndPTCmd(status).
inline constexpr dispatch::DispId kEndPTCmd = 10;

// The viewer control's event of a recording file closed at its split limit.
inline constexpr dispatch::DispId kAviFileChange = 9;
// The family-5 control's event of a recording file closed by its split rule
// (two arguments the viewer does not use).
inline constexpr dispatch::DispId kIm4RecordingSplit = 11;
// The viewer control's motion event and its event of a motion picture
// ready for mailing.
inline constexpr dispatch::DispId kZelOnMotion = 7;
inline constexpr dispatch::DispId kZelSendEmail = 8;
// The family-5 control's motion event and its event of a motion picture
// ready for mailing.
inline constexpr dispatch::DispId kIm4MotionDetected = 12;
inline constexpr dispatch::DispId kIm4MotionPictureReady = 13;

class ZelViewerClient : public ControlClient {
public:
    using ControlClient::ControlClient;
    static std::span<const ClientMember> Members();

    void CtrlIndex(std::int32_t index);
    void MainhWnd(std::int32_t window);
    void PreviewhWnd(std::int32_t window);
    void ViewerClose();
    // The camera's sound played, or stopped.
    void AudioStart();
    void AudioStop();

    // The status word (bit 0: stopped), read through the by-reference
    // argument as well as the result.
    std::int32_t Status();
    void SetRemoteIP(const std::string& address);
    void SetID(const std::string& user);
    void SetPwd(const std::string& password);
    // The encoded credential text of the account set.
    std::string encode();
    void SetFirmwareVer(const std::string& version);
    void SetClientCookie(const std::string& cookie);
    void SetBasePortNumber(const std::string& port);
    void SetStreamPortNumber(const std::string& port);
    void ViewerOpen();
    void SetImageSizeEx(std::int32_t window, std::int16_t width, std::int16_t height);
    // Copies the current picture into the control's own buffer, which brings
    // ImageWidth and ImageHeight up to date; the control ignores both
    // arguments.
    void CaptureEx(const std::string& buffer, std::int32_t length);
    std::int32_t ImageWidth() const;
    std::int32_t ImageHeight() const;
    void MotionFileName(const std::string& file);
    void MotionSensitivity(std::int32_t sensitivity);
    void MotionBlockCount(std::int32_t count);
    void MotionDetectMode(std::int32_t bits);
    std::int32_t MotionDetectMode() const;
    void SetMotionBlock(std::int32_t index, std::int32_t left, std::int32_t top, std::int32_t right,
                        std::int32_t bottom);
    void FileSize(std::int32_t megabytes);
    void LockEmailFile(bool locked);
    // Recording: the folder of the next files, the deferred start and stop,
    // and the recording state word (2 started, 1 closed or stop asked for).
    void SetFilePath(const std::string& folder);
    void StartVideoRecord();
    void StopVideoRecord();
    std::int32_t xStatus() const;
    // The picture shown as a bitmap file.
    void Capture(const std::string& file);
};

// The family-5 control has no names of its own in the viewer's use: its
// members are known by DISPID.
class Im4ViewerClient : public ControlClient {
public:
    using ControlClient::ControlClient;
    static std::span<const ClientMember> Members();

    // Draws the camera's picture into `window` at that size (16-bit sizes).
    void DrawInto(std::int32_t window, std::int16_t width, std::int16_t height);
    std::int32_t PictureWidth() const;
    std::int32_t PictureHeight() const;
    // 0 stop, 1 video, 3 video and audio; Apply makes it take effect.
    void PlayMode(std::int32_t mode);
    void ApplyPlayMode();

    void RemoteHost(const std::string& host);
    void RemotePort(std::int32_t port);
    void UserName(const std::string& name);
    void Password(const std::string& password);
    void SettingsPushed(bool pushed);
    void SplitFileMode(std::int32_t mode);
    void SplitFileSize(std::int32_t megabytes);
    void MinReservedSpace(std::int32_t megabytes);
    // The folder the control records into, and its recording start and stop.
    void RecordFolder(const std::string& folder);
    void StartRecording();
    void StopRecording();
    void MotionSensitivity(std::int32_t sensitivity);
    void MotionDetectMode(std::int32_t bits);
    std::int32_t MotionDetectMode() const;
    void MotionBlockCount(std::int32_t count);
    void SetMotionBlock(std::int32_t index, std::int32_t left, std::int32_t top, std::int32_t right,
                        std::int32_t bottom);
    // Nonzero while connected.
    std::int32_t Connected() const;
    void MailingMotionPicture(bool mailing);
    void MotionPictureFile(const std::string& file);
    // The camera's form pages: the page path, reading it, sending it, and
    // the output states it gave as bits (2 output 1, 4 output 2).
    void FormPath(const std::string& path);
    void ReadForm();
    void SendForm();
    // A field of the form to send, and sending it.
    void SetFormValue(const std::string& name, const std::string& value);
    void PostForm();
    std::int32_t OutputStates() const;
    // A snapshot into the file set before.
    void SnapshotFile(const std::string& file);
    void TakeSnapshot();
};

}  // namespace pv::viewer
