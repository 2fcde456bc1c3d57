// The member table of the family-5 MPEG-4 control as the viewer uses it: the
// members are known by DISPID; the names are ours.
#pragma once

#include "platform/dispatch/member_table.h"

namespace pv::im4viewer {

const dispatch::TypeInfo& Im4ViewerInterface();
const dispatch::TypeInfo& Im4ViewerEventsInterface();

namespace dispid {
enum : dispatch::DispId {
    ApplyPlayMode = 1,
    SetFormValue = 29,
    FormPath = 30,
    ReadForm = 60,
    PostForm = 82,
    SendForm = 83,
    OutputStates = 84,
    PictureWidth = 67,
    PictureHeight = 68,
    SnapshotFile = 71,
    TakeSnapshot = 86,
    SettingsPushed = 87,
    RemoteHost = 5,
    RemotePort = 6,
    Password = 44,
    UserName = 45,
    PlayMode = 54,
    DrawInto = 90,
    SplitFileSize = 93,
    MinReservedSpace = 94,
    SplitFileMode = 96,
    RecordFolder = 98,
    MotionSensitivity = 100,
    MotionDetectMode = 101,
    MotionBlockCount = 102,
    SetMotionBlock = 103,
    Connected = 104,
    MailingMotionPicture = 105,
    MotionPictureFile = 106,
    StartRecording = 108,
    StopRecording = 109,
};
}  // namespace dispid

// Events, by their place in the event interface.
namespace event {
enum : dispatch::DispId {
    RecordingSplit = 11,
    MotionDetected = 12,
    MotionPictureReady = 13,
};
}  // namespace event

}  // namespace pv::im4viewer
