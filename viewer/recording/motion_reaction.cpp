/*
 * Turns a motion report for one camera into a lit indicator, a sound, a recording and switched
 * outputs, and lets timers end the first three again. React runs the steps in turn, and each step
 * tests the slot's CameraRecord first, so motion that continues does not start anything twice but
 * does push the end of a recording on. The slot's own tmrMotion ends the recording, while the two
 * Led timers go through all slots and compare stored start times with the present second.
 */
#include "viewer/recording/motion_reaction.h"

#include "viewer/core/forms/frm_main.h"
#include "viewer/recording/event_log.h"
#include "viewer/recording/record_modes.h"
#include "viewer/recording/storage.h"
#include "viewer/recording/whole_seconds.h"

namespace pv::viewer {

namespace {

// Has to stay equal to kMotion in record_modes.cpp, which writes the RecordMode tested here.
constexpr std::int32_t kRecordOnMotion = 3;
// [frmMain] Message17 "motion", Message2 "no room to record".
constexpr std::size_t kMotionRow = 17;
constexpr std::size_t kNoRoomRow = 2;

}  // namespace

void MotionReactor::React(int slot, MotionSource source) {
    if (c_.window.IgnoreCameraEvents) {
        return;  // the program is closing: no camera starts again
    }
    LightIndicator(slot);
    // StartRecord waits 200 ms when it starts a recording, so the sound comes before that wait for
    // an image control and after it for the other sources.
    if (source == MotionSource::ImageControl) {
        StartSound(slot);
        RecordOnMotion(slot);
    } else {
        RecordOnMotion(slot);
        StartSound(slot);
    }
    triggers_.SwitchOnAtMotion(slot);
}

void MotionReactor::LightIndicator(int slot) {
    CameraRecord& rec = c_.state.Cameras(slot);
    if (rec.MotionLed) {
        return;
    }
    log_.AddEvent(slot, c_.texts.EventTexts.at(kMotionRow - 1));
    rec.MotionLed = true;
    // Taken only when the indicator goes from dark to lit, so lasting motion adds no log line
    // until tmrMotionLed_Timer has darkened it.
    rec.LastMotionTime = WholeSecondsNow(c_.runtime);
    services_.commands->RefreshStatusPanel();
}

void MotionReactor::StartSound(int slot) {
    CameraRecord& rec = c_.state.Cameras(slot);
    if (rec.PlayMusic != 1 || rec.SoundPlaying) {
        return;
    }
    rec.SoundStartTime = WholeSecondsNow(c_.runtime);
    // Set even when the file is missing: the interval runs all the same.
    rec.SoundPlaying = true;
    sound_.PlayMusic(slot);
}

void MotionReactor::RecordOnMotion(int slot) {
    CameraRecord& rec = c_.state.Cameras(slot);
    if (rec.RecordMode != kRecordOnMotion) {
        return;
    }
    FormTimer& end = c_.form.tmrMotion(slot);
    if (rec.IsRecording) {
        // Every motion while it records moves its end 10 s on.
        end.SetEnabled(false);
        // Off and on again restarts the countdown: motion at 0 s and at 7 s ends the recording at
        // 17 s.
        end.SetEnabled(true);
        return;
    }
    if (!storage_.CheckStorage(slot)) {
        log_.AddEvent(slot, c_.texts.EventTexts.at(kNoRoomRow - 1));
        return;
    }
    // The recording one motion starts ends 10 s later unless more comes.
    end.SetEnabled(false);
    end.SetEnabled(true);
    modes_.StartRecord(slot, kRecordOnMotion);
    // StartRecord leaves IsRecording false for an unassigned slot or when its own storage check
    // fails; the timer then has nothing to end.
    if (!rec.IsRecording) {
        end.SetEnabled(false);
    }
}

void MotionReactor::tmrMotion_Timer(int slot) {
    c_.form.tmrMotion(slot).SetEnabled(false);
    CameraRecord& rec = c_.state.Cameras(slot);
    if (rec.Assign) {
        rec.MotionLed = false;
        // StopRecord clears only the manual mode, so RecordMode stays 3 and the next motion can
        // record again.
        modes_.StopRecord(slot);
        services_.commands->RefreshStatusPanel();
    }
}

void MotionReactor::tmrMotionLed_Timer() {
    const DateTime now = WholeSecondsNow(c_.runtime);
    for (int slot = 1; slot <= kCameraSlots; ++slot) {
        CameraRecord& rec = c_.state.Cameras(slot);
        // Lit at second 5, the indicator is still on at 6 and goes dark at 7.
        if (rec.MotionLed && WholeSecondsBetween(rec.LastMotionTime, now) > 1) {
            rec.MotionLed = false;
            services_.commands->RefreshStatusPanel();
        }
    }
}

void MotionReactor::tmrMusicLed_Timer() {
    const DateTime now = WholeSecondsNow(c_.runtime);
    for (int slot = 1; slot <= kCameraSlots; ++slot) {
        CameraRecord& rec = c_.state.Cameras(slot);
        // Strictly greater: with a MusicInterval of 5 the sound stops once 6 whole seconds have
        // been counted.
        if (rec.SoundPlaying && WholeSecondsBetween(rec.SoundStartTime, now) > rec.MusicInterval) {
            rec.SoundPlaying = false;
            sound_.StopMusic(slot);
        }
    }
}

}  // namespace pv::viewer
