// Where a camera's recording goes and the room it has: before a recording
// starts and again each time one of its files has been closed, the storage
// folder is chosen from the operator's list, the camera's folder
// "CAM<n>_<name>" is made under it and handed to the camera's control, and
// old recordings are deleted to keep the camera within its quota (or its age
// limit). Without recycling the list is walked round from the active entry
// to the first drive with more free space than the reserve.
//
// Runs on the UI thread, inside the procedure that asked; the controls go on
// writing the current recording meanwhile, which is why a folder always keeps
// its newest recording.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "viewer/core/forms/viewer_context.h"
#include "viewer/recording/storage_rules.h"

namespace pv::viewer {

class Storage {
public:
    explicit Storage(ViewerContext& context) : c_(context) {}

    // Before a recording starts: true when the camera's folder is ready and
    // handed to its control and there is room to record.
    bool CheckStorage(int slot);
    // When a recording file has been closed and the next is to begin.
    bool CheckStorage2(int slot);

    // The camera's folder under a storage path.
    std::filesystem::path CameraFolder(const std::string& storagePath, int slot) const;
    // Free bytes of the drive that holds `path` (its nearest existing
    // folder); 0 when the drive cannot be asked.
    static double FreeBytes(const std::filesystem::path& path);

private:
    bool StorageUseRecycle(int slot);
    bool StorageUseRecycle2(int slot);
    bool StorageNotUseRecycle(int slot);
    // Makes the missing folders of `path` and the folder `name` below it;
    // `name` comes back as stripped, `folder` the full folder. A folder that
    // cannot be made shows its error and gives false.
    bool CheckPath(const std::string& path, std::string& name, std::string& folder);
    // Makes the camera's folder under the storage path and hands it to the
    // camera's control; the folder, or nothing when CheckPath failed.
    std::optional<std::filesystem::path> PrepareCameraFolder(const std::string& storagePath,
                                                             int slot);
    void HandFolderTo(int slot, const std::string& folder);
    // Deletes the oldest recordings (each with its side file) until the
    // folder holds no more than the target; false when it cannot get there.
    bool DeleteDownTo(const std::filesystem::path& folder, double targetBytes);
    // Deletes the recordings past the age limit, each with its side file.
    void DeleteOlderThanLimit(const std::filesystem::path& folder);
    // Deletes a recording of the listing with its side file, then waits as
    // every deletion does.
    void DeleteRecordingAndPause(const std::filesystem::path& folder,
                                 const std::vector<FolderFile>& files, std::size_t recording);
    // With recycling the first enabled storage entry becomes the active one:
    // its path, the drive's free space before anything is made, and the
    // camera's folder, made and handed to the control; nothing when no entry
    // is enabled or the folder cannot be made.
    struct RecyclingFolder {
        std::string storagePath;
        std::filesystem::path folder;
        double freeBefore = 0;
    };
    std::optional<RecyclingFolder> PrepareRecyclingFolder(int slot);
    double QuotaBytes() const;
    double SplitBytes() const;
    double ReserveBytes() const;

    ViewerContext& c_;
};

}  // namespace pv::viewer
