// Gives the controls of the camera slots their properties: the start
// properties of all sixteen image controls when the main window loads, and a
// camera record with the general recording, proxy and mail settings pushed
// into all three controls of its slot. Starting is CameraStart's job.
#pragma once

#include "pv/viewer/services/viewer_services.h"
#include "viewer/core/forms/viewer_context.h"

namespace pv::viewer {

class SettingsPush {
public:
    explicit SettingsPush(ViewerContext& context) : c_(context) {}

    void InitialCamSetting();
    // Shows "Error PutSettingToCam function" when a control call fails; the
    // members set before keep their values.
    void PutSettingToCamera(int slot);

private:
    void Push(int slot);
    void PushMotion(int slot, std::int32_t bits);

    ViewerContext& c_;
};

}  // namespace pv::viewer
