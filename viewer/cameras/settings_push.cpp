/*
 * Sends the stored camera and program settings to the controls of a slot. InitialCamSetting gives
 * each image control neutral values and its preview panel, and PutSettingToCamera later replaces
 * the neutral values with those of the camera's record. The work is done by Push, which hands the
 * motion part to PushMotion. Besides the image control, a slot may have two MPEG-4 controls, which
 * receive their own share of the same values. Both steps also write to the record, so a push is
 * not a pure read of the state.
 */
#include "viewer/cameras/settings_push.h"

#include "platform/ui/entry_point.h"

#include <stdexcept>
#include <string>

#include "platform/window/window.h"
#include "viewer/cameras/settings_values.h"
#include "viewer/core/forms/camera_slots.h"
#include "viewer/core/forms/frm_lock.h"
#include "viewer/core/forms/frm_main.h"

namespace pv::viewer {

namespace {

// The slot's MPEG-4 controls; null when their class is not registered (the
// family is then not available and its control is left out).
ZelViewerClient* ZelOf(const CameraSlots& cameraSlots, int slot) {
    // Callers get a plain pointer and must test it before each use; the Has check comes first so
    // that the control is not asked for when it is absent.
    return cameraSlots.HasZelViewer(slot) ? &cameraSlots.ZelViewer(slot) : nullptr;
}
Im4ViewerClient* Im4Of(const CameraSlots& cameraSlots, int slot) {
    return cameraSlots.HasCIM4V(slot) ? &cameraSlots.CIM4V(slot) : nullptr;
}

}  // namespace

// Leaves every slot without address or login, on port 80 and protocol 1. The proxy values are the
// same for all cameras, so they are already the real ones here.
void SettingsPush::InitialCamSetting() {
    const GlobalState& state = c_.state;
    for (int slot = 1; slot <= CameraSlots::kSlots; ++slot) {
        // A slot whose image control could not be made (reported when the
        // controls were made) has nothing to set.
        if (!c_.cameraSlots.HasCam(slot)) {
            continue;
        }
        ImageControlClient& cam = c_.cameraSlots.Cam(slot);
        cam.UserName("");
        cam.Password("");
        cam.RemoteHost("");
        cam.RemotePort(80);
        cam.Protocol(1);
        cam.LocalCamera(true);
        cam.ProxyServerAddress(state.ProxyServerAddress);
        cam.ProxyPort(state.ProxyServerPort);
        cam.EnableProxy(state.EnableProxy);
        cam.BypassProxyServer(state.BypassProxyServer);
        cam.OtherDC(true);
        cam.PreviewLeft(0);
        cam.PreviewTop(0);
        cam.MotionDetectMode(0);
        cam.MotionBlockCount(0);
        // One file per slot keeps the controls from writing over each other's picture: slot 2 uses
        // Temp2.jpg in the data folder. Push later changes the name to one built from the camera's
        // server name.
        cam.EMailFileName((state.DataFolder / ("Temp" + std::to_string(slot) + ".jpg")).string());
        cam.MotionSensitivity(5);
        cam.ImageInterval(0);
        // The preview panel is handed over here and Push does not send it again, so a slot needs
        // this step before its picture has a place to go.
        const window::Handle panel = c_.form.PicCam(slot).handle();
        cam.PreviewhWnd(panel);
        cam.PreviewDC(window::GetDC(panel));
        cam.PreviewWidth(0);
        cam.PreviewHeight(0);
        cam.DrawImage(true);
    }
}

// Failures stop here: they are logged and shown in a box, and the caller is not told. Settings
// sent before the failure stay in the controls, since nothing is rolled back.
void SettingsPush::PutSettingToCamera(int slot) {
    try {
        if (slot < 1 || slot > CameraSlots::kSlots) {
            throw std::out_of_range("camera slot out of range");
        }
        Push(slot);
    } catch (const std::exception& error) {
        ui::LogUiProblem("PutSettingToCamera", error.what());
        c_.runtime.MsgBox("Error PutSettingToCam function", ui::vbOKOnly, c_.state.AppTitle);
    }
}

// Expects a slot from 1 to kSlots, which PutSettingToCamera has checked. A throw from PushMotion
// skips everything after it, including the login and address of the family-5 control.
void SettingsPush::Push(int slot) {
    const GlobalState& state = c_.state;
    CameraRecord& rec = c_.state.Cameras(slot);
    ImageControlClient& cam = c_.cameraSlots.Cam(slot);
    // Either pointer may be null, so each use below has its own test; the image control is
    // required.
    ZelViewerClient* zel = ZelOf(c_.cameraSlots, slot);
    Im4ViewerClient* im4 = Im4Of(c_.cameraSlots, slot);
    // Converted once so that the image control and both MPEG-4 controls split their files at the
    // same size.
    const std::int32_t splitSize = SplitMegabytes(state.FileSize);
    const std::int32_t reserve = ReserveMegabytes(state.ReserveSpace);

    cam.RemoteHost(rec.IPAddress);
    cam.RemotePort(rec.Port);
    cam.DeviceSerialNo("");
    const std::int32_t bits = MotionActionBits(rec);
    // The answer is kept in the record and must be fresh before LocalCamera passes it on below; a
    // changed address would otherwise go out with the old answer.
    rec.IsLocalCamera = c_.cameraSlots.camTemp().IsLocalIP(rec.IPAddress);
    cam.UserName(rec.UserName);
    cam.Password(rec.Password);
    cam.Protocol(rec.Protocol);
    cam.LocalCamera(rec.IsLocalCamera);
    cam.RotateAngle(rec.RotateAngle);
    cam.ProxyServerAddress(state.ProxyServerAddress);
    cam.ProxyPort(state.ProxyServerPort);
    cam.EnableProxy(state.EnableProxy);
    cam.BypassProxyServer(state.BypassProxyServer);
    cam.SplitFileMode(state.SplitFileMode);
    cam.SplitFileSpace(splitSize);
    cam.SplitFileTime(SplitMinutes(state.FileTimeLimited));
    cam.MinReservedSpace(reserve);
    cam.MACAddress(rec.MacAddress);
    cam.PreviewLeft(0);
    cam.PreviewTop(0);
    cam.DrawImage(true);
    cam.SetEMailProperty(state.MailServer, state.MailTo, state.MailFrom, state.MailSubject);
    cam.SendMailID(state.MailUserName);
    cam.SendMailPWD(state.MailPassword);
    cam.MailIntervalTime(state.MailIntervalTime);
    // The three controls share one picture path per camera, so the mailed picture has the same
    // name whichever control writes it.
    const std::string mailPicture = MailPicturePath(state.DataFolder, rec.ServerName).string();
    cam.EMailFileName(mailPicture);
    if (im4 != nullptr) {
        im4->MotionPictureFile(mailPicture);
    }
    if (zel != nullptr) {
        zel->MotionFileName(mailPicture);
    }
    cam.MotionSensitivity(rec.Sensitivity);
    if (zel != nullptr) {
        zel->MotionSensitivity(rec.Sensitivity);
    }
    if (im4 != nullptr) {
        im4->MotionSensitivity(rec.Sensitivity);
    }
    PushMotion(slot, bits);
    if (zel != nullptr) {
        zel->FileSize(splitSize);
    }
    if (zel != nullptr) {
        zel->LockEmailFile(false);
    }
    // Cleared whether or not the slot has the control whose file lock was just released.
    rec.MailSending = false;
    if (im4 != nullptr) {
        im4->UserName(rec.UserName);
    }
    if (im4 != nullptr) {
        im4->Password(rec.Password);
    }
    if (im4 != nullptr) {
        im4->RemoteHost(rec.IPAddress);
    }
    if (im4 != nullptr) {
        im4->RemotePort(rec.Port);
    }
    if (im4 != nullptr) {
        im4->PlayMode(1);
    }
    if (im4 != nullptr) {
        im4->SettingsPushed(true);
    }
    if (im4 != nullptr) {
        im4->SplitFileMode(state.SplitFileMode);
    }
    if (im4 != nullptr) {
        im4->SplitFileSize(splitSize);
    }
    if (im4 != nullptr) {
        im4->MinReservedSpace(reserve);
    }
    if (im4 != nullptr) {
        // The lock window's picture is the target here, at 320 by 240. Watchdog::StartTick points
        // the control of a protocol 5 camera at the camera's own panel, at 640 by 480.
        im4->DrawInto(c_.lock.Picture1().handle(), 320, 240);
    }
}

// Chooses between three cases: no region mode, region mode without regions, and region mode with 1
// to kMotionRegions regions. The image control and any MPEG-4 controls get the same block count
// and mode, but the blocks themselves go only to the control of the camera's family.
void SettingsPush::PushMotion(int slot, std::int32_t bits) {
    CameraRecord& rec = c_.state.Cameras(slot);
    ImageControlClient& cam = c_.cameraSlots.Cam(slot);
    ZelViewerClient* zel = ZelOf(c_.cameraSlots, slot);
    Im4ViewerClient* im4 = Im4Of(c_.cameraSlots, slot);
    // Without region mode the actions still apply: the block count is 0 but the action bits are
    // sent.
    if (rec.DetectMode == 0) {
        cam.MotionBlockCount(0);
        cam.MotionDetectMode(bits);
        if (zel != nullptr) {
            zel->MotionBlockCount(0);
        }
        if (zel != nullptr) {
            zel->MotionDetectMode(bits);
        }
        if (im4 != nullptr) {
            im4->MotionBlockCount(0);
        }
        if (im4 != nullptr) {
            im4->MotionDetectMode(bits);
        }
        return;
    }
    const int count = rec.DetectRegionCount;
    // Region mode with nothing marked turns detection off: mode 0 is sent in place of the action
    // bits, unlike the case above.
    if (count == 0) {
        cam.MotionBlockCount(0);
        if (im4 != nullptr) {
            im4->MotionBlockCount(0);
        }
        if (zel != nullptr) {
            zel->MotionBlockCount(0);
        }
        cam.MotionDetectMode(0);
        if (im4 != nullptr) {
            im4->MotionDetectMode(0);
        }
        if (zel != nullptr) {
            zel->MotionDetectMode(0);
        }
        return;
    }
    // Checked before the count is sent or a region is read, so a damaged record cannot lead the
    // loop past the stored regions. PutSettingToCamera reports the throw.
    if (count < 0 || count > kMotionRegions) {
        throw std::out_of_range("more motion regions than a camera has");
    }
    cam.MotionBlockCount(count);
    if (im4 != nullptr) {
        im4->MotionBlockCount(count);
    }
    if (zel != nullptr) {
        zel->MotionBlockCount(count);
    }
    // A camera whose picture size is not known yet gets the usual size of its family. It is stored
    // in the record, so later pushes use it too until something else sets the size.
    if (rec.ImageWidth == 0) {
        rec.ImageWidth = rec.Protocol == 3 ? 640 : 320;
        rec.ImageHeight = rec.Protocol == 3 ? 480 : 240;
    }
    // For example, a width of 640 gives the factor 2.0, so a region with Left 50 and Right 120 is
    // sent as 100 and 240.
    const double factor = RegionScale(rec.ImageWidth);
    for (int k = 1; k <= count; ++k) {
        const MotionRegion& region = rec.DetectRegions(k);
        const std::int32_t left = ScaleCoordinate(region.Left, factor);
        const std::int32_t top = ScaleCoordinate(region.Top, factor);
        const std::int32_t right = ScaleCoordinate(region.Right, factor);
        const std::int32_t bottom = ScaleCoordinate(region.Bottom, factor);
        // Regions count from 1 in the record and blocks from 0 in the controls, hence k - 1. A
        // missing MPEG-4 control drops the block; it does not fall back to the image control.
        if (rec.Protocol == 5) {
            if (im4 != nullptr) {
                im4->SetMotionBlock(k - 1, left, top, right, bottom);
            }
        } else if (rec.Protocol == 3) {
            if (zel != nullptr) {
                zel->SetMotionBlock(k - 1, left, top, right, bottom);
            }
        } else {
            cam.SetMotionBlock(k - 1, left, top, right, bottom);
        }
        // Sent again after each block. The count is at least 1 here, so the bits go out at least
        // once.
        cam.MotionDetectMode(bits);
        if (im4 != nullptr) {
            im4->MotionDetectMode(bits);
        }
        if (zel != nullptr) {
            zel->MotionDetectMode(bits);
        }
    }
}

}  // namespace pv::viewer
