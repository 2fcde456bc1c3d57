// What the address repair works with: the program's Runtime, the image
// control that talks to the chosen camera (cam), a second image control used
// only to list the PC's network adapters (so that listing them never touches
// the adapter tags that cam's multicast search filled), the pinger, the
// message table, the program-wide variables and the working copy of the
// camera. The main window, when given, lends the dialogs its icon.
#pragma once

#include "platform/ui/runtime.h"
#include "pv/net/pinger.h"
#include "wizard/core/camera_settings.h"
#include "wizard/core/image_control_client.h"
#include "wizard/core/message_table.h"
#include "wizard/core/wizard_state.h"

class QWidget;

namespace pv::wizard {

struct RepairContext {
    ui::Runtime& runtime;
    ImageControlClient& cam;
    ImageControlClient& localAdapters;
    net::Pinger& pinger;
    const MessageTable& messages;
    WizardState& state;
    CameraSettings& settings;
    QWidget* owner = nullptr;
};

}  // namespace pv::wizard
