// The camera management subsystem, offered to the others as CameraServices:
// the settings push, camera start and stop, the image events, the start-up
// timer, the watchdog and pan/tilt. It sets the handlers of the start-up and watchdog
// timers, of the image controls' event and of the camera list's check boxes. Adding cameras and the
// search are not built yet: those members do nothing.
#pragma once

#include <QMetaObject>

#include "pv/viewer/services/viewer_services.h"
#include "viewer/cameras/camera_start.h"
#include "viewer/cameras/image_events.h"
#include "viewer/cameras/pan_tilt_commands.h"
#include "viewer/cameras/settings_push.h"
#include "viewer/cameras/watchdog.h"
#include "viewer/core/forms/viewer_context.h"

namespace pv::viewer {

class Cameras : public CameraServices {
public:
    Cameras(ViewerContext& context, const ViewerServices& services);
    ~Cameras() override;

    void InitialCamSetting() override;
    void PutSettingToCamera(int slot) override;
    void CamStart(int slot, bool stopFirst) override;
    void CamStop(int slot) override;
    void ImageEvent(int slot, std::int32_t code) override;
    void AddCamera(int index) override;
    std::string NextFreeListKey(const QTreeWidget& list) override;
    void SendPanTilt(int slot, std::int16_t code) override;

    Watchdog& StartAndWatch() { return watchdog_; }

private:
    ViewerContext& c_;
    const ViewerServices& services_;
    CameraStart start_;
    SettingsPush push_;
    ImageEvents events_;
    Watchdog watchdog_;
    PanTiltCommands panTilt_;
    QMetaObject::Connection listCheck_;
};

}  // namespace pv::viewer
