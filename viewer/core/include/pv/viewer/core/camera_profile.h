// The camera profile: pelorixpro.ini (or a saved profile *.plx) with a
// [General] section (CamCount, ID "PelorixPro") and one section [Cam<n>] per
// display position n = 1 to CamCount.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

#include "pv/fs/atomic_file.h"
#include "pv/viewer/core/global_state.h"

namespace pv::viewer {

struct PictureSize {
    std::int32_t Width = 0;
    std::int32_t Height = 0;
};

// The picture size that the live control of a camera slot reports; the main
// window implements it over the slot's image control, viewer control or
// outside MPEG-4 control, by family.
class LivePictureSizes {
public:
    virtual ~LivePictureSizes() = default;
    // Empty when the control cannot report its size.
    virtual std::optional<PictureSize> LiveSize(int slot, std::int32_t protocol) = 0;
};

// Reads the profile into the camera slots: section n into slot n.
// True when no file of that name exists (nothing changes) or the file was
// read; false when it cannot be read or is not a profile (nothing changes).
// A count above its limit (CamCount 16, ScheduleCount and DetectRegionCount
// 5) is held to the limit; a value that does not convert counts as missing.
// UserName and Password are taken even when they are there but empty.
// Slots above the loaded CamCount get their start values, so no stale camera
// stays assigned.
bool LoadCameraConfig(GlobalState& state, const std::filesystem::path& path);

// Writes the cameras of display positions 1 to CamCount (position n holds
// slot CameraOrder(n)) into the profile, replacing the file atomically.
// Passwords are stored in the protected form under state.ValueKey. With
// `live`, each camera's picture size is first refreshed from its control
// (width 0 stores 640 x 480 for family 3, 320 x 240 for the others) and kept
// in the record. Any failure leaves the file on disk as it was.
fs::WriteResult SaveCameraConfig(GlobalState& state, const std::filesystem::path& path,
                                 LivePictureSizes* live = nullptr);

}  // namespace pv::viewer
