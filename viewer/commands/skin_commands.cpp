#include "viewer/commands/skin_commands.h"

#include <array>
#include <exception>

#include "platform/ui/runtime.h"
#include "pv/viewer/core/view_modes.h"
#include "viewer/core/forms/frm_main.h"

namespace pv::viewer {

namespace {

// The skin element ids of the commands built here.
constexpr int kPageUp = 7;
constexpr int kPageDown = 8;
constexpr int kFirstLayout = 9;  // "Mode-1"; "Mode-8" is 16
constexpr int kLastLayout = 16;
constexpr int kFullScreen = 17;
constexpr int kZoom = 34;

struct SkinCommandName {
    std::string_view name;
    int id;
};

// Names are compared exactly, letter case included.
constexpr std::array<SkinCommandName, 12> kCommandNames{{
    {"Up", kPageUp},
    {"Down", kPageDown},
    {"Mode-1", 9},
    {"Mode-2", 10},
    {"Mode-3", 11},
    {"Mode-4", 12},
    {"Mode-5", 13},
    {"Mode-6", 14},
    {"Mode-7", 15},
    {"Mode-8", 16},
    {"Mode-FullScreen", kFullScreen},
    {"Zoom", kZoom},
}};

constexpr ui::Milliseconds kSixteenPanelsSettle{500};

}  // namespace

void SkinCommands::sknMain_Click(std::string_view elementName) {
    if (c_.window.UiState == kUiLoading) {
        return;
    }
    int id = -1;
    for (const SkinCommandName& command : kCommandNames) {
        if (command.name == elementName) {
            id = command.id;
            break;
        }
    }
    if (id < 0 || !GuardHolds(id)) {
        return;
    }
    try {
        Run(id);
    } catch (const std::exception&) {
        c_.runtime.MsgBox("Err_sknMain_Click", ui::vbCritical + ui::vbOKOnly);
    }
}

bool SkinCommands::GuardHolds(int id) const {
    const std::int16_t uiState = c_.window.UiState;
    if (id == kPageUp || id == kPageDown) {
        return uiState == kUiLive;
    }
    if (id >= kFirstLayout && id <= kLastLayout) {
        return (uiState == kUiLive || uiState == kUiScan) &&
               c_.state.ViewMode != id - kFirstLayout + kViewSingle;
    }
    if (id == kFullScreen) {
        return uiState == kUiLive || uiState == kUiScan;
    }
    if (id == kZoom) {
        return zoom_.Allowed();
    }
    return false;
}

void SkinCommands::Run(int id) {
    if (id == kPageUp) {
        paging_.PrevCameraPage();
    } else if (id == kPageDown) {
        paging_.NextCameraPage();
    } else if (id == kFullScreen) {
        ShowFullScreen();
    } else if (id == kZoom) {
        zoom_.ZoomCommand();
    } else {
        ShowLayout(id - kFirstLayout + kViewSingle);
    }
}

void SkinCommands::ShowLayout(std::int32_t mode) {
    services_.mainWindow->ChangeViewMode(mode, 1, false);
    if (mode == kViewSixteen) {
        // The sixteen panels are laid out again once the first layout's
        // window messages have been handled.
        c_.runtime.Sleep(kSixteenPanelsSettle);
        c_.runtime.DoEvents();
        services_.mainWindow->ChangeViewMode(mode, 1, false);
    }
}

void SkinCommands::ShowFullScreen() {
    if (c_.state.ViewMode == kViewZoom) {
        // The full-screen window shows the layout that was on before the
        // zoom; the zoom's edge cursors stop with the zoom view.
        c_.state.ViewMode = c_.window.ModeBeforeZoom;
        c_.form.tmrZoom.SetEnabled(false);
    }
    c_.form.hide();
    services_.mainWindow->ShowFullScreen();
}

}  // namespace pv::viewer
