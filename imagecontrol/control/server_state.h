// The state of one image control that its worker threads share with the
// window thread: every field of the ImageServer object, its member sockets
// and the lock around the recording. Workers hold it by shared ownership, so
// a worker that outlives its control still has valid memory to touch; they
// never see the control object itself.
//
// Flags and numbers are atomics (relaxed order is enough: each is one 32-bit
// value written whole by one side and polled by the other). Texts live in
// fixed-size fields behind their own short locks.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "imagecontrol/control/control_settings.h"
#include "imagecontrol/control/guarded.h"
#include "imagecontrol/net/socket_client.h"
#include "platform/window/window.h"

namespace pv::imagecontrol {

namespace frames {
class FramePipeline;
}

using Int = std::atomic<int32_t>;

// Values of Status.
enum StatusValue : int32_t {
    kStatusIdle = 0,
    kStatusRunning = 2,
    kStatusRecordRequested = 3,
    kStatusRecording = 4,
};

// Values of EndRun (EndAudio uses 0 and 1).
enum EndRunValue : int32_t {
    kEndRunGo = 0,
    kEndRunRequested = 1,
    kEndRunGaveUp = 2,
    kEndRunFirmware = 5,
};

// Camera families, the values of Protocol.
enum Family : int32_t {
    kFamilyProprietary = 0,
    kFamilyHttpJpeg = 1,
    kFamilyHttpMjpeg = 2,
    kFamilyUlvond = 3,
    kFamilyGoform = 4,
    kFamilySystemPages = 5,
    kFamilyPeerServer = 50,
};

// Messages of the control's window that workers post.
inline constexpr uint32_t kMsgImageEvent = window::WM_USER;           // wParam: event code
inline constexpr uint32_t kMsgStartMail = window::WM_USER + 1;        // no arguments
inline constexpr uint32_t kMsgProbeDone = window::WM_USER + 2;        // wParam: result
inline constexpr uint32_t kMsgSearchDone = window::WM_USER + 3;       // wParam: result
inline constexpr uint32_t kMsgLoginDone = window::WM_USER + 4;        // wParam 0, lParam: result
inline constexpr uint32_t kMsgImageConfigDone = window::WM_USER + 5;  // wParam: result
inline constexpr uint32_t kMsgPanTiltDone = window::WM_USER + 7;      // wParam: result
// Posted by a worker to have the control's window repainted.
inline constexpr uint32_t kMsgRepaint = window::WM_USER + 0x40;

// Image event codes of GetImageEvent.
enum ImageEvent : int32_t {
    kEventThreadEnded = 0,
    kEventThreadStarted = 1,
    kEventFirstConnection = 2,
    kEventThreadNotStarted = 4,
    kEventAlreadyRunning = 5,
    kEventMotion = 6,
    kEventRecordOpened = 8,
    kEventRecordClosed = 9,
    kEventRecordOpenFailed = 11,
    kEventSplitLimit = 12,
    kEventRecordStopped = 13,
    kEventDiskLow = 14,
    kEventSnapshotWritten = 15,
    kEventMailStarted = 16,
    kEventMailFailed = 17,
    kEventMailNotStarted = 18,
    kEventMailSent = 19,
    kEventSessionsPaused = 20,
    kEventNoFirstImage = 21,
    kEventLoginRefused = 22,
    kEventFrameArriving = 26,
    kEventDeviceFound = 27,
    kEventImageSizeChanged = 28,
    kEventPanTiltMoved = 29,
    kEventFramesLost = 1000,
};

struct ServerState {
    explicit ServerState(const ControlSettings& settings);
    ServerState(const ServerState&) = delete;
    ServerState& operator=(const ServerState&) = delete;

    // Posts a message to the control's window from any thread; nothing
    // happens once the window is gone.
    void Post(uint32_t msg, int64_t wParam = 0, int64_t lParam = 0) const;
    void PostImageEvent(int32_t code, int64_t lParam = 0) const {
        Post(kMsgImageEvent, code, lParam);
    }

    // Ends a blocked wait in any member socket at once (safe from any thread,
    // also while a worker still uses the socket).
    void CloseAllSockets();

    // Closes the open recording file if there is one, under the recording
    // lock, and posts event 9 (13 before it when the acquisition thread ends
    // the recording). True when a file was open.
    bool CloseRecordingFile(bool stoppedByThread = false);

    // The control's window, the target of every posted message.
    std::atomic<window::Handle> Window{0};

    // Camera connection.
    TextField<260> RemoteHost{"192.168.0.20"};
    TextField<260> SearchAddress{""};
    Int RemotePort{8481};
    Int EnableProxy{0};
    Int BypassProxyServer{1};
    Int SkipAuthQuery{1};
    Int LocalCamera{1};
    Int LockRecord{0};
    Int RecordOpening{0};
    TextField<260> ProxyServerAddress{"192.168.0.20"};
    Int ProxyPort{8080};
    Int TimeOut{3};
    Int ConnTimeOut{3};
    Int MailReplyTimeOut{300};

