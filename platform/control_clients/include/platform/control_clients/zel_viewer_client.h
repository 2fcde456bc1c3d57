// The typed client of the MPEG-4 viewer control (_DZelViewer) that both
// programs call it through: the viewer shows and records its MPEG-4 cameras
// with it, the wizard makes the family-3 login's credential token with its
// scrambler. Each member goes to the control by the DISPID of its row in the
// control's member table; a failed call throws dispatch::ControlCallError.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/control_clients/client_members.h"

namespace pv::controls {

// The ProgID the programs create the viewer control by.
inline constexpr std::string_view kZelViewerProgId = "ZELVIEWER.ZelViewerCtrl.1";

class ZelViewerClient : public dispatch::ControlClient {
public:
    using ControlClient::ControlClient;
    // Every member this client calls.
    static std::span<const dispatch::ClientMember> Members();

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

}  // namespace pv::controls
