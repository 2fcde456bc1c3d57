// The dispatch interface _DZelViewer and the event interface
// _DZelViewerEvents of the viewer control, as data: every member's DISPID,
// name, kind and parameter types. Hosts call the control by these DISPIDs;
// they never change.
#pragma once

#include "platform/dispatch/member_table.h"

namespace pv::viewercontrol {

inline constexpr const char* kZelViewerIid = "{384CB1E7-0670-4D9B-9380-AD5121E79612}";
inline constexpr const char* kZelViewerEventsIid = "{ABB30ADF-BAC3-4963-BFD2-B0A09C6309ED}";

const dispatch::TypeInfo& ZelViewerInterface();
const dispatch::TypeInfo& ZelViewerEventsInterface();

namespace dispid {
enum : dispatch::DispId {
    SetID = 1,
    SetNewPwd = 2,
    SetPwd = 3,
    CtrlIndex = 4,
    MainhWnd = 5,
    MotionDetectMode = 6,
    MotionSensitivity = 7,
    RecordFileName = 8,
    Recording = 9,
    xStatus = 10,
    PreviewhWnd = 11,
    Mehwnd = 12,
    ImageHeight = 13,
    ImageWidth = 14,
    FileSize = 15,
    MotionFileName = 16,
    LockEmailFile = 17,
    AVIWriteBytes = 18,
    MotionBlockCount = 19,
    ViewerOpen = 20,
    ViewerClose = 21,
    SetRemoteIP = 22,
    StartVideoRecord = 23,
    StopVideoRecord = 24,
    SetFilePath = 25,
    AudioStart = 26,
    AudioStop = 27,
    GetConnectStatus = 28,
    encode = 29,
    SetImageSize = 30,
    Status = 31,
    GetMDDRect = 32,
    SetClientCookie = 33,
    SetBasePortNumber = 34,
    SetStreamPortNumber = 35,
    SetMDPage = 36,
    SetPTLocation = 37,
    PanTilt = 38,
    ZoomIn = 39,
    UpsideDown = 40,
    Mirrored = 41,
    SetVideoFormat = 42,
    SetDisplayOn = 43,
    SetFileName = 44,
    GetImageRawData = 45,
    GetResolution = 46,
    SetFirmwareVer = 47,
    SetModelID = 48,
    GetAVIPath = 49,
    OpenMDD = 50,
    OpenMSD = 51,
    SetAVIPath = 52,
    SetIEMax = 53,
    SetMDDName = 54,
    SetMDDPosition = 55,
    SnapVideo = 56,
    GetSelMD = 57,
    Capture = 58,
    CaptureEx = 59,
    SetImageSizeEx = 60,
    SetMotionBlock = 61,
};
}  // namespace dispid

// DISPIDs of _DZelViewerEvents.
namespace event {
enum : dispatch::DispId {
    MDClick = 1,
    AVIPath = 2,
    LBtnDown = 3,
    ConnStatus = 4,
    RxVideoFrame = 5,
    RxAudioFrame = 6,
    OnMotion = 7,
    SendEmail = 8,
    AviFileChange = 9,
};
}  // namespace event

}  // namespace pv::viewercontrol
