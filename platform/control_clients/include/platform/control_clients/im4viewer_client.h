// The typed client of the family-5 MPEG-4 control. The control has no names
// of its own in the viewer's use: its members are known by DISPID, the rows
// of its member table name them. A failed call throws
// dispatch::ControlCallError.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/control_clients/client_members.h"

namespace pv::controls {

// The ProgID the viewer creates the family-5 control by.
inline constexpr std::string_view kIm4ViewerProgId = "IM4ViewerCtl.CIM4V";

class Im4ViewerClient : public dispatch::ControlClient {
public:
    using ControlClient::ControlClient;
    // Every member this client calls.
    static std::span<const dispatch::ClientMember> Members();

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

}  // namespace pv::controls
