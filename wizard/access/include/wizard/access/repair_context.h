// What the address repair works with: the program's Runtime, the image
// control that talks to the chosen camera (cam), the sweep window's own
// hidden image control that lists the PC's network adapters, the pinger,
// the message table, the program-wide variables, the working copy of the
// camera and the texts file Config.ini (read only when ConfigIniPresent is
// set). The main window, when given, lends the dialogs its icon.
#pragma once

#include "platform/ui/runtime.h"
#include "pv/ini/ini_file.h"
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
    const ini::IniFile& configIni;
    QWidget* owner = nullptr;
};

}  // namespace pv::wizard
