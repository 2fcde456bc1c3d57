// Camera services that pass every call on to other camera services: the
// base of test decorators that note some calls and pass all of them on.
#pragma once

#include <QTreeWidget>
#include <cstdint>
#include <string>

#include "pv/viewer/services/camera_services.h"

namespace pv::viewer::test {

class ForwardingCameraServices : public CameraServices {
public:
    explicit ForwardingCameraServices(CameraServices& real) : real_(real) {}
    void InitialCamSetting() override { real_.InitialCamSetting(); }
    void PutSettingToCamera(int slot) override { real_.PutSettingToCamera(slot); }
    void CamStart(int slot, bool stopFirst) override { real_.CamStart(slot, stopFirst); }
    void CamStop(int slot) override { real_.CamStop(slot); }
    void ImageEvent(int slot, std::int32_t code) override { real_.ImageEvent(slot, code); }
    void AddCamera(int index) override { real_.AddCamera(index); }
    void SearchDevices() override { real_.SearchDevices(); }
    void SearchListMouseUp(int button) override { real_.SearchListMouseUp(button); }
    void SearchListDoubleClick() override { real_.SearchListDoubleClick(); }
    void ChangeDeviceAddress() override { real_.ChangeDeviceAddress(); }
    void DeleteCamera() override { real_.DeleteCamera(); }
    std::string NextFreeListKey(const QTreeWidget& list) override {
        return real_.NextFreeListKey(list);
    }
    void SendPanTilt(int slot, std::int16_t code) override { real_.SendPanTilt(slot, code); }

protected:
    CameraServices& real_;
};

}  // namespace pv::viewer::test
