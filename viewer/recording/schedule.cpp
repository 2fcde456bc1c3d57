/*
 * Starts and stops camera recordings from their schedule entries, driven by a timer. A tick goes
 * through the cameras and, for those in schedule mode, compares the local time with the windows of
 * their checked entries. The state is kept in the records: Started, Done and OccurrenceDay tell
 * one occurrence of an entry from the next, and ActiveSchedule ties a running recording to the
 * entry that began it. An entry whose texts cannot be parsed is reported and passed over.
 */
#include "viewer/recording/schedule.h"

#include <algorithm>

#include "viewer/recording/record_modes.h"
#include "viewer/recording/schedule_windows.h"

namespace pv::viewer {

namespace {

constexpr std::int32_t kScheduleMode = 2;
constexpr std::int32_t kByDate = 1;

std::string EntryTexts(const ScheduleEntry& entry) {
    return entry.DateStart + "|" + entry.TimeStart + "|" + entry.DateStop + "|" + entry.TimeStop;
}

}  // namespace

void Schedule::tmrSchedule_Timer() {
    const int count = c_.state.CamCount;
    for (int position = 1; position <= count; ++position) {
        const int slot = c_.state.CameraOrder(position);
        if (!OneBased<CameraRecord, kCameraSlots>::InRange(slot)) {
            continue;
        }
        const CameraRecord& rec = c_.state.Cameras(slot);
        if (rec.RecordMode != kScheduleMode || rec.ScheduleCount <= 0) {
            continue;
        }
        TickCamera(slot);
    }
}

void Schedule::TickCamera(int slot) {
    CameraRecord& rec = c_.state.Cameras(slot);
    const LocalMoment now = ToLocalMoment(c_.runtime.Now());
    const int entries = std::min<std::int32_t>(rec.ScheduleCount, kScheduleEntries);
    // IsRecording is read again for each entry, so once StopRecord has cleared it, a later entry
    // can start in the same tick, while an earlier one waits for the next.
    for (int j = 1; j <= entries; ++j) {
        ScheduleEntry& entry = rec.Schedules(j);
        if (!entry.CHECK) {
            continue;
        }
        if (rec.IsRecording) {
            // Only a recording this entry started is stopped, at the close of
            // the window it started in.
            if (rec.ActiveRecordMode != kScheduleMode || rec.ActiveSchedule != j ||
                !entry.Started || entry.Done) {
                continue;
            }
            // The window is rebuilt from the day the recording started, not from today: one begun
            // at 22:00 on day 10 and due to stop at 06:00 still closes on day 11.
            const std::optional<ScheduleWindow> window = WindowOpenedOn(entry, entry.OccurrenceDay);
            if (!window) {
                ReportUnreadable(slot, j);
                continue;
            }
            if (now.Seconds() >= window->closes) {
                entry.Done = true;
                // A dated entry runs once, so it is unchecked here; a weekly one stays checked for
                // its next day.
                if (entry.MODE == kByDate) {
                    entry.CHECK = false;
                }
                modes_.StopRecord(slot);
            }
            continue;
        }
        const EntryWindows windows = WindowAt(entry, now);
        if (!windows.readable) {
            ReportUnreadable(slot, j);
            continue;
        }
        if (!windows.current) {
            if (entry.MODE != kByDate) {
                entry.Started = false;
                entry.Done = false;
            }
            continue;
        }
        // Comparing days catches a new occurrence even when no tick fell between two windows to
        // clear the flags above.
        if (windows.current->startDay != entry.OccurrenceDay) {
            // A new occurrence: armed again.
            entry.OccurrenceDay = windows.current->startDay;
            entry.Started = false;
            entry.Done = false;
        }
        if (!entry.Started) {
            // Marked even when the start fails: it is not retried within
            // this occurrence.
            entry.Started = true;
            modes_.StartRecord(slot, kScheduleMode);
            // The stop branch above needs this number to match, or the recording would run past
            // its window.
            rec.ActiveSchedule = j;
        }
    }
}

void Schedule::ReportUnreadable(int slot, int entry) {
    const ScheduleEntry& e = c_.state.Cameras(slot).Schedules(entry);
    // The texts are part of the key, so an entry is reported once per slot, number and wording;
    // editing it to another unreadable text brings a new message.
    if (!reported_.emplace(slot, entry, EntryTexts(e)).second) {
        return;
    }
    c_.runtime.MsgBox("The schedule entry " + std::to_string(entry) + " of camera " +
                          c_.state.Cameras(slot).ServerName +
                          " has a time or date that cannot be read (" + EntryTexts(e) +
                          "); it is not run.",
                      ui::vbOKOnly | ui::vbExclamation, c_.state.AppTitle);
}

}  // namespace pv::viewer
