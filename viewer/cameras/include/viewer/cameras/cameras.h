// The camera management subsystem, offered to the others as CameraServices:
// the settings push, camera start and stop, the image events, the start-up
// timer, the watchdog, pan/tilt, and the camera page's commands (the LAN
// search, adding, re-addressing and deleting cameras). It sets the handlers
// of the start-up and watchdog timers, of the image controls' and the probe
// control's events and of the camera list's check boxes.
#pragma once

#include <QMetaObject>

#include "pv/viewer/services/viewer_services.h"
#include "viewer/cameras/address_change.h"
#include "viewer/cameras/camera_add.h"
#include "viewer/cameras/camera_delete.h"
#include "viewer/cameras/camera_dialogs.h"
#include "viewer/cameras/camera_start.h"
#include "viewer/cameras/image_events.h"
#include "viewer/cameras/lan_search.h"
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
    void SearchDevices() override;
    void SearchListMouseUp(int button) override;
    void SearchListDoubleClick() override;
    void ChangeDeviceAddress() override;
    void DeleteCamera() override;
    std::string NextFreeListKey(const QTreeWidget& list) override;
    void SendPanTilt(int slot, std::int16_t code) override;

    Watchdog& StartAndWatch() { return watchdog_; }
    CameraAdd& Adding() { return add_; }
    CameraDialogs& Dialogs() { return dialogs_; }

private:
    ViewerContext& c_;
    const ViewerServices& services_;
    CameraStart start_;
    SettingsPush push_;
    ImageEvents events_;
    Watchdog watchdog_;
    PanTiltCommands panTilt_;
    CameraDialogs dialogs_;
    LanSearch search_;
    CameraAdd add_;
    AddressChange addressChange_;
    CameraDelete delete_;
    QMetaObject::Connection listCheck_;
};

}  // namespace pv::viewer
