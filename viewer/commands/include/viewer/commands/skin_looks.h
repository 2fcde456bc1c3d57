// The looks and tool tips of the main skin's 35 command elements: the four
// mouse handlers (pressed, hover and ordinary looks as the mouse presses,
// enters, leaves and releases an element, only where the element is usable
// in the window's state and for the current camera), the looks of all
// elements by the window's state, the pan/tilt elements made usable or not
// for the current camera, and the tool tips of the usable elements.
#pragma once

#include "viewer/commands/status_panel.h"
#include "viewer/core/forms/viewer_context.h"

namespace pv::ui {
class SkinElement;
}

namespace pv::viewer {

class SkinLooks {
public:
    SkinLooks(ViewerContext& context, StatusPanel& statusPanel)
        : c_(context), statusPanel_(statusPanel) {}

    // The looks of every element by UiState, then the tool tips and the
    // status panel.
    void RefreshButtonStates();
    // The ten pan/tilt elements usable (their looks for the camera's family,
    // overlay, hint, level 0) or out of use (level 255, no hint).
    void SetCameraButtons(bool enable);
    // An element's tool tip, empty while it shows a disabled image or is out
    // of use.
    void SkinToolTips();

    // The skin's mouse events; `button` 1 is the left button.
    void sknMain_ElementDown(ui::SkinElement& element, int button);
    void sknMain_ElementOver(ui::SkinElement& element);
    void sknMain_ElementLeave(ui::SkinElement& element);
    void sknMain_ElementUp(ui::SkinElement& element, int button);

private:
    enum class Mouse { Press, Over, Leave, Release };

    void OnMouse(ui::SkinElement& element, Mouse mouse);
    // Whether the mouse changes the look of element `id` now.
    bool Usable(int id, Mouse mouse) const;
    // The look the event gives element `id`; -1 to leave the look.
    int LookFor(int id, Mouse mouse, const ui::SkinElement& element) const;
    int LeaveLook(int id) const;
    // The look of a pan/tilt element for the current camera's family.
    int PanTiltLook(int id) const;
    const CameraRecord& Current() const;

    ViewerContext& c_;
    StatusPanel& statusPanel_;
};

}  // namespace pv::viewer
