// Choosing a camera by its panel or its row of the camera list: a release of
// the left button on a panel makes the camera current, the right button
// also opens the camera's pop-up menu (its entries enabled, checked and
// captioned by the camera's family and state, the output triggers' captions
// read from the camera first), a double click in a multi-panel layout shows
// that camera alone, and a list selection makes the camera of that display
// position current and shows its page.
#pragma once

#include <cstdint>

#include "pv/viewer/services/viewer_services.h"
#include "viewer/core/forms/viewer_context.h"
#include "viewer/mainwindow/view_layouts.h"

namespace pv::viewer {

class PanelEvents {
public:
    PanelEvents(ViewerContext& context, const ViewerServices& services, ViewLayouts& layouts)
        : c_(context), services_(services), layouts_(layouts) {}

    // Button: 1 left, 2 right. A failure ends in the box "ErrPicCam_MouseUp"
    // and shows no menu.
    void PicCam_MouseUp(int index, int button, int shift, int x, int y);
    void PicCam_DblClick(int index);
    // A failure ends in the box "pvlbPanel_SelectChange".
    void pvlbPanel_SelectChange();

private:
    void SelectCamera(int index);
    // Sets the camera menu's tools for the camera of slot `index`.
    void BuildCameraMenu(int index);
    void RotateAndAudio(int index);
    void TriggerCaptions(int index);
    void RecordChecks();
    void SelectChange();

    ViewerContext& c_;
    const ViewerServices& services_;
    ViewLayouts& layouts_;
    // Set while the handler itself selects the current camera's row again:
    // the selection changes that this raises are its own, not the
    // operator's, and handling them would select again without end.
    bool reselecting_ = false;
};

}  // namespace pv::viewer
