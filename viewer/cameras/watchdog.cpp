/*
 * Starts the cameras once at program start and then keeps them running. StartTick is a single pass
 * that starts the enabled cameras and resumes their recordings. CheckTick walks the camera list on
 * each tick, writes the connection state into the status panel and restarts enabled cameras that
 * have stopped. CameraListCheck changes the Enable flag that both rely on. List positions and
 * camera slots are different numbers, joined by CameraOrder.
 */
#include "viewer/cameras/watchdog.h"

#include <exception>
#include <stdexcept>
#include <string>

#include "viewer/core/forms/camera_slots.h"
#include "viewer/core/forms/frm_main.h"

namespace pv::viewer {

namespace {

using ui::Milliseconds;

// The status panel texts of a connected and a not connected camera.
constexpr int kConnectedText = 16;
constexpr int kNotConnectedText = 17;

}  // namespace

void Watchdog::StartTick() {
    frmMain& form = c_.form;
    // Switched off first, so the long pass below, with its pauses, runs only once.
    form.tmrStart.SetEnabled(false);
    GlobalState& state = c_.state;
    for (int slot = 1; slot <= state.CamCount; ++slot) {
        if (state.Cameras(slot).Enable) {
            start_.CamStart(slot, true);
            c_.runtime.Sleep(Milliseconds(100));
        }
        if (state.Cameras(slot).Protocol == 5) {
            c_.runtime.Sleep(Milliseconds(400));
            if (c_.cameraSlots.HasCIM4V(slot)) {
                c_.cameraSlots.CIM4V(slot).DrawInto(form.PicCam(slot).handle(), 640, 480);
            }
        }
    }
    // Recording is resumed in a second pass, after all the enabled cameras have been told to
    // start.
    if (state.RestoreRecordStatus != 1) {
        return;
    }
    RecordingServices& recording = *services_.recording;
    for (int slot = 1; slot <= state.CamCount; ++slot) {
        const CameraRecord& rec = state.Cameras(slot);
        if (!rec.Enable) {
            continue;
        }
        switch (rec.RestoreRecordMode) {
            case 1:
                recording.ToggleManualRecord(slot);
                break;
            case 2:
                recording.ToggleScheduleRecord(slot);
                break;
            case 3:
                recording.ToggleMotionRecord(slot);
                break;
            default:
                break;
        }
    }
}

// One failing position ends the whole round, so the positions after it keep their old state until
// a later tick gets past it.
void Watchdog::CheckTick() {
    try {
        for (int position = 1; position <= c_.state.CamCount; ++position) {
            Check(position);
        }
    } catch (const std::exception&) {
        // The next tick starts again at the first position.
    }
}

void Watchdog::Check(int position) {
    // The position picks the row in the panel and the slot picks the camera; an order entry
    // outside the slots is skipped.
    const int slot = c_.state.CameraOrder(position);
    if (slot < 1 || slot > CameraSlots::kSlots) {
        return;
    }
    CameraRecord& rec = c_.state.Cameras(slot);
    if (!rec.Assign) {
        return;
    }
    if (rec.Protocol == 3) {
        // The lowest status bit means stopped. This family only has its state shown here and is
        // not restarted.
        const bool stopped = (c_.cameraSlots.ZelViewer(slot).Status() & 1) != 0;
        rec.Connected = !stopped;
        SetStatusCell(position, stopped ? kNotConnectedText : kConnectedText);
        return;
    }
    if (rec.Protocol == 5) {
        Im4ViewerClient& im4 = c_.cameraSlots.CIM4V(slot);
        if (im4.Connected() == 0) {
            SetStatusCell(position, kNotConnectedText);
            if (rec.Enable && im4.Connected() == 0) {
                // Enable decides about the restart: a camera the user unticked is shown as not
                // connected and left alone.
                start_.CamStart(slot, true);
            }
        } else if (rec.Enable) {
            SetStatusCell(position, kConnectedText);
            rec.Connected = true;
        } else {
            SetStatusCell(position, kNotConnectedText);
            rec.Connected = false;
        }
        return;
    }
    if (c_.cameraSlots.Cam(slot).Status() != 0) {
        // A running control is still trying to reach a camera that is down
        // or lost: the cell says what the control's events reported.
        SetStatusCell(position, rec.Connected ? kConnectedText : kNotConnectedText);
        return;
    }
    // Status 0 means that the control is not running at all, so no event will bring the camera
    // back and it has to be started here.
    SetStatusCell(position, kNotConnectedText);
    if (rec.Enable) {
        start_.CamStart(slot, true);
    }
}

void Watchdog::CameraListCheck(int row, bool checked) {
    c_.runtime.SetPointer(ui::PointerShape::Hourglass);
    const int slot = c_.state.CameraOrder(row);
    if (slot >= 1 && slot <= CameraSlots::kSlots) {
        // Stored before the camera is started or stopped, because Check reads it: with the old
        // value still set, a tick could restart a camera that was just switched off.
        c_.state.Cameras(slot).Enable = checked;
        if (checked) {
            start_.CamStart(slot, true);
        } else {
            start_.CamStop(slot);
        }
    }
    c_.runtime.Sleep(Milliseconds(1000));
    c_.runtime.SetPointer(ui::PointerShape::Default);
}

void Watchdog::SetStatusCell(int position, int text) {
    // A language file without the text is a fault that ends the tick.
    const auto& strings = c_.texts.StatusPanelStrings;
    if (!strings || static_cast<std::size_t>(text) > strings->size()) {
        throw std::out_of_range("the language file has no status text " + std::to_string(text));
    }
    ui::ListPanel& list = c_.form.pvlbPanel();
    // Positions and text numbers count from 1, rows and the list of texts from 0: position 1 with
    // text 16 puts entry 15 into row 0.
    list.SetCell(position - 1, 1, (*strings)[static_cast<std::size_t>(text) - 1]);
}

}  // namespace pv::viewer