    // Drawing.
    std::atomic<window::Handle> PreviewhWnd{0};
    std::atomic<window::Handle> PreviewDC{0};
    Int PreviewTop{0}, PreviewLeft{0};
    Int PreviewTargetTop{0}, PreviewTargetLeft{0};
    Int ImageWidth{0}, ImageHeight{0};
    Int PreviewHeight{240}, PreviewWidth{320};
    Int PTCoordinatesX{0}, PTCoordinatesY{0};
    Int FrameRate{30};

    // Account and mail.
    TextField<260> UserName;
    TextField<260> Password;
    TextField<260> MACAddressText{""};
    TextField<260> MailHost{""}, MailTo{""}, MailFrom{""}, MailSubject{""};
    TextField<260> MailCc{""}, MailBcc{""};
    Int MailIntervalTime{0};

    Int RotateAngle{0};
    Int Mirrror{0};
    Int OtherDC{0};
    Int RecordTextMode{0};
    TextField<100> RecordText{""};
    Int RecordTextTransparent{0};
    Int DateWidth{150}, DateHeight{20};

    // Threads and their flags.
    Int Status{kStatusIdle};
    Int ImageConfigBusy{0};
    Int MotionDetectMode{0};
    Int MotionSensitivity{5};
    Int MotionReferenceValid{0};
    Int MailBusy{0};
    Int EndRun{kEndRunGo};
    Int DrawImage{1};
    Int SnapshotRequest{0};
    Int CaptureSize{0};
    Int MailIdle{1};
    Int SearchStop{0};
    TextField<264> SnapshotFile{""};
    Int BroadcastDone{0}, MulticastDone{0};
    Int ThreadHandle{0};
    Int LastMailTime{0};
    Int ImageInterval{0};
    Int RecordAnnounce{1}, RecordFileOpen{0}, RecordRequest{0};
    Int FailedPasses{0};
    TextField<260> NormalFilePath{"c:\\"}, MotionFilePath{"c:\\"};
    TextField<260> EMailFileName{"c:\\1.jpg"};
    TextField<260> SendMailID{""}, SendMailPWD{""};
    TextField<100> CaptionText{""};
    TextField<100> BKText{""};
    Int CaptionShow{0}, CaptionTransparent{0};
    Int FirstImagePending{1};
    Int SyncSearch{1};
    Int SplitFileSpace{30}, SplitFileMode{0}, ReservedSpace{100}, SplitFileTime{20};
    Int Protocol{kFamilyHttpJpeg};
    Int MotionBlockCount{0};
    Int PTCommand{0};
    Int PTBusy{0};
    Int EnableServer{0};
    Int ConnectCameraNoForServer{1};
    struct Block {
        int32_t left = 0, top = 0, right = 0, bottom = 0;
    };
    Guarded<std::array<Block, 16>> MotionBlocks;
    TextField<260> DeviceSerialNo{""};
    Int FrameLength{0};
    Int FrameCount{0};
    Int SharedFrameSequence{0};
    Int DisplayDelay{65};

    // Member sockets: the window thread closes them to end a worker's blocked
    // wait.
    net::SocketClient CameraSocket;
    net::SocketClient AudioSocket;
    net::SocketClient VideoSocket;
    net::SocketClient SearchSocket;
    net::SocketClient ConfigSocket;

    std::atomic<uint16_t> UdpSequence{0};
    Int FoundIndex{-2};
    Guarded<std::array<uint8_t, 6>> CameraMac;
    Guarded<std::array<uint8_t, 4>> CameraAddress;
    // Resolution, compression, frame rate, brightness, contrast, hue, light
    // frequency, kept for EndGetImageConfig.
    std::array<std::atomic<int16_t>, 7> ImageConfigResult{};
    std::atomic<uint32_t> BackColor{0};
    Int LUUIDNum{0};
    Int PT_Support{0}, Wireless_Support{0};
    Int UlvondCPort{0}, UlvondSPort{0}, UlvondIPort{0};
    TextField<128> UlvondHName{""}, UlvondFWVERSION{""}, UlvondMODEL{""};
    Int longErrCode{0};
    TextField<260> FirmwareUploadFile{""};
    Int ParameterNum{0};
    TextField<10000> CGIALLValue{""};
    TextField<64> CGIAPNAME{"/goform/serial"};
    TextField<260> DateText{""};
    Int WiFiAPNum{-1};
    Int EndAudio{0};
    TextField<64> VideoPath{"/goform/video2"}, AudioPath{"/goform/audio2"};
    Int VideoOn{1}, AudioOn{1};
    Int ReconnectDelay{4000};
    std::atomic<double> UploadProgress{0.0};
    Int AudioRunning{0};
    Int RemoteWebPort{80};
    std::atomic<uint32_t> LastFrameTick{0};

    // Held while the recording file is opened, written or closed (the
    // acquisition thread, the audio thread and PutNewStatus).
    std::mutex AviLock;

    // The frame pipeline with the frame buffer, the shared frame buffer and
    // the JPEG decoder, used by the acquisition thread only.
    std::shared_ptr<frames::FramePipeline> Frames;
};

}  // namespace pv::imagecontrol
