#include "pv/viewer/core/camera_record.h"

namespace pv::viewer {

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

}  // namespace pv::viewer
