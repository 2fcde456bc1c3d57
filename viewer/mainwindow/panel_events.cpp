/*
 * Turns mouse actions on the camera panels and selections in the camera list into a new current
 * camera. PicCam_MouseUp selects the camera and, for the right button, has the menu's tools set
 * before it pops up; PicCam_DblClick relies on the button that the mouse release stored.
 * pvlbPanel_SelectChange maps a list row to a camera through the display order. The current
 * camera, view mode and UiState are shared through the context, and outside kUiLive neither a
 * click nor a selection chooses a camera.
 */
#include "viewer/mainwindow/panel_events.h"

#include <charconv>
#include <cmath>
#include <exception>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "pv/viewer/core/language_file.h"
#include "pv/viewer/core/view_modes.h"
#include "viewer/core/forms/camera_slots.h"
#include "viewer/core/forms/frm_main.h"
#include "viewer/core/forms/record_menu_marks.h"

namespace pv::viewer {

namespace {

using ui::Milliseconds;

constexpr Milliseconds kAfterSelection{200};
constexpr Milliseconds kOutputStatesSettle{1000};

// Where a double click parks every panel before the single view.
constexpr QPoint kParkedPanelPlace{335, 250};

// The state page of the family-4 cameras' output trigger, and of the
// family-5 cameras' two outputs.
constexpr std::string_view kFamily4TriggerPage = "/goform/trigger_cfg";
constexpr std::string_view kFamily5TriggerPage = "/goform/trigger.cgi";
// Bits of the family-5 output states: set means the output is on.
constexpr std::int32_t kOutput1Bit = 2;
constexpr std::int32_t kOutput2Bit = 4;

// The whole number of a text that is a number ("1", " 0 ", "1.0"); any other
// text is an error of the caller.
long WholeNumberOf(std::string_view text) {
    // std::from_chars skips no leading blanks and stops at trailing ones, so both are cut off
    // first.
    while (!text.empty() && text.front() == ' ') {
        text.remove_prefix(1);
    }
    while (!text.empty() && text.back() == ' ') {
        text.remove_suffix(1);
    }
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text has to be used up: "1 x" stops after the 1 and throws, and "inf", which
    // from_chars accepts, is refused by isfinite.
    if (text.empty() || error != std::errc() || end != text.data() + text.size() ||
        !std::isfinite(value)) {
        throw std::invalid_argument("not a number: \"" + std::string(text) + "\"");
    }
    return static_cast<long>(std::trunc(value));
}

}  // namespace

void PanelEvents::PicCam_MouseUp(int index, int button, int, int, int) {
    MainWindowVariables& w = c_.window;
    if (w.UiState == kUiLoading || index > 16) {
        return;
    }
    // Stored even when the panel has no camera or the window is not live, because PicCam_DblClick
    // gets no button of its own and reads this one.
    w.LastMouseButton = static_cast<std::int16_t>(button);
    if (index < 1 || !c_.state.Cameras(index).Assign || w.UiState != kUiLive) {
        return;
    }
    if (button != ui::kLeftButton && button != ui::kRightButton) {
        return;
    }
    // Selection and menu building share one try, so an error in either, such as a trigger state
    // that is not a number, prevents a half-built menu from popping up.
    try {
        SelectCamera(index);
        if (button == ui::kRightButton) {
            BuildCameraMenu(index);
        }
    } catch (const std::exception&) {
        c_.runtime.MsgBox("ErrPicCam_MouseUp", ui::vbOKOnly);
        return;
    }
    if (button == ui::kRightButton) {
        try {
            c_.form.tbr().ShowPopup("ID_CAMMENU");
        } catch (const std::exception&) {
            // A menu that cannot be shown is simply not shown.
        }
    }
}

void PanelEvents::SelectCamera(int index) {
    c_.state.CurrentCamera = static_cast<std::int16_t>(index);
    // Camera numbers count from 1 and rows from 0, so a CamNo of 3 selects row 2. The row change
    // can raise pvlbPanel_SelectChange, so the current camera is stored before it.
    c_.form.pvlbPanel().SetSelectedRow(c_.state.Cameras(index).CamNo - 1);
    services_.commands->PutActiveBorder(index);
    c_.runtime.Sleep(kAfterSelection);
}

// The cameras share one set of tools, so the enabled states have to be written both ways;
// otherwise the menu would keep those of the camera chosen before. An unconnected camera is not
// asked for any state.
void PanelEvents::BuildCameraMenu(int index) {
    ui::ToolBars& tbr = c_.form.tbr();
    const CameraRecord& camera = c_.state.Cameras(index);
    if (!camera.Connected) {
        tbr.Tools("ID_CONNECT").SetCaption(c_.state.PopupToggleTexts[kConnect]);
        for (const char* id : {"ID_SNAPSHOT", "ID_ROTATE", "ID_AUDIO", "ID_ZOOMMODE", "ID_TRIG1",
                               "ID_TRIG2", "ID_RECORDMENU"}) {
            tbr.Tools(id).SetEnabled(false);
        }
        return;
    }
    tbr.Tools("ID_CONNECT").SetCaption(c_.state.PopupToggleTexts[kDisconnect]);
    for (const char* id : {"ID_SNAPSHOT", "ID_ZOOMMODE", "ID_RECORDMENU"}) {
        tbr.Tools(id).SetEnabled(true);
    }
    // Tool clicks wait until the menu is built; the flag is cleared on every
    // way out, so that an error here leaves no menu dead.
    const BusyScope busy(c_.window.MenuBusy);
    RotateAndAudio(index);
    TriggerCaptions(index);
    RecordChecks();
}

// Protocols 3 and 5 get no rotation, and 3, 4 and 5 get audio, so a protocol 4 camera has both
// tools enabled. A disabled tool keeps its old check state.
void PanelEvents::RotateAndAudio(int index) {
    ui::ToolBars& tbr = c_.form.tbr();
    const CameraRecord& camera = c_.state.Cameras(index);
    const bool rotatable = camera.Protocol != 3 && camera.Protocol != 5;
    const bool hasAudio = camera.Protocol == 3 || camera.Protocol == 4 || camera.Protocol == 5;
    ui::Tool& rotate = tbr.Tools("ID_ROTATE");
    rotate.SetEnabled(rotatable);
    if (rotatable) {
        rotate.SetState(c_.cameraSlots.Cam(index).RotateAngle() != 0 ? 1 : 0);
    }
    ui::Tool& audio = tbr.Tools("ID_AUDIO");
    audio.SetEnabled(hasAudio);
    if (hasAudio) {
        audio.SetState(camera.AudioOn ? 1 : 0);
    }
}

// Each family is asked in its own way: protocol 3 has both tools disabled, protocol 4 uses one
// output and the others two. Where the result of the query is tested, -1 means success, and any
// other value leaves the captions as they were.
void PanelEvents::TriggerCaptions(int index) {
    ui::ToolBars& tbr = c_.form.tbr();
    ui::Tool& trig1 = tbr.Tools("ID_TRIG1");
    ui::Tool& trig2 = tbr.Tools("ID_TRIG2");
    const CameraRecord& camera = c_.state.Cameras(index);
    const auto& toggle = c_.state.PopupToggleTexts;
    if (!camera.SupplyTrig || camera.Protocol == 3) {
        trig1.SetEnabled(false);
        trig2.SetEnabled(false);
        return;
    }
    if (camera.Protocol == 4) {
        trig1.SetEnabled(true);
        trig2.SetEnabled(false);
        ImageControlClient& cam = c_.cameraSlots.Cam(c_.state.CurrentCamera);
        cam.CGIAPNAME(std::string(kFamily4TriggerPage));
        if (cam.GetCGIConfig(1) == -1) {
            // An Activated of 1 picks the off text and any other number the on text; a text that
            // is no number throws up to PicCam_MouseUp, which shows its box.
            const bool on = WholeNumberOf(cam.GetParameterValue("Activated")) == 1;
            trig1.SetCaption(toggle[on ? kTrig1Off : kTrig1On]);
        }
        return;
    }
    trig1.SetEnabled(true);
    trig2.SetEnabled(true);
    if (camera.Protocol == 5) {
        Im4ViewerClient& control = c_.cameraSlots.CIM4V(index);
        control.FormPath(std::string(kFamily5TriggerPage));
        control.ReadForm();
        control.SendForm();
        c_.runtime.SetPointer(ui::PointerShape::Hourglass);
        c_.runtime.Sleep(kOutputStatesSettle);
        c_.runtime.SetPointer(ui::PointerShape::Default);
        const std::int32_t bits = control.OutputStates();
        trig1.SetCaption(toggle[(bits & kOutput1Bit) != 0 ? kTrig1On : kTrig1Off]);
        trig2.SetCaption(toggle[(bits & kOutput2Bit) != 0 ? kTrig2On : kTrig2Off]);
        return;
    }
    std::int32_t first = 0;
    std::int32_t second = 0;
    if (c_.cameraSlots.Cam(index).GetOutputTriggerValue(first, second) == -1) {
        trig1.SetCaption(toggle[first != 0 ? kTrig1Off : kTrig1On]);
        trig2.SetCaption(toggle[second != 0 ? kTrig2Off : kTrig2On]);
    }
}

// Works on the current camera and not on a passed slot, so SelectCamera must have run before. When
// ShownRecordMark gives no mark, the menu's marks stay as they are.
void PanelEvents::RecordChecks() {
    const CameraRecord& camera = c_.state.Cameras(c_.state.CurrentCamera);
    if (!camera.Assign || !camera.Connected) {
        return;
    }
    if (const std::optional<std::int32_t> mark = ShownRecordMark(camera)) {
        SetRecordToolMarks(c_.form.tbr(), *mark);
    }
}

void PanelEvents::PicCam_DblClick(int index) {
    MainWindowVariables& w = c_.window;
    GlobalState& state = c_.state;
    if (w.UiState == kUiLoading) {
        return;
    }
    if (index < 1 || index > 16 || w.LastMouseButton != ui::kLeftButton ||
        !state.Cameras(index).Assign || w.UiState != kUiLive || state.ViewMode == kViewSingle) {
        return;
    }
    frmMain& form = c_.form;
    // The Mask tab is in front while the panels are moved; View comes back once the single layout
    // and the border are done.
    form.tabMain().SelectKey("Mask");
    state.CurrentCamera = static_cast<std::int16_t>(index);
    for (int i = 1; i <= 16; ++i) {
        QWidget* panel = form.PicCam(i).widget();
        panel->move(kParkedPanelPlace);
        ImageControlClient& cam = c_.cameraSlots.Cam(i);
        cam.PreviewWidth(320);
        cam.PreviewHeight(240);
        panel->resize(1, 1);
        // PageStart takes the display position, not the slot: if position 5 shows camera 9, a
        // double click on panel 9 sets it to 5.
        if (state.CameraOrder(i) == index) {
            state.PageStart = static_cast<std::int16_t>(i);
        }
    }
    state.ViewMode = kViewSingle;
    layouts_.LayoutSingleView();
    services_.commands->PutActiveBorder(state.CurrentCamera);
    form.tabMain().SelectKey("View");
}

void PanelEvents::pvlbPanel_SelectChange() {
    if (c_.window.EventGuard || reselecting_) {
        return;
    }
    try {
        SelectChange();
    } catch (const std::exception&) {
        c_.runtime.MsgBox("pvlbPanel_SelectChange", ui::vbCritical);
    }
}

void PanelEvents::SelectChange() {
    MainWindowVariables& w = c_.window;
    GlobalState& state = c_.state;
    ui::ListPanel& list = c_.form.pvlbPanel();
    if (w.UiState == kUiLoading) {
        list.SetSelectedRow(1);
    }
    // No row selected is taken as a row beyond the cameras.
    const int row = list.SelectedRow();
    if (row >= 0 && row < state.CamCount && w.UiState == kUiLive) {
        // Row 2 is display position 3, and the camera is whichever slot the display order holds
        // there.
        state.CurrentCamera = state.CameraOrder(row + 1);
        if (state.ViewMode == kViewScan) {
            return;
        }
        if (state.ViewMode == kViewZoom) {
            services_.mainWindow->ChangeViewMode(w.ModeBeforeZoom, 1, false);
            state.ViewMode = w.ModeBeforeZoom;
            return;
        }
        services_.mainWindow->ChangeViewMode(state.ViewMode, static_cast<std::int16_t>(row + 1),
                                             false);
        return;
    }
    // Clears the flag on leaving the function, also through the early return or an error; a flag
    // left set would make pvlbPanel_SelectChange ignore the operator's later selections.
    struct Reselecting {
        bool& flag;
        explicit Reselecting(bool& f) : flag(f) { flag = true; }
        ~Reselecting() { flag = false; }
    } reselecting(reselecting_);
    // The row by camera number stays only for a camera that is in none of the 16 display
    // positions; otherwise the loop replaces it with the position's row.
    list.SetSelectedRow(state.Cameras(state.CurrentCamera).CamNo - 1);
    for (int position = 1; position <= 16; ++position) {
        if (state.CameraOrder(position) == state.CurrentCamera) {
            list.SetSelectedRow(position - 1);
            return;
        }
    }
}

}  // namespace pv::viewer
