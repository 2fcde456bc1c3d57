// The rules by which the viewer chooses a storage folder and recycles old
// recordings, as pure functions over values and folder listings: the camera
// folder's name, the order of the circular walk, the room a quota leaves,
// which recording goes next when a folder is brought down to its target, the
// side file of a recording and the age limit. No file system, no Qt.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "pv/viewer/core/global_state.h"

namespace pv::viewer {

// The text without the characters a file name cannot hold (\ / : * ? " < >
// and |).
std::string StripFileNameText(std::string_view text);

// "CAM<n>_<name>": the camera number in decimal, the camera's name without
// surrounding blanks, and none of the characters a file name cannot hold
// anywhere in the result. Camera 3 named "Gate: North" gives "CAM3_Gate North".
std::string CameraFolderName(std::int32_t cameraNumber, std::string_view cameraName);

// The folder, a "/" unless the folder already ends in one, and the name.
std::string JoinPath(std::string_view folder, std::string_view name);

// The storage positions in the order the walk without recycling tries them:
// `count` positions from the active one (1 when it lies outside 1..count),
// going round after the last.
std::vector<int> StorageWalkOrder(std::int32_t activeStorage, std::int32_t storageCount);

// The first enabled entry among positions 1..count (held to the list's
// size); 0 when none is enabled.
int FirstEnabledStorage(const OneBased<StorageEntry, kStorageEntries>& list,
                        std::int32_t storageCount);

// What the recording cameras may still add to a drive up to their quotas:
// the sum of (quota - size) over the folders below their quota. Sizes in
// bytes, one per camera that counts.
double QuotaHeadroom(double quotaBytes, std::span<const double> folderBytes);

// Recycling by quota records only while the drive can hold the reserve and
// the headroom of every recording camera.
inline bool QuotaLeavesRoom(double freeBytes, double reserveBytes, double headroom) {
    return reserveBytes + headroom <= freeBytes;
}

// Without recycling a drive has room only with more free space than the
// reserve.
inline bool RoomAboveReserve(double freeBytes, double reserveBytes) {
    return freeBytes > reserveBytes;
}

// A file of a camera folder as the recycler sees it.
struct FolderFile {
    std::string name;
    double bytes = 0;
    // Whole seconds since the epoch: recordings are compared to the second.
    std::int64_t modifiedSeconds = 0;
};

// A recording: a name longer than three characters ending in "avi" in any
// letter case.
bool IsRecordingFileName(std::string_view name);

// The side file of a recording in the listing: the recording's name with
// its last three letters "sub" in any letter case ("a.avi" has "a.SUB" or
// "a.sub").
std::optional<std::size_t> SideFileOf(std::string_view recordingName,
                                      std::span<const FolderFile> files);

// One step of bringing a folder down to a target.
struct DeletionStep {
    enum class Kind { kDone, kRefused, kDelete };
    Kind kind = Kind::kDone;
    std::size_t file = 0;  // the recording to delete (kDelete)
};

// kDone when the folder (`folderBytes`, all its files) is at or below the
// target; kRefused when fewer than two recordings are left, so the one being
// written stays; else the oldest recording, the first in the listing among
// equally old ones.
DeletionStep NextDeletion(std::span<const FolderFile> files, double folderBytes,
                          double targetBytes);

// Hour boundaries of local time passed from `from` to `to` (negative when
// `to` is earlier).
std::int64_t HourBoundariesBetween(std::chrono::system_clock::time_point from,
                                   std::chrono::system_clock::time_point to);

// A recording is past the age limit when more than `hours` hour boundaries
// lie between its last change and now.
inline bool PastAgeLimit(std::chrono::system_clock::time_point modified,
                         std::chrono::system_clock::time_point now, std::int32_t hours) {
    return HourBoundariesBetween(modified, now) > hours;
}

}  // namespace pv::viewer
