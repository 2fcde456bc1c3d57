// Arming and disarming recording on motion for one camera: the motion mode
// bits of its actions with the record bit 8 go to all three controls of the
// slot (detection by regions only when regions exist), and disarming takes
// the record bit off the camera's own control, ends a pending motion
// recording's timer and any recording, and leaves the record mode at 0.
#pragma once

#include <cstdint>

#include "pv/viewer/services/viewer_services.h"
#include "viewer/core/forms/viewer_context.h"

namespace pv::viewer {

// The motion mode bits of a camera armed for recording on motion: 8, with 1
// for the beep, 4 for the mail picture and 0x10 for the alarm sound.
std::int32_t ArmedMotionBits(const CameraRecord& camera);

class MotionArming {
public:
    MotionArming(ViewerContext& context, const ViewerServices& services)
        : c_(context), services_(services) {}

    void Start_MotionStart(int slot);
    void Stop_MotionStart(int slot);

private:
    ViewerContext& c_;
    const ViewerServices& services_;
};

}  // namespace pv::viewer
