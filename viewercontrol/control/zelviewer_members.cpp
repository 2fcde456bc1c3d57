#include "viewercontrol/control/zelviewer_members.h"

namespace pv::viewercontrol {

using dispatch::kMethod;
using dispatch::kPropertyGet;
using dispatch::kPropertyPut;
using dispatch::MemberInfo;
using dispatch::ParamDir;
using dispatch::ParamInfo;
using dispatch::TypeInfo;

namespace {

constexpr uint8_t kGetPut = kPropertyGet | kPropertyPut;

ParamInfo In(std::string_view type, std::string_view name) {
    return {type, name, ParamDir::In};
}
ParamInfo Out(std::string_view type, std::string_view name) {
    return {type, name, ParamDir::Out};
}
ParamInfo Result(std::string_view type) {
    return {type, "pVal", ParamDir::Retval};
}

// In DISPID order; properties have their declared type, methods their
// parameters in declaration order with the result last.
std::vector<MemberInfo> Members() {
    return {
        {1, "SetID", kGetPut, "BSTR", {}},
        {2, "SetNewPwd", kGetPut, "BSTR", {}},
        {3, "SetPwd", kGetPut, "BSTR", {}},
        {4, "CtrlIndex", kGetPut, "long", {}},
        {5, "MainhWnd", kGetPut, "long", {}},
        {6, "MotionDetectMode", kGetPut, "long", {}},
        {7, "MotionSensitivity", kGetPut, "long", {}},
        {8, "RecordFileName", kGetPut, "BSTR", {}},
        {9, "Recording", kGetPut, "VARIANT_BOOL", {}},
        {10, "xStatus", kGetPut, "long", {}},
        {11, "PreviewhWnd", kGetPut, "long", {}},
        {12, "Mehwnd", kGetPut, "long", {}},
        {13, "ImageHeight", kGetPut, "long", {}},
        {14, "ImageWidth", kGetPut, "long", {}},
        {15, "FileSize", kGetPut, "long", {}},
        {16, "MotionFileName", kGetPut, "BSTR", {}},
        {17, "LockEmailFile", kGetPut, "VARIANT_BOOL", {}},
        {18, "AVIWriteBytes", kGetPut, "long", {}},
        {19, "MotionBlockCount", kGetPut, "long", {}},
        {20, "ViewerOpen", kMethod, "", {}},
        {21, "ViewerClose", kMethod, "", {}},
        {22, "SetRemoteIP", kMethod, "", {In("BSTR", "pCameraIP")}},
        {23, "StartVideoRecord", kMethod, "", {}},
        {24, "StopVideoRecord", kMethod, "", {}},
        {25, "SetFilePath", kMethod, "", {In("BSTR", "pFilePath")}},
        {26, "AudioStart", kMethod, "", {Result("VARIANT_BOOL")}},
        {27, "AudioStop", kMethod, "", {}},
        {28, "GetConnectStatus", kMethod, "", {Result("short")}},
        {29, "encode", kMethod, "", {Result("BSTR")}},
        {30, "SetImageSize", kMethod, "", {In("short", "Width"), In("short", "Height")}},
        {31, "Status", kMethod, "", {Out("long", "InBufferPtr"), Result("long")}},
        {32,
         "GetMDDRect",
         kMethod,
         "",
         {In("short", "mdCount"), In("short", "per1"), In("short", "per2"), In("short", "per3"),
          Result("BSTR")}},
        {33, "SetClientCookie", kMethod, "", {In("BSTR", "CookieBuf"), Result("short")}},
        {34, "SetBasePortNumber", kMethod, "", {In("BSTR", "PortStr"), Result("VARIANT_BOOL")}},
        {35, "SetStreamPortNumber", kMethod, "", {In("BSTR", "PortStr"), Result("VARIANT_BOOL")}},
        {36, "SetMDPage", kMethod, "", {}},
        {37, "SetPTLocation", kMethod, "", {In("short", "x"), In("short", "y")}},
        {38, "PanTilt", kMethod, "", {In("short", "Status")}},
        {39, "ZoomIn", kMethod, "", {In("short", "Status")}},
        {40, "UpsideDown", kMethod, "", {In("short", "Status")}},
        {41, "Mirrored", kMethod, "", {In("short", "Status")}},
        {42, "SetVideoFormat", kMethod, "", {In("short", "Format")}},
        {43, "SetDisplayOn", kMethod, "", {In("short", "On")}},
        {44, "SetFileName", kMethod, "", {In("BSTR", "pFileName")}},
        {45,
         "GetImageRawData",
         kMethod,
         "",
         {Out("long", "pBuf"), In("long", "BufLen"), Result("long")}},
        {46, "GetResolution", kMethod, "", {Result("short")}},
        {47, "SetFirmwareVer", kMethod, "", {In("BSTR", "VerString")}},
        {48, "SetModelID", kMethod, "", {In("BSTR", "id")}},
        {49, "GetAVIPath", kMethod, "", {Result("BSTR")}},
        {50, "OpenMDD", kMethod, "", {In("short", "index"), In("BSTR", "szMDDName")}},
        {51, "OpenMSD", kMethod, "", {}},
        {52, "SetAVIPath", kMethod, "", {}},
        {53, "SetIEMax", kMethod, "", {}},
        {54, "SetMDDName", kMethod, "", {In("short", "index"), In("BSTR", "szMDDName")}},
        {55,
         "SetMDDPosition",
         kMethod,
         "",
         {In("short", "index"), In("BSTR", "szName"), In("short", "x1"), In("short", "y1"),
          In("short", "x2"), In("short", "y2")}},
        {56, "SnapVideo", kMethod, "", {}},
        {57, "GetSelMD", kMethod, "", {Result("short")}},
        {58, "Capture", kMethod, "", {In("BSTR", "FileName"), Result("long")}},
        {59,
         "CaptureEx",
         kMethod,
         "",
         {In("BSTR", "BufAddr"), In("long", "BufLen"), Result("long")}},
        {60,
         "SetImageSizeEx",
         kMethod,
         "",
         {In("long", "phWnd"), In("short", "Width"), In("short", "Height"), Result("long")}},
        {61,
         "SetMotionBlock",
         kMethod,
         "",
         {In("long", "index"), In("long", "left"), In("long", "top"), In("long", "right"),
          In("long", "bottom")}},
    };
}

std::vector<MemberInfo> Events() {
    return {
        {1, "MDClick", kMethod, "", {In("short", "index")}},
        {2, "AVIPath", kMethod, "", {In("short", "index")}},
        {3, "LBtnDown", kMethod, "", {In("short", "stepx"), In("short", "stepy")}},
        {4, "ConnStatus", kMethod, "", {In("short", "Status")}},
        {5, "RxVideoFrame", kMethod, "", {In("long", "pHeader"), In("long", "pBody")}},
        {6, "RxAudioFrame", kMethod, "", {In("long", "pHeader"), In("long", "pBody")}},
        {7, "OnMotion", kMethod, "", {}},
        {8, "SendEmail", kMethod, "", {}},
        {9, "AviFileChange", kMethod, "", {}},
    };
}

}  // namespace

const TypeInfo& ZelViewerInterface() {
    static const TypeInfo info("_DZelViewer", kZelViewerIid, Members());
    return info;
}

const TypeInfo& ZelViewerEventsInterface() {
    static const TypeInfo info("_DZelViewerEvents", kZelViewerEventsIid, Events());
    return info;
}

}  // namespace pv::viewercontrol
