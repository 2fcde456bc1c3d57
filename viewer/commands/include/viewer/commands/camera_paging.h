// The active border, paging and the automatic scan of the live view: the
// current camera's panel gets the lit border in the multi-panel layouts
// (and the pan/tilt elements follow the current camera), the skin's "Down"
// and "Up" buttons page through the cameras of the shown layout with
// wrap-around, and the scan timer shows the cameras one after another in the
// single view.
#pragma once

#include "pv/viewer/services/viewer_services.h"
#include "viewer/commands/skin_looks.h"
#include "viewer/commands/status_panel.h"
#include "viewer/core/forms/viewer_context.h"

namespace pv::viewer {

class CameraPaging {
public:
    CameraPaging(ViewerContext& context, const ViewerServices& services, SkinLooks& looks,
                 StatusPanel& statusPanel)
        : c_(context), services_(services), looks_(looks), statusPanel_(statusPanel) {}

    // Lights the border of panel `slot` (in the layouts of more than one
    // panel), then brings the pan/tilt elements, the status panel and the
    // tool tips in line with the current camera.
    void PutActiveBorder(int slot);
    void NextCameraPage();
    void PrevCameraPage();
    // One tick of the automatic scan: the next camera of the list in the
    // single view, after the last the first again.
    void tmrScan_Timer();

private:
    void MarkActivePanel(int slot);
    // Moves to page `m_iPage` + `step`, wrapping round; nothing in a mode
    // that does not page or when every camera fits on one page.
    void Turn(int step);
    void SelectListRow(int row);

    ViewerContext& c_;
    const ViewerServices& services_;
    SkinLooks& looks_;
    StatusPanel& statusPanel_;
};

}  // namespace pv::viewer
