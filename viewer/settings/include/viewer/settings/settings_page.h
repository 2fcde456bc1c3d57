// One page of the settings window as the window sees it: a loader that fills
// the page's controls from the stored settings, a change test and an apply
// procedure. Each page is a class of its own; the page table (page_table.h)
// makes one of each and the window dispatches to them by page number.
#pragma once

#include "pv/viewer/services/viewer_services.h"
#include "viewer/core/forms/viewer_context.h"

namespace pv::viewer {

class SettingsWindow;

// What a page is given: the viewer's variables, the other subsystems'
// services and the window (buttons, the page stack, the tree).
struct PageContext {
    ViewerContext& c;
    const ViewerServices& services;
    SettingsWindow& window;
};

class SettingsPage {
public:
    virtual ~SettingsPage() = default;

    // Fills the page's controls from the stored settings and shows the
    // buttons the page offers (SettingsWindow::ShowButtons). The result
    // counts only for the motion setting page, whose loader runs first for
    // every page that needs a camera: false when there is none to show.
    virtual bool Load() = 0;
    // True when a control differs from the stored value. `slot` is the slot
    // of the page's camera for pages whose row says `perCamera`, else 0.
    virtual bool Changed(int slot) {
        static_cast<void>(slot);
        return false;
    }
    // Copies the page into the settings and the cameras' controls. False
    // when the page refused its input: it has shown its own warning and put
    // the focus on the field at fault, and the settings are as before.
    virtual bool Apply() { return true; }
};

}  // namespace pv::viewer
