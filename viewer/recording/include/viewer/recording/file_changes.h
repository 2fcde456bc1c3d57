// The viewer's side of a recording file change on the two MPEG-4 controls:
// when the viewer control (family 3) or the family-5 control has closed a
// recording file at its split limit, the storage is checked again (room made
// by recycling, or another storage folder) and the control records on into
// the next file; without room the recording ends with two event rows. The
// image control's own split comes as an image event (camera management).
#pragma once

#include "pv/viewer/services/viewer_services.h"
#include "viewer/core/forms/viewer_context.h"
#include "viewer/recording/storage.h"

namespace pv::viewer {

class FileChanges {
public:
    FileChanges(ViewerContext& context, const ViewerServices& services, Storage& storage)
        : c_(context), services_(services), storage_(storage) {}

    // The viewer control's AviFileChange of the camera in `slot`.
    void ZelViewer_AviFileChange(int slot);
    // The family-5 control's split event of the camera in `slot`.
    void CIM4V_FileChange(int slot);

private:
    void AviFileChange(int slot);

    ViewerContext& c_;
    const ViewerServices& services_;
    Storage& storage_;
};

}  // namespace pv::viewer
