// What the other subsystems use of command dispatch: the looks of the skin
// elements, the active border, the tool tips, the status panel, and the
// commands that other parts start.
#pragma once

namespace pv::viewer {

class CommandServices {
public:
    virtual ~CommandServices() = default;

    // The look of every main skin element by the window's state, then the
    // tool tips and the status panel.
    virtual void RefreshButtonStates() = 0;
    // Marks the panel of `slot` as the active one and refreshes what depends
    // on the current camera.
    virtual void PutActiveBorder(int slot) = 0;
    virtual void SkinToolTips() = 0;
    virtual void RefreshStatusPanel() = 0;
    // The zoom command: into the digital zoom, or back to the view before it.
    virtual void ZoomCommand() = 0;
    // The exit command: offers to apply a changed settings page, then closes
    // the main window.
    virtual void ExitCommand() = 0;
};

}  // namespace pv::viewer
