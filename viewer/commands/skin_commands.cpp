/*
 * Carries a click on the main skin from the element's name to its id, through a guard, into one
 * command. The guard decides alone whether the command may run: the commands read the current
 * camera's record without testing the slot again, so a new command needs its guard first. Most
 * work is handed to the window, camera and recording services or to the paging, zoom, snapshot and
 * audio helpers; starting the scan, connecting and rotating are done here. Commands that change
 * what the status panel shows refresh it after the change, since it reads the changed state.
 */
#include "viewer/commands/skin_commands.h"

#include <exception>
#include <optional>

#include "platform/ui/runtime.h"
#include "pv/viewer/core/view_modes.h"
#include "viewer/commands/skin_buttons.h"
#include "viewer/commands/skin_element_ids.h"
#include "viewer/core/forms/camera_slots.h"
#include "viewer/core/forms/frm_main.h"
#include "viewer/core/forms/record_menu_marks.h"

namespace pv::viewer {

namespace {

// The code each pan/tilt element gives, by id from "PT-LU": a 3 x 3 grid row
// by row from up-left (home 4), "PT-S" 9.
constexpr std::array<std::int16_t, 10> kPanTiltCodes{0, 3, 6, 1, 9, 4, 7, 2, 5, 8};

constexpr ui::Milliseconds kSixteenPanelsSettle{500};
constexpr ui::Milliseconds kConnectSettle{1000};
// Where the panels wait, shrunk to a point, while the scan starts.
constexpr QRect kScanParking{325, 245, 1, 1};
// [frmSetting] Message9: the scan needs at least two cameras.
constexpr std::size_t kScanNeedsTwoCameras = 8;

bool IsLayoutButton(int id) {
    return id >= kSkinMode1 && id <= kSkinMode8;
}

}  // namespace

// A fault inside the command ends it and shows one error box, so steps it had already taken stay
// in effect.
void SkinCommands::sknMain_Click(std::string_view elementName) {
    if (c_.window.UiState == kUiLoading) {
        return;
    }
    const int id = SkinElementIdOf(elementName);
    if (id < 0 || !GuardHolds(id)) {
        return;
    }
    try {
        Run(id);
    } catch (const std::exception&) {
        c_.runtime.MsgBox("Err_sknMain_Click", ui::vbCritical + ui::vbOKOnly);
    }
}

// The tests go from elements that need no current camera, or check the slot themselves, to those
// that share the slot check near the end. An id that no test names is refused.
bool SkinCommands::GuardHolds(int id) const {
    const std::int16_t uiState = c_.window.UiState;
    const bool live = uiState == kUiLive;
    if (id == kSkinLock) {
        // Allowed in every state that reaches the guard, because the same element locks and
        // unlocks; ToggleLock sorts out the states.
        return true;
    }
    if ((id >= kFirstPanTiltElement && id <= kLastPanTiltElement) || id == kSkinSnapshot) {
        if (!live || !OneBased<CameraRecord, kCameraSlots>::InRange(c_.state.CurrentCamera)) {
            return false;
        }
        const CameraRecord& camera = c_.state.Cameras(c_.state.CurrentCamera);
        if (id == kSkinSnapshot) {
            return camera.Assign;
        }
        return camera.SupplyPT && camera.Assign && (id != kSkinPanTiltS || SwingElementEnabled());
    }
    if (id == kSkinUp || id == kSkinDown) {
        return live;
    }
    if (IsLayoutButton(id)) {
        // A click on the layout already shown is refused, so it is not laid out again. The mode is
        // worked out as in Run, and the two expressions must stay alike.
        return (live || uiState == kUiScan) && c_.state.ViewMode != id - kSkinMode1 + kViewSingle;
    }
    if (id == kSkinModeScan || id == kSkinModeFullScreen) {
        return live || uiState == kUiScan;
    }
    if (id == kSkinZoom) {
        return zoom_.Allowed();
    }
    if (id == kSkinPlay || id == kSkinStatus) {
        return live;
    }
    if (id == kSkinPower) {
        return uiState != kUiLocked && uiState != kUiSetting;
    }
    if (id == kSkinSystem) {
        const MainWindowVariables& w = c_.window;
        // The settings state is accepted because the same element also leaves the settings. A
        // search, an apply or a camera job under way blocks the change in both directions.
        return !w.m_bSearch && (live || uiState == kUiSetting) && !w.ApplyBusy && !w.CameraJobBusy;
    }
    // The remaining commands read the current camera's record, so the slot must be in range first.
    // "E-Map" and "Server" also come this far and are refused.
    if (!OneBased<CameraRecord, kCameraSlots>::InRange(c_.state.CurrentCamera)) {
        return false;
    }
    const CameraRecord& camera = c_.state.Cameras(c_.state.CurrentCamera);
    switch (id) {
        case kSkinRecord:
        case kSkinConnect:
            return live && camera.Assign;
        case kSkinRotate:
            // The picture is not turned while the camera records.
            return live && camera.Assign && !camera.IsRecording;
        case kSkinAudio:
            return live && camera.Assign && camera.Connected && CameraAudio::HasAudio(camera);
        default:
            return false;
    }
}

bool SkinCommands::SwingElementEnabled() const {
    const ui::SkinElement* element = c_.form.sknMain().RootElement().FindElement("PT-S");
    // A skin without a "PT-S" element has no image to test, so the command stays allowed.
    return element == nullptr ||
           !ShowsDisabledImage(c_.state.SkinButtonTable[kSkinPanTiltS], *element);
}

// Relies on GuardHolds having passed for this id in the same click.
void SkinCommands::Run(int id) {
    if (id == kSkinLock) {
        snapshotAndLock_.ToggleLock();
    } else if (id >= kFirstPanTiltElement && id <= kLastPanTiltElement) {
        // "PT-R" is id 27, so index 27 - 19 = 8 gives code 5, the right end of the middle row.
        services_.cameras->SendPanTilt(
            c_.state.CurrentCamera,
            kPanTiltCodes[static_cast<std::size_t>(id - kFirstPanTiltElement)]);
    } else if (id == kSkinSnapshot) {
        snapshotAndLock_.SaveSnapshot();
    } else if (id == kSkinUp) {
        paging_.PrevCameraPage();
    } else if (id == kSkinDown) {
        paging_.NextCameraPage();
    } else if (IsLayoutButton(id)) {
        // "Mode-1" gives kViewSingle and each following button the next mode number, so the ids
        // and the view modes must keep the same order.
        ShowLayout(id - kSkinMode1 + kViewSingle);
    } else if (id == kSkinModeScan) {
        StartScan();
    } else if (id == kSkinModeFullScreen) {
        ShowFullScreen();
    } else if (id == kSkinZoom) {
        zoom_.ZoomCommand();
    } else if (id == kSkinConnect) {
        ConnectCamera();
    } else if (id == kSkinRotate) {
        RotatePicture();
    } else if (id == kSkinRecord) {
        ShowRecordMenu();
    } else if (id == kSkinPlay) {
        services_.recording->ShowPlaybackMenu();
    } else if (id == kSkinPower) {
        ShowMenu("ID_POWERMENU");
    } else if (id == kSkinSystem) {
        ToggleSettingMode();
    } else if (id == kSkinStatus) {
        services_.mainWindow->ToggleStatusPanel();
    } else if (id == kSkinAudio) {
        SwitchAudio();
    }
}

void SkinCommands::ShowRecordMenu() {
    const CameraRecord& camera = c_.state.Cameras(c_.state.CurrentCamera);
    if (const std::optional<std::int32_t> mark = ShownRecordMark(camera)) {
        // Setting check marks can raise tool clicks, which the tool handler ignores while this
        // flag is set. The scope ends before the menu opens, so that the operator's own click is
        // obeyed. Without a mark for the camera, the tools keep the marks they have.
        const BusyScope busy(c_.window.MenuBusy);
        SetRecordToolMarks(c_.form.tbr(), *mark);
    }
    ShowMenu("ID_RECORDMENU");
}

void SkinCommands::ShowMenu(const char* menu) {
    try {
        c_.form.tbr().ShowPopup(menu);
    } catch (const std::exception&) {
        // A menu that cannot be shown is simply not shown.
    }
}

void SkinCommands::ToggleSettingMode() {
    services_.mainWindow->ToggleSettingMode();
    statusPanel_.RefreshStatusPanel();
}

void SkinCommands::SwitchAudio() {
    const int slot = c_.state.CurrentCamera;
    // Asks for the opposite of the state in the camera's record.
    audio_.Switch(slot, !c_.state.Cameras(slot).AudioOn);
    statusPanel_.RefreshStatusPanel();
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

// Also runs while a scan is already on, which starts it again from the first camera. The "Mask"
// tab is selected before the panels move and "View" only at the end, when the single view has been
// laid out.
void SkinCommands::StartScan() {
    GlobalState& state = c_.state;
    frmMain& form = c_.form;
    if (state.CamCount < 2) {
        // With fewer than two cameras the timer is stopped as well, and the view and the window's
        // state stay as they were.
        form.tmrScan.SetEnabled(false);
        c_.runtime.MsgBox(c_.texts.SettingMessages.at(kScanNeedsTwoCameras),
                          ui::vbExclamation + ui::vbOKOnly, state.AppTitle);
        return;
    }
    form.tabMain().SelectKey("Mask");
    for (int panel = 1; panel <= main_geometry::kCameraPanels; ++panel) {
        form.PicCam(panel).widget()->setGeometry(kScanParking);
    }
    state.PageStart = 1;
    // The scan starts with the first camera in display order, to match page start 1 and the first
    // list row selected below.
    state.CurrentCamera = state.CameraOrder(1);
    // The state must be set before the refresh, which picks the looks of all elements by it.
    c_.window.UiState = kUiScan;
    state.ViewMode = kViewScan;
    looks_.RefreshButtonStates();
    // One second is added to the delay: a ScanDelay of 4 gives 5000 ms, and 0 still gives 1000 ms.
    form.tmrScan.SetInterval(ui::Milliseconds((state.ScanDelay + 1) * 1000));
    form.tmrScan.SetEnabled(true);
    services_.mainWindow->LayoutSingleView();
    if (form.pvlbPanel().RowCount() > 0) {
        form.pvlbPanel().SetSelectedRow(0);
    }
    form.tabMain().SelectKey("View");
}

// Enable holds what the operator wants, not whether the camera has answered, and it is changed
// before the camera service is called. Stopping also sets the record mode back to 0.
void SkinCommands::ConnectCamera() {
    const int slot = c_.state.CurrentCamera;
    CameraRecord& camera = c_.state.Cameras(slot);
    if (camera.Enable) {
        camera.Enable = false;
        services_.cameras->CamStop(slot);
        camera.RecordMode = 0;
    } else {
        camera.Enable = true;
        services_.cameras->CamStart(slot, true);
    }
    statusPanel_.RefreshStatusPanel();
    // The hourglass stays for the second of settling time that follows either a start or a stop.
    c_.runtime.SetPointer(ui::PointerShape::Hourglass);
    c_.runtime.Sleep(kConnectSettle);
    c_.runtime.SetPointer(ui::PointerShape::Default);
}

void SkinCommands::RotatePicture() {
    const int slot = c_.state.CurrentCamera;
    ImageControlClient& cam = c_.cameraSlots.Cam(slot);
    // Only two positions exist here: 180 goes back to 0, and any other angle becomes 180.
    const std::int32_t angle = cam.RotateAngle() == 180 ? 0 : 180;
    cam.RotateAngle(angle);
    // The record must follow the control, because the mouse handlers read the angle from it to
    // choose the look of "Rotate".
    c_.state.Cameras(slot).RotateAngle = angle;
    statusPanel_.RefreshStatusPanel();
}

}  // namespace pv::viewer
