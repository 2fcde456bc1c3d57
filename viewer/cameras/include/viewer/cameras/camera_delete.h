// Deleting the camera of the camera list's selected row: it is stopped, its
// slot freed, the display order closed up (the free slots after the
// cameras in ascending order), the rows behind it renumbered and the status
// panel rebuilt; then a bounded wait until its control has stopped. The
// profile changes at its next write.
#pragma once

#include "pv/viewer/services/viewer_services.h"
#include "viewer/cameras/camera_start.h"
#include "viewer/core/forms/viewer_context.h"

namespace pv::viewer {

class CameraDelete {
public:
    CameraDelete(ViewerContext& context, const ViewerServices& services, CameraStart& start)
        : c_(context), services_(services), start_(start) {}

    // The rounds the deletion waits for the control to report it stopped,
    // and the pause between them.
    static constexpr int kStopRounds = 41;
    static constexpr ui::Milliseconds kStopPause{250};

    // cmdDeleteCamera, and the Delete key released on the camera list.
    void cmdDeleteCamera_Click();

private:
    bool Stopped(int slot);

    ViewerContext& c_;
    const ViewerServices& services_;
    CameraStart& start_;
};

}  // namespace pv::viewer
