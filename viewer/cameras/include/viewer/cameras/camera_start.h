// Puts a camera slot's display control into operation and takes it out
// again, by the camera's family: 3 through the MPEG-4 viewer control after
// the web login on the image control, 4 on the image control with audio, 5
// on the family-5 control, any other on the image control. Every start and
// stop of a camera goes through here.
#pragma once

#include "pv/viewer/services/viewer_services.h"
#include "viewer/core/forms/viewer_context.h"

namespace pv::viewer {

class CameraStart {
public:
    CameraStart(ViewerContext& context, const ViewerServices& services)
        : c_(context), services_(services) {}

    // A failed control call ends it with "Error CamStart function".
    void CamStart(int slot, bool stopFirst);
    // A failed control call ends it with "Error CamStop function".
    void CamStop(int slot);

private:
    void StartMpeg4(int slot);
    void StartWithAudio(int slot);
    void StartOutside(int slot);
    void StartImage(int slot, bool stopFirst);
    // Up to five passes of Stop, one message pump and 500 ms while the image
    // control still reports a status.
    void StopLoop(int slot);
    void Stop(int slot);

    ViewerContext& c_;
    const ViewerServices& services_;
};

}  // namespace pv::viewer
