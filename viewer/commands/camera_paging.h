// Paging through the cameras of the shown layout, one page at a time with
// wrap-around: the skin's "Down" and "Up" buttons.
#pragma once

#include "pv/viewer/services/viewer_services.h"
#include "viewer/core/forms/viewer_context.h"

namespace pv::viewer {

class CameraPaging {
public:
    CameraPaging(ViewerContext& context, const ViewerServices& services)
        : c_(context), services_(services) {}

    void NextCameraPage();
    void PrevCameraPage();

private:
    // Moves to page `m_iPage` + `step`, wrapping round; nothing in a mode
    // that does not page or when every camera fits on one page.
    void Turn(int step);

    ViewerContext& c_;
    const ViewerServices& services_;
};

}  // namespace pv::viewer
