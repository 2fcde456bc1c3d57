// The viewer's variables as one data block: the global state with the camera
// records and the global text tables, the main window's own text tables and
// working variables, and references to the main window's design, the lock
// window, the camera slots, the event router and the Runtime. It has no
// behaviour; the classes of the subsystems act on it.
#pragma once

#include <cstdint>
#include <string>

#include "platform/ui/runtime.h"
#include "pv/viewer/core/global_state.h"
#include "pv/viewer/core/language_file.h"
#include "pv/viewer/core/one_based.h"

namespace pv::viewer {

class frmMain;
class frmLock;
class CameraSlots;
class ControlEventRouter;

// The main window's interaction state.
enum UiStateValue : std::int16_t {
    kUiLive = 0,
    kUiLocked = 1,
    kUiSetting = 2,
    kUiScan = 4,
    kUiLoading = 100,
};

// The working variables of the main window, with their start values.
struct MainWindowVariables {
    std::int16_t UiState = kUiLoading;
    bool FirstActivationPending = true;
    bool Loaded = false;  // the load has run
    bool Closed = false;  // the unload has run
    // Camera events and camera timers are ignored from the exit on.
    bool IgnoreCameraEvents = false;
    std::int16_t m_iPage = 1;
    bool m_bSearch = false;
    std::int16_t StatusPanelMode = 0;
    std::string CurrentPageKey;
    std::int16_t PageCamera = 1;
    std::int16_t ChosenSearchRow = 1;
    std::int32_t FoundCount = 0;
    bool CameraJobBusy = false;
    bool DrawArmed = false;
    bool Dragging = false;
    OneBased<bool, 16> EditorPictureWanted;
    std::string LoadedOperatorUser;
    std::string LoadedOperatorPassword;
    std::int32_t LoadedCheckPasswordAtStart = 0;
    bool RegionsChanged = false;
    // The motion setting page's working regions (320 x 240 space) and how
    // many of them are in use, in order; its apply stores them.
    OneBased<MotionRegion, kMotionRegions> EditRegions;
    std::int16_t EditRegionCount = 0;
    bool ApplyBusy = false;
    // A settings page's loader fills its controls: their change handlers wait.
    bool PageLoading = false;
    bool MenuBusy = false;
    std::int16_t LastMouseButton = 0;
    bool EventGuard = false;
    bool CamerasChanged = false;
    std::int32_t ModeBeforeZoom = 0;
    std::int16_t ZoomLevel = 0;
};

struct ViewerContext {
    GlobalState& state;
    MainWindowTexts texts;
    MainWindowVariables window;
    frmMain& form;
    frmLock& lock;
    CameraSlots& cameraSlots;
    ControlEventRouter& router;
    ui::Runtime& runtime;
};

}  // namespace pv::viewer
