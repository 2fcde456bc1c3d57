// The five services as one set, filled by the composition root once every
// subsystem exists; a subsystem keeps a reference to the set and calls the
// others only through it.
#pragma once

#include "pv/viewer/services/camera_services.h"
#include "pv/viewer/services/command_services.h"
#include "pv/viewer/services/main_window_services.h"
#include "pv/viewer/services/recording_services.h"
#include "pv/viewer/services/settings_services.h"

namespace pv::viewer {

struct ViewerServices {
    CameraServices* cameras = nullptr;
    RecordingServices* recording = nullptr;
    CommandServices* commands = nullptr;
    SettingsServices* settings = nullptr;
    MainWindowServices* mainWindow = nullptr;
};

}  // namespace pv::viewer
