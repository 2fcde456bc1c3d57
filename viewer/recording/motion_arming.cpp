/*
 * Turns motion-triggered recording on and off for one camera slot by writing mode bits and region
 * counts to its controls. Arming computes the bits from the camera record and writes them to the
 * image control and to whichever MPEG-4 controls exist. Disarming clears one bit on the single
 * control picked by Protocol, then resets the slot's motion state and ends a running recording.
 */
#include "viewer/recording/motion_arming.h"

#include "viewer/core/forms/camera_slots.h"
#include "viewer/core/forms/frm_main.h"
#include "viewer/recording/motion_page_values.h"

namespace pv::viewer {

namespace {

constexpr std::int32_t kRecordOnMotionBit = 8;

}  // namespace

std::int32_t ArmedMotionBits(const CameraRecord& camera) {
    // The record bit is set whatever the alarm actions are: action bits of 1 would give 9, and
    // none would give 8.
    return kRecordOnMotionBit | AlarmActionBits(camera);
}

void MotionArming::Start_MotionStart(int slot) {
    const CameraRecord& rec = c_.state.Cameras(slot);
    CameraSlots& controls = c_.cameraSlots;
    const std::int32_t bits = ArmedMotionBits(rec);
    // Every control of the slot is set, whatever the camera's family; a
    // control whose class is not registered is left out.
    ZelViewerClient* zel = controls.HasZelViewer(slot) ? &controls.ZelViewer(slot) : nullptr;
    Im4ViewerClient* im4 = controls.HasCIM4V(slot) ? &controls.CIM4V(slot) : nullptr;
    ImageControlClient& cam = controls.Cam(slot);
    if (rec.DetectMode == 0) {
        if (zel != nullptr) {
            zel->MotionBlockCount(0);
            zel->MotionDetectMode(bits);
        }
        cam.MotionBlockCount(0);
        cam.MotionDetectMode(bits);
        if (im4 != nullptr) {
            im4->MotionDetectMode(bits);
            im4->MotionBlockCount(0);
        }
        return;
    }
    // The counts go out before any mode, because the image control's count is read back below and
    // decides the mode for all three controls. If it reads back 0, each gets mode 0.
    cam.MotionBlockCount(rec.DetectRegionCount);
    if (zel != nullptr) {
        zel->MotionBlockCount(rec.DetectRegionCount);
    }
    if (im4 != nullptr) {
        im4->MotionBlockCount(rec.DetectRegionCount);
    }
    // Detection by regions without a region detects nothing.
    const std::int32_t armed = cam.MotionBlockCount() != 0 ? bits : 0;
    cam.MotionDetectMode(armed);
    if (im4 != nullptr) {
        im4->MotionDetectMode(armed);
    }
    if (zel != nullptr) {
        zel->MotionDetectMode(armed);
    }
}

void MotionArming::Stop_MotionStart(int slot) {
    CameraRecord& rec = c_.state.Cameras(slot);
    CameraSlots& controls = c_.cameraSlots;
    // The other bits stay: detection goes on for beep, mail, sound and
    // triggers.
    switch (rec.Protocol) {
        case 3: {
            ZelViewerClient& zel = controls.ZelViewer(slot);
            // The mode is read back from the control, not recomputed from the record, so a mode of
            // 9 becomes 1.
            zel.MotionDetectMode(zel.MotionDetectMode() & ~kRecordOnMotionBit);
            break;
        }
        case 5: {
            Im4ViewerClient& im4 = controls.CIM4V(slot);
            im4.MotionDetectMode(im4.MotionDetectMode() & ~kRecordOnMotionBit);
            break;
        }
        default: {
            ImageControlClient& cam = controls.Cam(slot);
            cam.MotionDetectMode(cam.MotionDetectMode() & ~kRecordOnMotionBit);
            break;
        }
    }
    c_.form.tmrMotion(slot).SetEnabled(false);
    rec.MotionLed = false;
    rec.RecordMode = 0;
    // RecordMode is already 0 here and the check does not ask which mode started the recording, so
    // whatever is running stops.
    if (rec.IsRecording) {
        services_.recording->StopRecord(slot);
    }
}

}  // namespace pv::viewer
