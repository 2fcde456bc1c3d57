#include "wizard/access/write_camera_config.h"

namespace pv::wizard {

void WriteCameraConfig(const WriteCameraAccess& /*access*/) {
    // Writing a camera's configuration is not built yet: nothing is sent,
    // so the camera keeps its settings.
}

}  // namespace pv::wizard
