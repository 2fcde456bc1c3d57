/*
 * Starts and stops recordings and moves a camera between no mode (0), manual (1), schedule (2) and
 * motion (3). Each Toggle method ends what the present mode was doing, tests whether the new mode
 * is possible, and finishes in EnterMode or Refuse. Manual mode records at once, while the other
 * two only arm the schedule timer or the motion detection, which start recordings later.
 * RecordMode holds the chosen mode and IsRecording whether a recording runs, so a camera can be in
 * mode 2 or 3 without recording.
 */
#include "viewer/recording/record_modes.h"

#include <algorithm>

#include "viewer/core/forms/camera_slots.h"
#include "viewer/core/forms/frm_main.h"
#include "viewer/core/forms/record_menu_marks.h"

namespace pv::viewer {

namespace {

constexpr ui::Milliseconds kAfterRecordStartOrStop{200};

// Event-log texts ([frmMain]) and message boxes ([frmSetting]).
constexpr std::size_t kNoStorageRoomEvent = 2;
constexpr std::size_t kRecordingStartedEvent = 12;
constexpr std::size_t kRecordingStoppedEvent = 13;
// The recording could not be started.
constexpr std::size_t kRecordingNotStarted = 25;
// The recording could not be started after leaving recording on motion.
constexpr std::size_t kRecordingNotStartedAfterMotion = 26;
// No schedule entry of the camera is switched on.
constexpr std::size_t kNoScheduleEntryOn = 29;

constexpr std::int32_t kManual = 1;
constexpr std::int32_t kSchedule = 2;
constexpr std::int32_t kMotion = 3;

}  // namespace

bool HasEnabledSchedule(const CameraRecord& camera) {
    // A stored count beyond the table is cut to its size, and a negative one becomes 0, which
    // gives false.
    const int count = std::clamp<std::int32_t>(camera.ScheduleCount, 0, kScheduleEntries);
    for (int entry = 1; entry <= count; ++entry) {
        if (camera.Schedules(entry).CHECK) {
            return true;
        }
    }
    return false;
}

// True means that this very call started a recording. False also covers an unassigned slot and a
// recording that was already running, so callers that need a fresh start must stop the old one
// first.
bool RecordModes::StartRecord(int slot, std::int32_t recordMode) {
    bool started = false;
    CameraRecord& rec = c_.state.Cameras(slot);
    if (rec.Assign) {
        if (!rec.Enable) {
            // Whatever the start achieves, the recording is asked for.
            services_.cameras->CamStart(slot, true);
        }
        if (!rec.IsRecording) {
            // A camera started just above stays started when there is no room.
            if (!storage_.CheckStorage(slot)) {
                services_.recording->AddEvent(slot,
                                              c_.texts.EventTexts.at(kNoStorageRoomEvent - 1));
                rec.IsRecording = false;
                return false;
            }
            started = true;
            services_.recording->AddEvent(slot, c_.texts.EventTexts.at(kRecordingStartedEvent - 1));
            // Set without reading any answer from the control: IsRecording and the result say that
            // recording was asked for.
            rec.IsRecording = true;
            RecordOnControl(slot, true);
            services_.commands->RefreshStatusPanel();
            // Other values still start the recording but leave ActiveRecordMode as it was.
            if (recordMode >= kManual && recordMode <= kMotion) {
                rec.ActiveRecordMode = recordMode;
            }
        }
    }
    c_.runtime.Sleep(kAfterRecordStartOrStop);
    services_.commands->RefreshStatusPanel();
    return started;
}

// Does not test IsRecording: the control call and the log line happen even when nothing runs,
// which is why the Toggle methods mostly come through StopIfRecording.
void RecordModes::StopRecord(int slot) {
    CameraRecord& rec = c_.state.Cameras(slot);
    RecordOnControl(slot, false);
    // Manual mode ends with its recording. Modes 2 and 3 stay, so that the schedule or the next
    // motion can start another one.
    if (rec.RecordMode == kManual) {
        rec.RecordMode = 0;
    }
    c_.runtime.Sleep(kAfterRecordStartOrStop);
    services_.recording->AddEvent(slot, c_.texts.EventTexts.at(kRecordingStoppedEvent - 1));
    rec.IsRecording = false;
    services_.commands->RefreshStatusPanel();
}

void RecordModes::RecordOnControl(int slot, bool start) {
    switch (c_.state.Cameras(slot).Protocol) {
        case 3: {
            ZelViewerClient& zel = c_.cameraSlots.ZelViewer(slot);
            start ? zel.StartVideoRecord() : zel.StopVideoRecord();
            break;
        }
        case 5: {
            Im4ViewerClient& im4 = c_.cameraSlots.CIM4V(slot);
            start ? im4.StartRecording() : im4.StopRecording();
            break;
        }
        default: {
            ImageControlClient& cam = c_.cameraSlots.Cam(slot);
            start ? cam.StartRecording() : cam.StopRecording();
            break;
        }
    }
}

// Slot 0 stands for the current camera; other numbers pass unchanged and unchecked.
int RecordModes::Resolve(int slot) const {
    return slot == 0 ? c_.state.CurrentCamera : slot;
}

void RecordModes::StopIfRecording(int slot) {
    if (c_.state.Cameras(slot).IsRecording) {
        StopRecord(slot);
    }
}

void RecordModes::EnterMode(int slot, std::int32_t mode) {
    c_.state.Cameras(slot).RecordMode = mode;
    // The guard needs its name: an unnamed temporary would be gone before the marks are set.
    const BusyScope busy(c_.window.MenuBusy);
    SetRecordToolMarks(c_.form.tbr(), mode);
}

// The earlier mode does not come back: a camera on schedule whose manual start fails ends in mode
// 0. The mode is set before the box opens, so the marks are already right while it shows.
void RecordModes::Refuse(int slot, std::size_t message, int icon) {
    EnterMode(slot, 0);
    c_.runtime.MsgBox(c_.texts.SettingMessages.at(message - 1), ui::vbOKOnly + icon,
                      c_.state.AppTitle);
}

void RecordModes::ToggleManualRecord(int slot) {
    slot = Resolve(slot);
    if (!c_.state.Cameras(slot).Assign) {
        return;
    }
    std::size_t failure = kRecordingNotStarted;
    switch (c_.state.Cameras(slot).RecordMode) {
        case 0:
            break;
        case kManual:
            // Done here because StopRecord would reset RecordMode but not the tool marks.
            EnterMode(slot, 0);
            StopRecord(slot);
            return;
        case kSchedule:
            // StartRecord returns false while a recording runs, and that would be reported below
            // as a failed start.
            StopIfRecording(slot);
            break;
        case kMotion:
            motion_.Stop_MotionStart(slot);
            StopIfRecording(slot);
            failure = kRecordingNotStartedAfterMotion;
            break;
        default:
            return;
    }
    // The mode changes only after the start succeeded; until then RecordMode still holds the old
    // value.
    if (StartRecord(slot, kManual)) {
        EnterMode(slot, kManual);
    } else {
        Refuse(slot, failure, ui::vbExclamation);
    }
}

void RecordModes::ToggleScheduleRecord(int slot) {
    slot = Resolve(slot);
    CameraRecord& rec = c_.state.Cameras(slot);
    if (!rec.Assign) {
        return;
    }
    bool checkStorage = true;
    switch (rec.RecordMode) {
        case 0:
            break;
        case kManual:
            StopIfRecording(slot);
            break;
        case kSchedule:
            if (rec.IsRecording) {
                StopRecord(slot);
                // The entry that was recording stays switched off.
                if (OneBased<ScheduleEntry, kScheduleEntries>::InRange(rec.ActiveSchedule)) {
                    rec.Schedules(rec.ActiveSchedule).CHECK = false;
                }
            }
            EnterMode(slot, 0);
            return;
        case kMotion:
            motion_.Stop_MotionStart(slot);
            StopIfRecording(slot);
            // Coming from motion, only the schedule entries are tested and not the storage.
            checkStorage = false;
            break;
        default:
            return;
    }
    // The schedule timer starts and stops the recordings by the entries.
    if (!HasEnabledSchedule(rec)) {
        Refuse(slot, kNoScheduleEntryOn, 0);
    } else if (checkStorage && !storage_.CheckStorage(slot)) {
        Refuse(slot, kRecordingNotStarted, 0);
    } else {
        // One timer serves all slots, and leaving schedule mode for one of them does not switch it
        // off here.
        c_.form.tmrSchedule.SetEnabled(true);
        EnterMode(slot, kSchedule);
    }
}

void RecordModes::ToggleMotionRecord(int slot) {
    slot = Resolve(slot);
    if (!c_.state.Cameras(slot).Assign) {
        return;
    }
    switch (c_.state.Cameras(slot).RecordMode) {
        case 0:
            break;
        case kManual:
        case kSchedule:
            StopIfRecording(slot);
            break;
        case kMotion:
            motion_.Stop_MotionStart(slot);
            EnterMode(slot, 0);
            return;
        default:
            return;
    }
    // Detection is armed; the motion reaction starts the recording.
    if (!storage_.CheckStorage(slot)) {
        Refuse(slot, kRecordingNotStarted, 0);
        return;
    }
    // The mode comes before the arming because RecordOnMotion ignores motion while RecordMode is
    // not 3.
    EnterMode(slot, kMotion);
    motion_.Start_MotionStart(slot);
}

}  // namespace pv::viewer
