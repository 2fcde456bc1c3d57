// The main window's two mode switches: the status panel between the camera
// list and the current camera's details, and the setting mode, in which the
// settings tree and pages take the place of the cameras. Leaving the setting
// mode offers to apply a changed page, stays when the page refuses, and lays
// the view out again when cameras were added or deleted meanwhile.
#pragma once

#include "pv/viewer/services/viewer_services.h"
#include "viewer/core/forms/viewer_context.h"

namespace pv::viewer {

class ModeSwitches {
public:
    ModeSwitches(ViewerContext& context, const ViewerServices& services)
        : c_(context), services_(services) {}

    void ToggleStatusPanel();
    void ToggleSettingMode();

private:
    void EnterSettingMode();
    // False when a refused apply keeps the setting mode.
    bool LeaveSettingMode();

    ViewerContext& c_;
    const ViewerServices& services_;
};

}  // namespace pv::viewer
