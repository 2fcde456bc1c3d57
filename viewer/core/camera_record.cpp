/*
 * Makes a fresh camera record with its times set to now, and packs three alarm settings into one
 * number.
 */
#include "pv/viewer/core/camera_record.h"

namespace pv::viewer {

// With every time set to now, elapsed times start near zero.
CameraRecord StartCameraRecord(int slot, DateTime now) {
    CameraRecord record;
    record.CamNo = static_cast<std::int16_t>(slot);
    record.LastMotionTime = now;
    record.SoundStartTime = now;
    for (OutputTriggerState& trigger : record.Triggers) {
        trigger.FiredTime = now;
        trigger.OnSince = now;
    }
    return record;
}

// Just the value 1 sets a bit; all three together give 0x15.
std::int32_t AlarmActionBits(const CameraRecord& camera) {
    std::int32_t bits = 0;
    if (camera.Alarm == 1) {
        bits |= 0x1;
    }
    if (camera.SendEmail == 1) {
        bits |= 0x4;
    }
    if (camera.PlayMusic == 1) {
        bits |= 0x10;
    }
    return bits;
}

}  // namespace pv::viewer
