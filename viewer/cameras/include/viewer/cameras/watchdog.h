// Keeps the saved cameras running without the operator: the start-up timer
// starts every camera that was running when the profile was saved, gives
// each family-5 camera its panel and restores the saved record modes; the
// watchdog timer reads every listed camera's control every 5 seconds, shows
// its state in the camera list panel and starts again a started camera whose
// control has stopped.
#pragma once

#include "pv/viewer/services/viewer_services.h"
#include "viewer/cameras/camera_start.h"
#include "viewer/core/forms/viewer_context.h"

namespace pv::viewer {

class Watchdog {
public:
    Watchdog(ViewerContext& context, const ViewerServices& services, CameraStart& start)
        : c_(context), services_(services), start_(start) {}

    // The start-up timer's one tick: the saved cameras start, then, when the
    // operator asked for it, each started camera takes its saved record mode
    // again through the record-mode toggles.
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
    const ViewerServices& services_;
    CameraStart& start_;
};

}  // namespace pv::viewer
