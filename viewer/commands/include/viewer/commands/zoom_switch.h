// The zoom command: into the digital zoom view of the current camera, or,
// in the zoom view, back to the view that was shown before it. Every display
// is first parked in the hidden lock window's picture so that none draws
// into a panel while the view changes.
#pragma once

#include "pv/viewer/services/viewer_services.h"
#include "viewer/core/forms/viewer_context.h"

namespace pv::viewer {

class ZoomSwitch {
public:
    ZoomSwitch(ViewerContext& context, const ViewerServices& services)
        : c_(context), services_(services) {}

    // The guard of the skin's "Zoom" element: the live view, a connected
    // camera in the current slot, and no switch or page fill under way.
    bool Allowed() const;
    // Switches; the busy mark is cleared on every path, also when a control
    // call fails on the way.
    void ZoomCommand();
    // The camera menu's zoom: into the zoom view, the displays parked first;
    // in the zoom view already it does nothing, so the mode to return to is
    // kept.
    void EnterFromMenu();

private:
    void ParkDisplays();
    void Enter();
    void Leave();

    ViewerContext& c_;
    const ViewerServices& services_;
};

}  // namespace pv::viewer
