// The status panel beside the camera panels and the clock. In the camera
// list mode the list panel shows one row per camera (label, connected,
// recording, motion); in the details mode the skin's text lines show the
// current camera's name, address and versions. In the live view a refresh
// also gives the camera buttons (Connect, Rotate, Snapshot, Audio, Zoom) the
// looks that fit the current camera and the mouse position.
#pragma once

#include <string>

#include "viewer/commands/failure_box.h"
#include "viewer/core/forms/viewer_context.h"

namespace pv::viewer {

class StatusPanel {
public:
    explicit StatusPanel(ViewerContext& context);

    void RefreshStatusPanel();
    void DisplayStatusPanel();
    // The clock's tick: the current date and time into the skin's "Time".
    void tmrTime_Timer();

private:
    void Refresh();
    void Display();
    void ShowCameraList();
    void ShowDetails();
    // String<index> of the language file's [General] section; a missing one
    // is a fault.
    const std::string& GeneralString(int index) const;
    // Hover while the cursor lies over element `id`, else Normal.
    int HoverLook(int id);

    ViewerContext& c_;
    FailureBox refreshBox_;
    FailureBox displayBox_;
    FailureBox clockBox_;
};

}  // namespace pv::viewer
