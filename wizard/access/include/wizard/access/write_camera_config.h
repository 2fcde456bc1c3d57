// The wizard's last step: the edited working copy written back to the
// camera through `cam`, which the read left set for it, and the camera
// restarted where its family needs it. Every write is checked (after one
// retry); the first one the camera does not take stops the write before the
// restart, and the outcome names it. Only the restart command itself may go
// unanswered: the camera may drop the connection as it goes down.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/ui/runtime.h"
#include "wizard/core/camera_settings.h"
#include "wizard/core/image_control_client.h"

namespace pv::wizard {

struct WriteCameraAccess {
    ImageControlClient& cam;
    // The hourglass while the camera is written, and the pause before the
    // restart.
    ui::Runtime& runtime;
    const CameraSettings& settings;
    // The administrator page's "change the password" check box is ticked.
    bool passwordChanged = false;
};

struct WriteOutcome {
    // Empty when the camera took every write; else why the write stopped,
    // as a clause ("the camera did not take the network settings form").
    std::string failure;

    bool Written() const { return failure.empty(); }
};

WriteOutcome WriteCameraConfig(const WriteCameraAccess& access);

// The longest administrator password a camera of the family keeps whole:
// the configuration block's password field (families 0 and 1), the text the
// Ulvond account command carries (family 3), the form value the image
// control posts for the Base64 of the password (family 4) or for its
// form-encoded Base64, whatever its characters (family 5). nullopt for a
// family the wizard does not write.
std::optional<std::size_t> StoredPasswordLength(std::int32_t family);

}  // namespace pv::wizard
