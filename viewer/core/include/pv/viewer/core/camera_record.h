// The whole state of one camera slot of the viewer: identity and account, the
// family that picks the control that shows it, connection and recording flags,
// recording and motion settings, five schedule entries, five motion regions
// and two output triggers. Fields with a key in the camera profile are stored
// there (camera_profile.h); the others are run-time state.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "pv/viewer/core/one_based.h"

namespace pv::viewer {

using DateTime = std::chrono::system_clock::time_point;

inline constexpr int kCameraSlots = 16;
inline constexpr int kScheduleEntries = 5;
inline constexpr int kMotionRegions = 5;
inline constexpr int kOutputTriggers = 2;

// Text that UserName and Password hold until a camera is loaded or added. A
// free slot is never started, so no camera ever sees it.
inline constexpr std::string_view kAccountPlaceholder = "-";

struct ScheduleEntry {
    bool CHECK = false;           // the entry is switched on
    std::int32_t MODE = 1;        // 0 weekly, 1 by date
    std::string TimeStart;        // time of day the recording starts
    std::string TimeStop;         // time of day it stops
    std::int32_t WeekOption = 0;  // Sunday 1, Monday 2, ... Saturday 64
    std::string DateStart;
    std::string DateStop;
    bool Started = false;  // this entry started the running recording
    bool Done = false;     // this entry's recording was stopped by the schedule
    // The local day (days since 1970-01-01) on which the window that Started
    // and Done belong to opened.
    std::int64_t OccurrenceDay = 0;

    bool operator==(const ScheduleEntry&) const = default;
};

// A rectangle in a 320 x 240 picture space.
struct MotionRegion {
    std::int32_t Left = 0;
    std::int32_t Top = 0;
    std::int32_t Right = 0;
    std::int32_t Bottom = 0;

    bool operator==(const MotionRegion&) const = default;
};

struct OutputTriggerState {
    std::int32_t Enabled = 0;  // 1: motion switches the output on
    std::int32_t OnTime = 5;   // seconds on; 0 repeats the on command every second
    bool Fired = false;
    DateTime FiredTime{};
    DateTime OnSince{};
    bool OutputOn = false;

    bool operator==(const OutputTriggerState&) const = default;
};

struct CameraRecord {
    bool SupplyPT = false;
    bool SupplyTrig = false;
    std::int16_t CamNo = 0;  // display position it was saved or added at
    std::int32_t ActiveRecordMode = 1;
    bool Assign = false;
    bool IsLocalCamera = true;
    bool IsRecording = false;
    bool Enable = false;
    bool Connected = false;
    bool AudioOn = false;
    std::string IPAddress;
    std::string MacAddress = "0.0.0.0.0.0";
    std::string ClientCookie;
    std::int32_t Port = 8481;
    std::int32_t Protocol = 0;
    std::string UserName{kAccountPlaceholder};
    std::string Password{kAccountPlaceholder};
    std::string ServerModel;
    std::string ServerName;
    std::string ServerLocation;
    std::string FWVersion;
    std::string HWVersion;
    std::string ROMVersion;
    DateTime LastMotionTime{};
    bool MotionLed = false;
    bool SoundPlaying = false;
    DateTime SoundStartTime{};
    std::int32_t MotionModeBits = 0;
    bool MailSending = false;
    std::int32_t RotateAngle = 0;
    std::int32_t RecordMode = 0;
    std::int32_t RestoreRecordMode = 0;
    std::int32_t ScheduleCount = 0;
    std::int32_t ActiveSchedule = 0;
    std::int32_t ControlPort = 0;
    std::int32_t IPort = 0;
    std::int32_t StreamPort = 0;
    OneBased<ScheduleEntry, kScheduleEntries> Schedules;
    std::int32_t Sensitivity = 5;
    std::int32_t Alarm = 0;
    std::int32_t SendEmail = 0;
    std::int32_t PlayMusic = 0;
    std::string MusicFile;
    std::int32_t MusicInterval = 5;
    OneBased<OutputTriggerState, kOutputTriggers> Triggers;
    std::int16_t DetectMode = 0;
    std::int16_t DetectRegionCount = 0;
    OneBased<MotionRegion, kMotionRegions> DetectRegions;
    // Time of the last motion e-mail; the epoch means none yet, so the first
    // motion mail after the start goes out at once.
    DateTime LastMailTime{};
    std::int32_t ImageWidth = 0;
    std::int32_t ImageHeight = 0;

    bool operator==(const CameraRecord&) const = default;
};

// The start values of slot `slot` (1 to 16) at time `now`: CamNo is the slot,
// the motion, sound and trigger times are `now`.
CameraRecord StartCameraRecord(int slot, DateTime now);

// The bits of the actions a camera takes on motion: 1 beep, 4 mail picture,
// 0x10 alarm sound.
std::int32_t AlarmActionBits(const CameraRecord& camera);

}  // namespace pv::viewer
