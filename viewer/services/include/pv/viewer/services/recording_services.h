// What the other subsystems use of recording and alarms: the alarm sound, the
// event log, the apply procedures of the recording pages, the start and stop
// of a recording, the three record-mode toggles, the storage checks and the
// playback dialog.
#pragma once

#include <cstdint>
#include <string>

namespace pv::viewer {

class RecordingServices {
public:
    virtual ~RecordingServices() = default;

    // Ends the alarm sound of the slot.
    virtual void StopMusic(int slot) = 0;
    // Appends rows 1 to `rows` of the event list of display position
    // `position` to that camera's log file of the day.
    virtual void SaveLog(int position, int rows) = 0;
    // Appends an event line to the event list of the camera of `slot`.
    virtual void AddEvent(int slot, const std::string& event) = 0;
    // Starts a recording of the slot's camera for a reason (1 by hand, 2 by
    // schedule, 3 on motion); true when one was started now.
    virtual bool StartRecord(int slot, std::int32_t recordMode) = 0;
    // Stops the recording of the slot's camera.
    virtual void StopRecord(int slot) = 0;
    // The record-mode toggles of the record menu; slot 0 is the current
    // camera.
    virtual void ToggleManualRecord(int slot) = 0;
    virtual void ToggleScheduleRecord(int slot) = 0;
    virtual void ToggleMotionRecord(int slot) = 0;
    // True when a storage folder with room is ready for the slot's
    // recording (after a disk shortage; after a file split).
    virtual bool CheckStorage(int slot) = 0;
    virtual bool CheckStorage2(int slot) = 0;
    // What the viewer does when the slot's camera reports motion.
    virtual void MotionReaction(int slot) = 0;
    // Switches output 1 or 2 of the slot's camera on or off by the request
    // of its family; a camera that refuses is left as it is.
    virtual void SetOutputTrigger(int slot, int output, bool on) = 0;
    // The playback dialog; the file chosen opens in its associated program.
    virtual void ShowPlaybackMenu() = 0;

    // Apply procedures of the settings pages; true when applied.
    virtual bool ApplyMotionSetting() = 0;
    virtual bool ApplyMotionFunction() = 0;
    virtual bool ApplySchedule() = 0;
    virtual bool ApplyRecordSetting() = 0;
};

}  // namespace pv::viewer
