// The wizard's variables as one data block: references to the Runtime, the
// main window's design and its hosted controls' clients (cam, camWeb,
// ZelViewer1), and the shared data the pages and the camera access work on:
// the working copy of the camera, the program-wide variables, the message
// table, the texts file Config.ini (loaded when it exists) and the window's
// own working variables. It has no behaviour; the page flow and the page
// handlers act on it. UI thread only.
#pragma once

#include <cstdint>
#include <string>

#include "platform/ui/runtime.h"
#include "pv/ini/ini_file.h"
#include "wizard/core/camera_settings.h"
#include "wizard/core/image_control_client.h"
#include "wizard/core/message_table.h"
#include "wizard/core/wizard_state.h"
#include "wizard/core/zel_viewer_client.h"

namespace pv::wizard {

class frmMain;

// The window's working variables; the start resets them.
struct WindowVariables {
    std::int16_t m_iWizardPage = 1;      // the page shown
    bool FirstActivationPending = true;  // the first activation has not run yet
    bool m_bFirstSearch = false;         // the first search runs: the window may not close
    std::int32_t m_lFoundCount = 0;      // rows the running search has added
    // The account as it stood when page 2 was entered from page 1.
    std::string m_sSavedAdminID;
    std::string m_sSavedAdminPassword;  // memory only: never shown or logged
};

struct WizardContext {
    ui::Runtime& runtime;
    frmMain& form;
    ImageControlClient& cam;
    ImageControlClient& camWeb;
    ZelViewerClient& ZelViewer1;

    CameraSettings settings;
    WizardState state;
    MessageTable messages;
    // The texts file, given its path and loaded by the start when it exists.
    ini::IniFile configIni;
    WindowVariables window;
};

}  // namespace pv::wizard
