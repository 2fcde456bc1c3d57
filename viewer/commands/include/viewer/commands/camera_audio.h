// A camera's sound switched on or off, by its family: the MPEG-4 cameras
// (family 3) through their web login session and the viewer control, the
// families 4 and 5 through their control's play mode. A camera that records
// while its play mode changes has its recording stopped and started again
// around the change, under the hourglass.
#pragma once

#include "viewer/core/forms/viewer_context.h"

namespace pv::viewer {

class CameraAudio {
public:
    explicit CameraAudio(ViewerContext& context) : c_(context) {}

    // True for the families that carry sound (3, 4 and 5).
    static bool HasAudio(const CameraRecord& camera);
    // Stores `on` as the slot's audio state and sends it to the camera;
    // nothing is sent for a family without sound.
    void Switch(int slot, bool on);

private:
    // Play mode `mode` on the control, wrapped in a recording restart while
    // the camera records.
    template <class Control>
    void SetPlayMode(Control& control, bool recording, std::int32_t mode);

    ViewerContext& c_;
};

}  // namespace pv::viewer
