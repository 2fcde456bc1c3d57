#include "viewer/commands/skin_commands.h"

#include <array>
#include <exception>

#include "platform/ui/runtime.h"
#include "pv/viewer/core/view_modes.h"

namespace pv::viewer {

namespace {

// The skin element ids of the commands built here.
constexpr int kPageUp = 7;
constexpr int kPageDown = 8;
constexpr int kFirstLayout = 9;  // "Mode-1"; "Mode-8" is 16
constexpr int kLastLayout = 16;

struct SkinCommandName {
    std::string_view name;
    int id;
};

// Names are compared exactly, letter case included.
constexpr std::array<SkinCommandName, 10> kCommandNames{{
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
    return false;
}

void SkinCommands::Run(int id) {
    if (id == kPageUp) {
        paging_.PrevCameraPage();
    } else if (id == kPageDown) {
        paging_.NextCameraPage();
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

}  // namespace pv::viewer
