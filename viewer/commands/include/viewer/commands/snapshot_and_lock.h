// Two commands of the main window that the skin and the camera menu share:
// the snapshot of the current camera into a file the operator names in a
// save dialog, and locking the window (unlocking asks for the operator's
// account when the operator login is on).
#pragma once

#include <filesystem>

#include "pv/viewer/services/viewer_services.h"
#include "viewer/core/forms/viewer_context.h"

namespace pv::viewer {

class SnapshotAndLock {
public:
    SnapshotAndLock(ViewerContext& context, const ViewerServices& services)
        : c_(context), services_(services) {}

    // The save dialog opens in the program's "tmp" folder (made when
    // missing); the control that shows the camera writes the chosen file:
    // a bitmap for family 3, a JPEG file for the others. A cancel or a
    // failure ends it without a message.
    void SaveSnapshot();
    // Live view to locked at once; locked to live view after the operator's
    // login when the login option is on. Any other state stays. The skin's
    // looks are refreshed unless a login was refused.
    void ToggleLock();

    // The folder the save dialog opens in.
    std::filesystem::path SnapshotFolder() const;

private:
    void Snapshot();
    void Lock();

    ViewerContext& c_;
    const ViewerServices& services_;
};

}  // namespace pv::viewer
