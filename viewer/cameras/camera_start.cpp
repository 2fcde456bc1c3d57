#include "viewer/cameras/camera_start.h"

#include <exception>
#include <string>

#include "pv/common/cookie_id.h"
#include "pv/common/text_helpers.h"
#include "pv/common/utf.h"
#include "viewer/core/forms/camera_slots.h"
#include "viewer/core/forms/frm_main.h"

namespace pv::viewer {

namespace {

using ui::Milliseconds;

constexpr int kMpeg4Family = 3;
constexpr int kAudioFamily = 4;
constexpr int kOutsideFamily = 5;
// The login refused text of the settings messages.
constexpr std::size_t kLoginRefusedMessage = 32;

std::int32_t PlayModeFor(const CameraRecord& record) {
    return record.AudioOn ? 3 : 1;
}

}  // namespace

void CameraStart::CamStart(int slot, bool stopFirst) {
    try {
        const std::int32_t family = c_.state.Cameras(slot).Protocol;
        if (family == kMpeg4Family) {
            StartMpeg4(slot);
        } else if (family == kAudioFamily) {
            StartWithAudio(slot);
        } else if (family == kOutsideFamily) {
            StartOutside(slot);
        } else {
            StartImage(slot, stopFirst);
        }
        services_.commands->RefreshStatusPanel();
        c_.runtime.SetPointer(ui::PointerShape::Hourglass);
        c_.runtime.Sleep(Milliseconds(200));
        c_.runtime.SetPointer(ui::PointerShape::Default);
    } catch (const std::exception&) {
        c_.runtime.SetPointer(ui::PointerShape::Default);
        c_.runtime.MsgBox("Error CamStart function", ui::vbOKOnly, c_.state.AppTitle);
    }
}

void CameraStart::StartMpeg4(int slot) {
    CameraRecord& rec = c_.state.Cameras(slot);
    c_.runtime.SetPointer(ui::PointerShape::Hourglass);
    ZelViewerClient& zel = c_.cameraSlots.ZelViewer(slot);
    // Open, opening, reconnecting or closing: nothing to start.
    if ((zel.Status() & 1) == 0) {
        return;
    }
    ImageControlClient& cam = c_.cameraSlots.Cam(slot);
    std::int32_t result = 0;
    if (rec.Assign) {
        zel.SetRemoteIP(rec.IPAddress);
        zel.SetID(rec.UserName);
        zel.SetPwd(rec.Password);
        const std::string token =
            common::Utf16ToUtf8(common::UrlEncode(common::Utf8ToUtf16(zel.encode())));
        const std::string cookie = common::CookieID();
        cam.RemoteHost(rec.IPAddress);
        cam.RemotePort(rec.Port);
        rec.ClientCookie = cookie;
        c_.runtime.Sleep(Milliseconds(500));
        cam.UserName(token);
        cam.Password(cookie);
        result = cam.UlvondLogin(token, cookie);
    }
    if (!rec.Assign || result != -1) {
        rec.Connected = false;
        rec.Enable = false;
        const std::string& text = c_.texts.SettingMessages[kLoginRefusedMessage - 1];
        services_.recording->AddEvent(slot, text);
        c_.runtime.MsgBox(text, ui::vbOKOnly, c_.state.AppTitle);
        c_.runtime.SetPointer(ui::PointerShape::Default);
        return;
    }
    // A failed port query keeps the ports the control held.
    cam.GetUlvondPort();
    rec.ControlPort = cam.UlvondCPort();
    rec.StreamPort = cam.UlvondSPort();
    rec.IPort = cam.UlvondIPort();
    zel.SetFirmwareVer(cam.UlvondFWVERSION());
    zel.SetClientCookie(rec.ClientCookie);
    zel.SetBasePortNumber(std::to_string(rec.ControlPort));
    zel.SetStreamPortNumber(std::to_string(rec.StreamPort));
    zel.ViewerOpen();
    rec.Connected = true;
    c_.runtime.SetPointer(ui::PointerShape::Default);
}

void CameraStart::StartWithAudio(int slot) {
    CameraRecord& rec = c_.state.Cameras(slot);
    StopLoop(slot);
    rec.Enable = true;
    ImageControlClient& cam = c_.cameraSlots.Cam(slot);
    cam.Run();
    cam.PlayMode(PlayModeFor(rec));
    cam.RunAudio();
}

void CameraStart::StartOutside(int slot) {
    CameraRecord& rec = c_.state.Cameras(slot);
    rec.Enable = true;
    rec.Connected = true;
    Im4ViewerClient& im4 = c_.cameraSlots.CIM4V(slot);
    im4.PlayMode(PlayModeFor(rec));
    im4.ApplyPlayMode();
    c_.runtime.SetPointer(ui::PointerShape::Hourglass);
    c_.runtime.Sleep(Milliseconds(800));
    c_.runtime.SetPointer(ui::PointerShape::Default);
}

void CameraStart::StartImage(int slot, bool stopFirst) {
    if (stopFirst) {
        StopLoop(slot);
    }
    c_.state.Cameras(slot).Enable = true;
    c_.cameraSlots.Cam(slot).Run();
}

void CameraStart::StopLoop(int slot) {
    ImageControlClient& cam = c_.cameraSlots.Cam(slot);
    for (int pass = 0; pass < 5; ++pass) {
        if (cam.Status() == 0) {
            break;
        }
        cam.Stop();
        c_.runtime.DoEvents();
        c_.runtime.Sleep(Milliseconds(500));
    }
}

void CameraStart::CamStop(int slot) {
    try {
        Stop(slot);
    } catch (const std::exception&) {
        c_.runtime.MsgBox("Error CamStop function", ui::vbOKOnly, c_.state.AppTitle);
    }
}

void CameraStart::Stop(int slot) {
    CameraRecord& rec = c_.state.Cameras(slot);
    if (rec.IsRecording) {
        services_.recording->StopRecord(slot);
    }
    if (rec.RecordMode == 1) {
        rec.RecordMode = 0;
    }
    rec.IsRecording = false;
    rec.Enable = false;
    switch (rec.Protocol) {
        case kMpeg4Family:
            c_.cameraSlots.Cam(slot).Ulvond_Logout(rec.ClientCookie);
            c_.cameraSlots.ZelViewer(slot).ViewerClose();
            rec.Connected = false;
            break;
        case kAudioFamily:
            c_.cameraSlots.Cam(slot).PlayMode(0);
            c_.cameraSlots.Cam(slot).Stop();
            break;
        case kOutsideFamily:
            rec.Connected = false;
            c_.cameraSlots.CIM4V(slot).PlayMode(0);
            c_.cameraSlots.CIM4V(slot).ApplyPlayMode();
            break;
        default:
            c_.cameraSlots.Cam(slot).Stop();
            break;
    }
    c_.runtime.Sleep(Milliseconds(200));
    // The stopped camera's last picture goes with it.
    c_.form.PicCam(slot).clear();
    services_.commands->RefreshStatusPanel();
}

}  // namespace pv::viewer
