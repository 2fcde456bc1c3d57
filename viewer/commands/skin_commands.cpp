#include "viewer/commands/skin_commands.h"

#include <array>
#include <exception>

#include "platform/ui/runtime.h"
#include "pv/viewer/core/view_modes.h"
#include "viewer/core/forms/frm_main.h"

namespace pv::viewer {

namespace {

// The skin element ids of the commands built here.
constexpr int kLock = 4;
constexpr int kPageUp = 7;
constexpr int kPageDown = 8;
constexpr int kFirstLayout = 9;  // "Mode-1"; "Mode-8" is 16
constexpr int kLastLayout = 16;
constexpr int kFirstPanTilt = 19;  // "PT-LU"; "PT-RD" is 28
constexpr int kPanTiltSwing = 23;  // "PT-S"
constexpr int kLastPanTilt = 28;
constexpr int kSnapshot = 32;

struct SkinCommandName {
    std::string_view name;
    int id;
};

// Names are compared exactly, letter case included.
constexpr std::array<SkinCommandName, 22> kCommandNames{{
    {"Lock", kLock},     {"Up", kPageUp},
    {"Down", kPageDown}, {"Mode-1", 9},
    {"Mode-2", 10},      {"Mode-3", 11},
    {"Mode-4", 12},      {"Mode-5", 13},
    {"Mode-6", 14},      {"Mode-7", 15},
    {"Mode-8", 16},      {"PT-LU", 19},
    {"PT-L", 20},        {"PT-LD", 21},
    {"PT-U", 22},        {"PT-S", 23},
    {"PT-H", 24},        {"PT-D", 25},
    {"PT-RU", 26},       {"PT-R", 27},
    {"PT-RD", 28},       {"Snapshot", kSnapshot},
}};

// The code each pan/tilt element gives, by id from "PT-LU": a 3 x 3 grid row
// by row from up-left (home 4), "PT-S" 9.
constexpr std::array<std::int16_t, 10> kPanTiltCodes{0, 3, 6, 1, 9, 4, 7, 2, 5, 8};

// The characters of a disabled look text from the seventh up to the next
// blank: the image the element shows while disabled; empty when there is
// no such word.
std::string_view DisabledImageOf(std::string_view disabledLook) {
    constexpr std::size_t kWordStart = 6;
    const std::size_t blank = disabledLook.find(' ', kWordStart);
    if (blank == std::string_view::npos || blank <= kWordStart) {
        return {};
    }
    return disabledLook.substr(kWordStart, blank - kWordStart);
}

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
    if (id == kLock) {
        return true;
    }
    if ((id >= kFirstPanTilt && id <= kLastPanTilt) || id == kSnapshot) {
        if (uiState != kUiLive ||
            !OneBased<CameraRecord, kCameraSlots>::InRange(c_.state.CurrentCamera)) {
            return false;
        }
        const CameraRecord& camera = c_.state.Cameras(c_.state.CurrentCamera);
        if (id == kSnapshot) {
            return camera.Assign;
        }
        return camera.SupplyPT && camera.Assign && (id != kPanTiltSwing || SwingElementEnabled());
    }
    if (id == kPageUp || id == kPageDown) {
        return uiState == kUiLive;
    }
    if (id >= kFirstLayout && id <= kLastLayout) {
        return (uiState == kUiLive || uiState == kUiScan) &&
               c_.state.ViewMode != id - kFirstLayout + kViewSingle;
    }
    return false;
}

bool SkinCommands::SwingElementEnabled() const {
    const SkinButtonRecord& row = c_.state.SkinButtonTable[kPanTiltSwing];
    const std::string_view disabledImage = DisabledImageOf(row.StateTexts[3]);
    if (disabledImage.empty()) {
        return true;
    }
    const ui::SkinElement* element = c_.form.sknMain().RootElement().FindElement("PT-S");
    return element == nullptr || element->CurrentImage() != disabledImage;
}

void SkinCommands::Run(int id) {
    if (id == kLock) {
        snapshotAndLock_.ToggleLock();
    } else if (id >= kFirstPanTilt && id <= kLastPanTilt) {
        services_.cameras->SendPanTilt(c_.state.CurrentCamera,
                                       kPanTiltCodes[static_cast<std::size_t>(id - kFirstPanTilt)]);
    } else if (id == kSnapshot) {
        snapshotAndLock_.SaveSnapshot();
    } else if (id == kPageUp) {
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
