// The recording and alarm subsystem, offered to the others as
// RecordingServices: recording start and stop with the three record modes,
// the storage checks and recycling, the MPEG-4 controls' recording file
// changes, playback, the apply of the recording and storage page, and the
// event log, the motion reaction with the alarm sound and the output
// triggers, the MPEG-4 cameras' motion mail, the recording schedule and the
// apply of the motion and schedule pages. It sets the handlers of the MPEG-4
// controls' file-change, motion and mail events and of the alarm timers.
#pragma once

#include <functional>
#include <string>

#include "pv/viewer/services/viewer_services.h"
#include "viewer/core/forms/viewer_context.h"
#include "viewer/recording/alarm_sound.h"
#include "viewer/recording/event_log.h"
#include "viewer/recording/file_changes.h"
#include "viewer/recording/motion_arming.h"
#include "viewer/recording/motion_mail.h"
#include "viewer/recording/motion_pages.h"
#include "viewer/recording/motion_reaction.h"
#include "viewer/recording/output_triggers.h"
#include "viewer/recording/playback.h"
#include "viewer/recording/record_modes.h"
#include "viewer/recording/record_settings.h"
#include "viewer/recording/schedule.h"
#include "viewer/recording/schedule_apply.h"
#include "viewer/recording/storage.h"

namespace pv::viewer {

class Recording : public RecordingServices {
public:
    Recording(ViewerContext& context, const ViewerServices& services);
    ~Recording() override;
    Recording(const Recording&) = delete;
    Recording& operator=(const Recording&) = delete;

    void StopMusic(int slot) override;
    void SaveLog(int position, int rows) override;
    void AddEvent(int slot, const std::string& event) override;
    bool StartRecord(int slot, std::int32_t recordMode) override;
    void StopRecord(int slot) override;
    void ToggleManualRecord(int slot) override;
    void ToggleScheduleRecord(int slot) override;
    void ToggleMotionRecord(int slot) override;
    bool CheckStorage(int slot) override;
    bool CheckStorage2(int slot) override;
    void MotionReaction(int slot) override;
    void SetOutputTrigger(int slot, int output, bool on) override;
    void ShowPlaybackMenu() override;
    bool ApplyMotionSetting() override;
    bool ApplyMotionFunction() override;
    bool ApplySchedule() override;
    bool ApplyRecordSetting() override;

    Playback& Playbacks() { return playback_; }
    AlarmSound& Sounds() { return sound_; }
    OutputTriggers& Triggers() { return triggers_; }

private:
    // A timer tick that shows `box` when it fails.
    std::function<void()> Boxed(std::string box, std::function<void()> tick);

    ViewerContext& c_;
    EventLog eventLog_;
    Storage storage_;
    MotionArming motion_;
    RecordModes modes_;
    FileChanges fileChanges_;
    RecordSettings recordSettings_;
    Playback playback_;
    AlarmSound sound_;
    OutputTriggers triggers_;
    MotionReactor reaction_;
    MotionMail mail_;
    Schedule schedule_;
    MotionPages motionPages_;
    ScheduleApply scheduleApply_;
};

}  // namespace pv::viewer
