// Builders of viewer states for the settings-file tests.
#pragma once

#include <string>

#include "pv/viewer/core/global_state.h"

namespace pv::test {

inline const viewer::DateTime kNow = viewer::DateTime{} + std::chrono::seconds(1'800'000'000);

// A state with start values, `folder` its program and its data folder, at
// kNow.
inline viewer::GlobalState FreshState(const std::filesystem::path& folder) {
    viewer::GlobalState state;
    viewer::InitDefaults(state, folder, folder, kNow);
    for (int p = 1; p <= viewer::kDisplayPositions; ++p) {
        state.CameraOrder(p) = static_cast<std::int16_t>(p);
    }
    return state;
}

// Every stored field of the record set to a value that differs from its start
// value and from every other slot's; run-time fields keep their start values.
inline void FillStoredFields(viewer::CameraRecord& cam, int slot) {
    const std::string s = std::to_string(slot);
    cam.SupplyPT = true;
    cam.SupplyTrig = true;
    cam.Assign = true;
    cam.Enable = true;
    cam.IsLocalCamera = false;
    cam.IPAddress = "192.168.7." + s;
    cam.MacAddress = "0.17.34.51.68." + s;
    cam.Port = 8000 + slot;
    cam.Protocol = slot % 6;
    cam.UserName = " admin " + s;            // blanks at both ends survive
    cam.Password = "p=w;[" + s + "]\"x\" ";  // characters that matter in INI files
    cam.ServerModel = "Model-" + s;
    cam.ServerName = "Gate ünïcödé " + s;
    cam.ServerLocation = "Floor " + s;
    cam.FWVersion = "1.57." + s;
    cam.HWVersion = "HW" + s;
    cam.ROMVersion = "ROM" + s;
    cam.RotateAngle = 90 * (slot % 3 + 1);
    cam.RecordMode = slot % 3 + 1;
    cam.ScheduleCount = 5;
    for (int j = 1; j <= viewer::kScheduleEntries; ++j) {
        viewer::ScheduleEntry& e = cam.Schedules(j);
        e.CHECK = true;
        e.MODE = 0;
        e.WeekOption = (slot * j) % 127 + 1;
        e.DateStart = "2026/0" + std::to_string(j) + "/1" + s;
        e.DateStop = "2026/0" + std::to_string(j) + "/2" + s;
        e.TimeStart = "0" + std::to_string(j) + ":1" + s.substr(0, 1);
        e.TimeStop = "2" + std::to_string(j % 4) + ":5" + s.substr(0, 1);
    }
    cam.Sensitivity = slot % 20 + 1;
    cam.Alarm = 1;
    cam.SendEmail = 1;
    cam.PlayMusic = 1;
    cam.MusicFile = "/sounds/alarm " + s + ".wav";
    cam.MusicInterval = slot + 10;
    cam.Triggers(1).Enabled = 1;
    cam.Triggers(1).OnTime = slot == 1 ? 0 : slot;  // 0 = repeat, must survive
    cam.Triggers(2).Enabled = 1;
    cam.Triggers(2).OnTime = 30 + slot;
    cam.DetectMode = 1;
    cam.DetectRegionCount = 5;
    for (int k = 1; k <= viewer::kMotionRegions; ++k) {
        cam.DetectRegions(k) = {k * 10 + slot, k * 11 + slot, 100 + k * 20 + slot,
                                90 + k * 25 + slot};
    }
    cam.ImageWidth = 640 + slot;
    cam.ImageHeight = 480 + slot;
}

// What a fresh state holds after loading a profile saved from `saved`: the
// stored fields, with the saved record mode in RestoreRecordMode while
// RecordMode keeps the start value.
inline viewer::CameraRecord AsLoaded(viewer::CameraRecord saved) {
    saved.RestoreRecordMode = saved.RecordMode;
    saved.RecordMode = 0;
    return saved;
}

// Makes records comparable when they were reset at different times.
inline viewer::CameraRecord WithoutTimes(viewer::CameraRecord cam) {
    cam.LastMotionTime = cam.SoundStartTime = cam.LastMailTime = {};
    for (auto& trigger : cam.Triggers) {
        trigger.FiredTime = trigger.OnSince = {};
    }
    return cam;
}

}  // namespace pv::test
