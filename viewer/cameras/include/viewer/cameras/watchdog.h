// Keeps the saved cameras running without the operator: the start-up timer
// starts every camera that was running when the profile was saved and gives
// each family-5 camera its panel; the watchdog timer reads every listed
// camera's control every 5 seconds, shows its state in the camera list panel
// and starts again a started camera whose control has stopped.
#pragma once

#include <functional>

#include "pv/viewer/services/viewer_services.h"
#include "viewer/cameras/camera_start.h"
#include "viewer/core/forms/viewer_context.h"

namespace pv::viewer {

// The record mode toggles the start-up restores; null members are skipped.
struct RecordModeToggles {
    std::function<void(int)> manual;
    std::function<void(int)> schedule;
    std::function<void(int)> motion;
};

class Watchdog {
public:
    Watchdog(ViewerContext& context, CameraStart& start) : c_(context), start_(start) {}

    void SetRecordModeToggles(RecordModeToggles toggles) { toggles_ = std::move(toggles); }

    // The start-up timer's one tick.
    void StartTick();
    // One tick of the watchdog; a failing control call ends the tick quietly.
    void CheckTick();
    // The check box of row `row` (1-based) of the camera list: starts or
    // stops the camera at that display position.
    void CameraListCheck(int row, bool checked);

private:
    void Check(int position);
    void SetStatusCell(int position, int text);

    ViewerContext& c_;
    CameraStart& start_;
    RecordModeToggles toggles_;
};

}  // namespace pv::viewer
