/*
 * Pins the state that InitDefaults builds before any settings file is read, and the places where
 * the shipped files are looked for. The start values matter beyond a first start, because loaders
 * leave some fields alone when a key is missing or malformed. The path checks only compose names
 * and need no files on disk.
 */
#include "pv/viewer/core/global_state.h"

#include <gtest/gtest.h>

#include "pv/viewer/core/app_files.h"

namespace pv::viewer {
namespace {

TEST(GlobalState, StartValuesWithoutAnySettingsFile) {
    GlobalState state;
    state.CamCount = 9;  // whatever was there before goes
    // The time is taken once and handed in, so the stamps below can be compared for equality.
    const DateTime now = std::chrono::system_clock::now();
    // Two different folders show which of them each derived path is built from.
    InitDefaults(state, "/opt/pelorix", "/home/op/.local/share/pelorixpro", now);

    EXPECT_EQ(state.AppFolder, "/opt/pelorix");
    EXPECT_EQ(state.DataFolder, "/home/op/.local/share/pelorixpro");
    // The profile and the recordings go to the data folder.
    EXPECT_EQ(state.CfgFileName, "/home/op/.local/share/pelorixpro/pelorixpro.ini");
    EXPECT_EQ(state.StorageCount, 1);
    EXPECT_EQ(state.StorageList(1),
              (StorageEntry{"/home/op/.local/share/pelorixpro/Recordings", true}));
    // Only the first entry is set up; the others must equal a default-constructed one.
    for (int i = 2; i <= kStorageEntries; ++i) {
        EXPECT_EQ(state.StorageList(i), StorageEntry{});
    }
    EXPECT_EQ(state.ActiveStorage, 1);
    EXPECT_EQ(state.ProxyServerPort, 8080);
    EXPECT_TRUE(state.BypassProxyServer);
    EXPECT_FALSE(state.EnableProxy);
    EXPECT_EQ(state.MailIntervalTime, 5);
    EXPECT_EQ(state.CheckPasswordAtStart, -1);
    EXPECT_EQ(state.CamCount, 0);
    EXPECT_EQ(state.CurrentCamera, 1);
    EXPECT_EQ(state.PageStart, 1);
    EXPECT_EQ(state.ViewMode, 0);
    EXPECT_EQ(state.DeviceCount, 0);
    EXPECT_FALSE(state.AddTheSameCamera);
    EXPECT_EQ(state.AppTitle, "Pelorix Pro");
    EXPECT_EQ(state.ValueKey, kBuiltInValueKey);
    EXPECT_TRUE(state.CfgPageTable.empty());
    for (int p = 1; p <= kDisplayPositions; ++p) {
        EXPECT_EQ(state.CameraOrder(p), 0) << "position " << p;
    }

    // Slots count from 1, and each record carries its own slot number.
    for (int slot = 1; slot <= kCameraSlots; ++slot) {
        const CameraRecord& cam = state.Cameras(slot);
        EXPECT_EQ(cam.CamNo, slot);
        EXPECT_EQ(cam.Port, 8481);
        EXPECT_EQ(cam.Protocol, 0);
        EXPECT_EQ(cam.MacAddress, "0.0.0.0.0.0");
        EXPECT_EQ(cam.Sensitivity, 5);
        EXPECT_EQ(cam.MusicInterval, 5);
        EXPECT_EQ(cam.ActiveRecordMode, 1);
        EXPECT_TRUE(cam.IsLocalCamera);
        EXPECT_FALSE(cam.Assign);
        EXPECT_FALSE(cam.Enable);
        EXPECT_EQ(cam.UserName.size(), 1u);
        // Only the length and the equality are fixed here: both fields start as the same
        // one-character text.
        EXPECT_EQ(cam.UserName, cam.Password);
        EXPECT_EQ(cam.LastMotionTime, now);
        EXPECT_EQ(cam.SoundStartTime, now);
        EXPECT_EQ(cam.LastMailTime, DateTime{});  // no mail sent yet
        for (const OutputTriggerState& trigger : cam.Triggers) {
            EXPECT_EQ(trigger.OnTime, 5);
            EXPECT_EQ(trigger.Enabled, 0);
            EXPECT_EQ(trigger.FiredTime, now);
            EXPECT_EQ(trigger.OnSince, now);
        }
        for (const ScheduleEntry& entry : cam.Schedules) {
            // The entries start in mode 1 but unchecked.
            EXPECT_EQ(entry.MODE, 1);
            EXPECT_FALSE(entry.CHECK);
        }
        EXPECT_EQ(cam.ControlPort, 0);
        EXPECT_EQ(cam.StreamPort, 0);
    }
}

TEST(AppFiles, ShippedFilesLieInTheProgramAndLanguageFolders) {
    EXPECT_EQ(VersionIniPath("/app"), "/app/Lang/Version.ini");
    EXPECT_EQ(CfgPageIniPath("/app"), "/app/CfgPage.ini");
    // The folder ends in a slash, and the skin path below must not double it.
    EXPECT_EQ(LanguageFolderFor("/app", "Standard"), "/app/Lang/Standard/");
    // An empty language name drops its folder level, leaving the Lang folder itself.
    EXPECT_EQ(LanguageFolderFor("/app", ""), "/app/Lang/");
    EXPECT_EQ(MainSkinIniPath(LanguageFolderFor("/app", "Standard")),
              "/app/Lang/Standard/MainSkin.ini");
}

}  // namespace
}  // namespace pv::viewer
