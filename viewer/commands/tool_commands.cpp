/*
 * Turns clicks on menu tools into actions, choosing by the tool's ID. Exit, minimize, zoom and the
 * two outputs are handled first and need no check of the camera here; all other IDs go to
 * RunCameraCommand, which runs only for an assigned current camera. Toggle tools carry their
 * direction in the caption or state they had when clicked, so their captions must match
 * PopupToggleTexts.
 */
#include "viewer/commands/tool_commands.h"

#include "pv/viewer/core/language_file.h"
#include "viewer/core/forms/camera_slots.h"
#include "viewer/core/forms/changed_page_questions.h"
#include "viewer/core/forms/frm_main.h"
#include "viewer/core/forms/record_menu_marks.h"

namespace pv::viewer {

namespace {

// How long the hourglass shows after an output trigger was switched.
constexpr ui::Milliseconds kOutputSettle{500};

}  // namespace

void ToolCommands::tbr_ToolClick(const ui::Tool& tool) {
    // Clicks that arrive while the menu is busy are dropped, not queued.
    if (c_.window.MenuBusy) {
        return;
    }
    const std::string& id = tool.ID();
    const auto& toggles = c_.state.PopupToggleTexts;
    if (id == "ID_EXIT") {
        Exit();
    } else if (id == "ID_MINIMIZE") {
        c_.form.showMinimized();
    } else if (id == "ID_ZOOMMODE") {
        zoom_.EnterFromMenu();
    } else if (id == "ID_TRIG1") {
        SwitchOutput(tool, 1, toggles[kTrig1On]);
    } else if (id == "ID_TRIG2") {
        SwitchOutput(tool, 2, toggles[kTrig2On]);
    } else {
        const int slot = c_.state.CurrentCamera;
        // InRange guards the Cameras call after it. An ID that no branch knows also gets this far
        // and then does nothing.
        if (OneBased<CameraRecord, kCameraSlots>::InRange(slot) && c_.state.Cameras(slot).Assign) {
            RunCameraCommand(tool, slot);
        }
    }
}

void ToolCommands::RunCameraCommand(const ui::Tool& tool, int slot) {
    const std::string& id = tool.ID();
    RecordingServices& recording = *services_.recording;
    if (id == kManualRecordTool) {
        recording.ToggleManualRecord(0);
    } else if (id == kScheduleRecordTool) {
        recording.ToggleScheduleRecord(0);
    } else if (id == kMotionRecordTool) {
        recording.ToggleMotionRecord(0);
    } else if (id == "ID_CONNECT") {
        Connect(tool, slot);
    } else if (id == "ID_SNAPSHOT") {
        snapshotAndLock_.SaveSnapshot();
    } else if (id == "ID_ROTATE") {
        Rotate(tool, slot);
    } else if (id == "ID_AUDIO") {
        if (c_.state.Cameras(slot).Connected) {
            audio_.Switch(slot, tool.State() == 1);
        }
    }
}

void ToolCommands::Connect(const ui::Tool& tool, int slot) {
    CameraRecord& camera = c_.state.Cameras(slot);
    // The caption names the action to take: the connect text starts the camera, and any other
    // caption stops it.
    if (tool.Caption() == c_.state.PopupToggleTexts[kConnect]) {
        camera.Enable = true;
        services_.cameras->CamStart(slot, true);
    } else {
        // The record is switched off before CamStop, so code that reads it during the stop already
        // finds the camera disabled and not connected.
        camera.RecordMode = 0;
        camera.Enable = false;
        camera.Connected = false;
        services_.cameras->CamStop(slot);
    }
}

void ToolCommands::Rotate(const ui::Tool& tool, int slot) {
    // The control and the record get the same angle, so the record matches what is shown: state 1
    // gives 180, any other state 0.
    const std::int32_t angle = tool.State() == 1 ? 180 : 0;
    c_.cameraSlots.Cam(slot).RotateAngle(angle);
    c_.state.Cameras(slot).RotateAngle = angle;
}

void ToolCommands::SwitchOutput(const ui::Tool& tool, int output, const std::string& onCaption) {
    // A caption equal to the on text switches the output on; anything else switches it off.
    services_.recording->SetOutputTrigger(c_.state.CurrentCamera, output,
                                          tool.Caption() == onCaption);
    // The hourglass lasts until the method returns. Waiting events are handled before the
    // half-second sleep, which blocks this thread.
    const ui::HourglassWhile hourglass(c_.runtime);
    c_.runtime.DoEvents();
    c_.runtime.Sleep(kOutputSettle);
}

void ToolCommands::Exit() {
    if (c_.window.UiState == kUiSetting) {
        // Whatever the answers and whether the page takes them, the program
        // ends.
        OfferToApplyChangedPage(c_, *services_.settings);
    }
    // Set before the close begins, so that camera events arriving during the shutdown can be
    // ignored.
    c_.window.IgnoreCameraEvents = true;
    services_.mainWindow->CloseMainWindow();
}

}  // namespace pv::viewer
