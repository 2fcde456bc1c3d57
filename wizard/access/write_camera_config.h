// The wizard's last step: the edited working copy written back to the
// camera through `cam`, which the read left set for it, and the camera
// restarted where its family needs it. It shows no message and reports
// nothing: the program ends after it in any case.
#pragma once

#include "wizard/core/camera_settings.h"
#include "wizard/core/image_control_client.h"

namespace pv::wizard {

struct WriteCameraAccess {
    ImageControlClient& cam;
    const CameraSettings& settings;
    // The administrator page's "change the password" check box is ticked.
    bool passwordChanged = false;
};

void WriteCameraConfig(const WriteCameraAccess& access);

}  // namespace pv::wizard
