#include "platform/im4viewer/im4viewer_members.h"

namespace pv::im4viewer {

using dispatch::kMethod;
using dispatch::kPropertyGet;
using dispatch::kPropertyPut;
using dispatch::MemberInfo;
using dispatch::ParamDir;
using dispatch::TypeInfo;

const TypeInfo& Im4ViewerInterface() {
    static const TypeInfo info(
        "_DIM4Viewer", "{6B1F0E52-3C8D-4F7A-9E21-5D4C3B2A1908}",
        {
            {1, "ApplyPlayMode", kMethod, "", {}},
            {5, "RemoteHost", kPropertyGet | kPropertyPut, "BSTR", {}},
            {6, "RemotePort", kPropertyGet | kPropertyPut, "long", {}},
            {29,
             "SetFormValue",
             kMethod,
             "",
             {{"BSTR", "name", ParamDir::In}, {"BSTR", "value", ParamDir::In}}},
            {30, "FormPath", kPropertyGet | kPropertyPut, "BSTR", {}},
            {44, "Password", kPropertyGet | kPropertyPut, "BSTR", {}},
            {45, "UserName", kPropertyGet | kPropertyPut, "BSTR", {}},
            {54, "PlayMode", kPropertyGet | kPropertyPut, "long", {}},
            {60, "ReadForm", kMethod, "", {}},
            {67, "PictureWidth", kPropertyGet, "long", {}},
            {68, "PictureHeight", kPropertyGet, "long", {}},
            {71, "SnapshotFile", kPropertyGet | kPropertyPut, "BSTR", {}},
            {82, "PostForm", kMethod, "", {}},
            {83, "SendForm", kMethod, "", {}},
            {84, "OutputStates", kPropertyGet, "long", {}},
            {86, "TakeSnapshot", kMethod, "", {}},
            {87, "SettingsPushed", kPropertyGet | kPropertyPut, "VARIANT_BOOL", {}},
            {90,
             "DrawInto",
             kMethod,
             "",
             {{"long", "window", ParamDir::In},
              {"short", "width", ParamDir::In},
              {"short", "height", ParamDir::In}}},
            {93, "SplitFileSize", kPropertyGet | kPropertyPut, "long", {}},
            {94, "MinReservedSpace", kPropertyGet | kPropertyPut, "long", {}},
            {96, "SplitFileMode", kPropertyGet | kPropertyPut, "long", {}},
            {98, "RecordFolder", kPropertyGet | kPropertyPut, "BSTR", {}},
            {100, "MotionSensitivity", kPropertyGet | kPropertyPut, "long", {}},
            {101, "MotionDetectMode", kPropertyGet | kPropertyPut, "long", {}},
            {102, "MotionBlockCount", kPropertyGet | kPropertyPut, "long", {}},
            {103,
             "SetMotionBlock",
             kMethod,
             "",
             {{"long", "index", ParamDir::In},
              {"long", "left", ParamDir::In},
              {"long", "top", ParamDir::In},
              {"long", "right", ParamDir::In},
              {"long", "bottom", ParamDir::In}}},
            {104, "Connected", kPropertyGet, "long", {}},
            {105, "MailingMotionPicture", kPropertyGet | kPropertyPut, "VARIANT_BOOL", {}},
            {106, "MotionPictureFile", kPropertyGet | kPropertyPut, "BSTR", {}},
            {108, "StartRecording", kMethod, "", {}},
            {109, "StopRecording", kMethod, "", {}},
        });
    return info;
}

const TypeInfo& Im4ViewerEventsInterface() {
    static const TypeInfo info = [] {
        std::vector<MemberInfo> events;
        // The first ten places of the event interface carry events the viewer
        // does not use; this control never fires them.
        static const char* const kUnused[] = {"Unused1", "Unused2", "Unused3", "Unused4",
                                              "Unused5", "Unused6", "Unused7", "Unused8",
                                              "Unused9", "Unused10"};
        for (int i = 0; i < 10; ++i) {
            events.push_back({i + 1, kUnused[i], kMethod, "", {}});
        }
        events.push_back({event::RecordingSplit,
                          "RecordingSplit",
                          kMethod,
                          "",
                          {{"long", "first", ParamDir::In}, {"long", "second", ParamDir::In}}});
        events.push_back({event::MotionDetected, "MotionDetected", kMethod, "", {}});
        events.push_back({event::MotionPictureReady, "MotionPictureReady", kMethod, "", {}});
        return TypeInfo("_DIM4ViewerEvents", "{6B1F0E53-3C8D-4F7A-9E21-5D4C3B2A1908}",
                        std::move(events));
    }();
    return info;
}

}  // namespace pv::im4viewer
