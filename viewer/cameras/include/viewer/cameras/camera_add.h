// Adding a camera from the camera page: from the search list's selected row
// (index 0) or by typed address and port (index 1). The road is a chain of
// steps on the UI thread between the probe control's answers (EndProbeDevice,
// EndLoginCamera): the camera limit and the duplicate test, the family and
// its port, a new address for a device that shares its address, whether the
// camera has an account (and then the login dialog and the camera's check,
// retyped after a refusal), and at the end the lowest free slot, a new last
// row of the camera list, the camera record, the settings push and the
// start. The page is locked while the road waits.
#pragma once

#include <cstdint>
#include <string>

#include "pv/viewer/services/viewer_services.h"
#include "viewer/cameras/camera_dialogs.h"
#include "viewer/cameras/camera_start.h"
#include "viewer/cameras/settings_push.h"
#include "viewer/core/forms/viewer_context.h"

namespace pv::viewer {

// The camera being added, kept between the steps.
struct PendingCamera {
    std::string UserName;
    std::string Password;
    std::string MacAddress;  // six decimal bytes joined by "."
    std::string Model;
    std::string Name;
    std::string FWVersion;
    std::string HWVersion;
    std::string ROMVersion;
    std::string Location;
    std::string Cookie;
    bool LocalCamera = true;
    std::string IPAddress;
    std::int32_t Port = 0;
    std::int32_t Family = 0;
    bool PanTilt = false;
    bool Trigger = false;
};

// The MAC text of an MPEG-4 camera from its answer to command 32:
// "ERROR" gives "0.0.0.0.0.0", an empty answer an empty text, otherwise six
// decimal groups from the colon- or point-separated hexadecimal groups (one
// or two digits; a longer or missing group gives 0).
std::string Mpeg4MacText(const std::string& answer);

// The port a camera found by the search is added with: 8481 for family 0,
// 80 for families 1 and 2, the device's web port for the others.
std::int32_t SearchAddPort(std::int32_t family, std::int32_t webPort);

class CameraAdd {
public:
    CameraAdd(ViewerContext& context, const ViewerServices& services, CameraStart& start,
              SettingsPush& push, CameraDialogs& dialogs);

    // cmdAddCamera(index): 0 the search list's selected row, 1 the typed
    // address and port.
    void cmdAddCamera_Click(int index);
    void EndProbeDevice(std::int32_t status);
    void EndLoginCamera(std::int32_t status);

    // Fills the record of `slot` as a new camera at display position
    // `position` from the pending camera and a new camera's defaults.
    void InitCameraRecord(int slot, int position);

    const PendingCamera& Pending() const { return pending_; }

private:
    enum class Waiting { Nothing, Probe, Login };

    void AddFromSearchList();
    void AddByAddress();
    void ReadIdentity();
    void ApplyProperties(std::int32_t properties);
    // The account typed in the login dialog becomes the pending one.
    void TakeTypedAccount();
    // ... and the probe control's, which then checks it on the camera.
    void LoginWithTypedAccount();
    // The pending account as the MPEG-4 camera's login token.
    std::string EncodedAccount();
    void PrepareMpeg4Login();
    void StartLogin();
    void PlaceCamera(bool completion);
    void Lock();
    void Unlock();
    std::string Message(int number) const;

    ViewerContext& c_;
    const ViewerServices& services_;
    CameraStart& start_;
    SettingsPush& push_;
    CameraDialogs& dialogs_;
    PendingCamera pending_;
    Waiting waiting_ = Waiting::Nothing;
};

}  // namespace pv::viewer
