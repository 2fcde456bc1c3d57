// What the other subsystems use of camera management: starting, stopping and
// pushing the cameras of the sixteen slots, and the camera list's own
// operations. Slots are 1 to 16.
#pragma once

#include <cstdint>
#include <string>

class QTreeWidget;

namespace pv::viewer {

class CameraServices {
public:
    virtual ~CameraServices() = default;

    // Gives each image control its start properties and binds it to its panel.
    virtual void InitialCamSetting() = 0;
    // Pushes the camera record of the slot into the slot's controls.
    virtual void PutSettingToCamera(int slot) = 0;
    // Starts the camera of the slot on the control of its family.
    virtual void CamStart(int slot, bool stopFirst) = 0;
    // Stops the camera of the slot; the control's threads end later.
    virtual void CamStop(int slot) = 0;
    // The image event of the slot's image control (code as the control
    // reports it).
    virtual void ImageEvent(int slot, std::int32_t code) = 0;
    // Adds a camera: 0 the device chosen in the search list, 1 the address
    // typed on the camera page.
    virtual void AddCamera(int index) = 0;
    // The camera page's other commands: the LAN search (Search), the
    // search list's mouse-up (the button released) and double-click (adds
    // the row's camera after a left click), the address change of the
    // search list's device (Change IP), and deleting the camera list's
    // selected camera (Delete Camera, the Delete key).
    virtual void SearchDevices() = 0;
    virtual void SearchListMouseUp(int button) = 0;
    virtual void SearchListDoubleClick() = 0;
    virtual void ChangeDeviceAddress() = 0;
    virtual void DeleteCamera() = 0;
    // The first free row key "C1" to "C16" of a list ("" when the list is
    // empty or every key is taken).
    virtual std::string NextFreeListKey(const QTreeWidget& list) = 0;
    // Sends a pan/tilt element's code (0 to 11) to the camera of the slot.
    virtual void SendPanTilt(int slot, std::int16_t code) = 0;
};

}  // namespace pv::viewer
