/*
 * Decides whether a camera may record, and makes room for it. With recycling on, the first checked
 * storage is used and old recordings are deleted there, by quota or by age; with it off, the
 * storages are tried in turn until one has room above the reserve. Both ways create the camera's
 * folder and hand it to the camera's control before the answer is known, and both update
 * ActiveStorage. Helpers report trouble by throwing, and the storage checks turn that into false.
 * The naming, ordering and deletion rules are plain functions kept apart from the disk work.
 */
#include "viewer/recording/storage.h"

#include <exception>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "pv/common/disk_queries.h"
#include "pv/fs/file_system.h"
#include "pv/viewer/core/recording_sizes.h"
#include "viewer/core/forms/camera_slots.h"

namespace pv::viewer {

namespace stdfs = std::filesystem;

namespace {

constexpr ui::Milliseconds kPauseAfterDeletion{100};
constexpr std::int32_t kMpeg4Family = 3;
constexpr std::int32_t kOutsideFamily = 5;

// A folder's size; a folder that is not there holds nothing, one that
// cannot be read is a fault.
double SizeOfFolder(const stdfs::path& folder) {
    if (!fs::FolderExists(folder)) {
        return 0;
    }
    // Throwing rather than returning 0 matters: a size of 0 would make an unreadable folder look
    // as if it were within its quota.
    const std::optional<std::uintmax_t> size = fs::FolderSize(folder);
    if (!size) {
        throw std::runtime_error("cannot measure " + folder.string());
    }
    return static_cast<double>(*size);
}

// The files of the folder itself (not of its sub-folders), in listing order.
std::vector<FolderFile> ListFolder(const stdfs::path& folder) {
    std::vector<FolderFile> files;
    for (const stdfs::directory_entry& entry : stdfs::directory_iterator(folder)) {
        // Sub-folders are left out here, so nothing inside them can be chosen for deletion.
        if (!entry.is_regular_file()) {
            continue;
        }
        const std::optional<std::chrono::system_clock::time_point> modified =
            fs::LastModified(entry.path());
        if (!modified) {
            throw std::runtime_error("cannot read " + entry.path().string());
        }
        files.push_back(FolderFile{
            entry.path().filename().string(), static_cast<double>(entry.file_size()),
            std::chrono::duration_cast<std::chrono::seconds>(modified->time_since_epoch())
                .count()});
    }
    return files;
}

}  // namespace

// Used when a recording starts: with recycling by quota, it also weighs free space against what
// the cameras may still write.
bool Storage::CheckStorage(int slot) {
    return c_.state.UseRecycleFlag != 0 ? StorageUseRecycle(slot) : StorageNotUseRecycle(slot);
}

// Used for the next file of a running recording. It differs from CheckStorage only with recycling
// on; without it, the walk over the storages is the same.
bool Storage::CheckStorage2(int slot) {
    return c_.state.UseRecycleFlag != 0 ? StorageUseRecycle2(slot) : StorageNotUseRecycle(slot);
}

double Storage::QuotaBytes() const {
    return Megabytes(QuotaMegabytes(c_.state.RecycleSpaceValue));
}

double Storage::SplitBytes() const {
    // The split size counts whatever the split mode.
    return Megabytes(SplitMegabytes(c_.state.FileSize));
}

double Storage::ReserveBytes() const {
    return Megabytes(ReserveMegabytes(c_.state.ReserveSpace));
}

double Storage::FreeBytes(const stdfs::path& path) {
    std::error_code ec;
    // The path is made absolute first so that the climb below has parents to follow up to the
    // root.
    stdfs::path folder = stdfs::absolute(path, ec);
    if (ec) {
        return 0;
    }
    // A folder not made yet lies on the drive of its nearest existing parent.
    while (!stdfs::is_directory(folder, ec) && folder.has_relative_path()) {
        folder = folder.parent_path();
    }
    const common::DiskFreeSpaceResult free = common::DiskFreeSpace(folder);
    // Unknown free space counts as none, so a failed query cannot pass for room.
    return free.known ? free.AsDouble() : 0;
}

// Builds the path without creating anything, so other cameras can be measured without leaving
// empty folders behind.
stdfs::path Storage::CameraFolder(const std::string& storagePath, int slot) const {
    const CameraRecord& rec = c_.state.Cameras(slot);
    return JoinPath(storagePath, CameraFolderName(rec.CamNo, rec.ServerName));
}

std::optional<Storage::RecyclingFolder> Storage::PrepareRecyclingFolder(int slot) {
    const int position = FirstEnabledStorage(c_.state.StorageList, c_.state.StorageCount);
    if (position == 0) {
        return std::nullopt;
    }
    // Set before the folder is prepared, so it names this storage even when the preparation then
    // fails.
    c_.state.ActiveStorage = position;
    const std::string& path = c_.state.StorageList(position).Path;
    // Read before any deletion; StorageUseRecycle judges by this figure, while StorageUseRecycle2
    // takes a new reading of its own.
    const double free = FreeBytes(path);
    const std::optional<stdfs::path> folder = PrepareCameraFolder(path, slot);
    if (!folder) {
        return std::nullopt;
    }
    return RecyclingFolder{path, *folder, free};
}

bool Storage::StorageUseRecycle(int slot) {
    try {
        const std::optional<RecyclingFolder> target = PrepareRecyclingFolder(slot);
        if (!target) {
            return false;
        }
        const std::string& path = target->storagePath;
        const double free = target->freeBefore;
        const stdfs::path& folder = target->folder;
        switch (c_.state.RecycleMode) {
            case 0: {
                // What every recording camera may still add up to its quota.
                // Only cameras in use count; a camera without a folder on
                // this drive yet has its whole quota ahead of it.
                std::vector<double> sizes;
                for (int other = 1; other <= kCameraSlots; ++other) {
                    const CameraRecord& rec = c_.state.Cameras(other);
                    // The camera asking is counted whatever its own record mode, as it is the one
                    // about to write.
                    if (other == slot || (rec.Assign && rec.RecordMode != 0)) {
                        sizes.push_back(SizeOfFolder(CameraFolder(path, other)));
                    }
                }
                if (!QuotaLeavesRoom(free, ReserveBytes(), QuotaHeadroom(QuotaBytes(), sizes))) {
                    return false;
                }
                // Clearing to the quota less one split size leaves room for the next file: with a
                // quota of 1000 MB and a split of 100 MB, the folder is brought down to 900 MB.
                return DeleteDownTo(folder, QuotaBytes() - SplitBytes());
            }
            case 1:
                DeleteOlderThanLimit(folder);
                return free >= ReserveBytes();
            default:
                return false;
        }
    } catch (const std::exception&) {
        return false;
    }
}

bool Storage::StorageUseRecycle2(int slot) {
    try {
        // Free space plays no part here.
        const std::optional<RecyclingFolder> target = PrepareRecyclingFolder(slot);
        if (!target) {
            return false;
        }
        const stdfs::path& folder = target->folder;
        switch (c_.state.RecycleMode) {
            case 0:
                // The quota was checked when the recording started.
                return DeleteDownTo(folder, QuotaBytes() - SplitBytes());
            case 1:
                // As at the start: the old recordings go, and the next file
                // needs the reserve free afterwards.
                DeleteOlderThanLimit(folder);
                // Measured again because the deletions above may have freed space.
                return FreeBytes(folder) >= ReserveBytes();
            default:
                return false;
        }
    } catch (const std::exception&) {
        c_.runtime.MsgBox("ErrStorageUseRecycle2", ui::vbOKOnly, c_.state.AppTitle);
        return false;
    }
}

bool Storage::StorageNotUseRecycle(int slot) {
    try {
        const double reserve = ReserveBytes();
        const std::int32_t count = std::min<std::int32_t>(c_.state.StorageCount, kStorageEntries);
        // The walk begins at the active storage and wraps round, so a camera stays where it was
        // while there is room.
        for (const int position : StorageWalkOrder(c_.state.ActiveStorage, count)) {
            const StorageEntry& entry = c_.state.StorageList(position);
            if (!entry.Checked) {
                continue;
            }
            const double free = FreeBytes(entry.Path);
            // Every folder tried gets the camera's folder, room or not; the
            // control keeps the last one it was given.
            if (!PrepareCameraFolder(entry.Path, slot)) {
                return false;
            }
            if (RoomAboveReserve(free, reserve)) {
                // Remembered as the start of the next walk, so storages already found full are
                // reached last.
                c_.state.ActiveStorage = position;
                return true;
            }
        }
        return false;
    } catch (const std::exception&) {
        c_.runtime.MsgBox("ErrStorageNotUseRecycle", ui::vbOKOnly, c_.state.AppTitle);
        return false;
    }
}

// Creates the camera's folder under the storage and passes it to the control. If creation fails,
// the control keeps the folder it had.
std::optional<stdfs::path> Storage::PrepareCameraFolder(const std::string& storagePath, int slot) {
    const CameraRecord& rec = c_.state.Cameras(slot);
    std::string name = CameraFolderName(rec.CamNo, rec.ServerName);
    std::string folder;
    if (!CheckPath(storagePath, name, folder)) {
        return std::nullopt;
    }
    HandFolderTo(slot, folder);
    return stdfs::path(folder);
}

// Makes sure the storage folder and the camera's folder in it both exist. `name` comes back
// stripped and `folder` receives the joined path, which may be set even when the result is false.
bool Storage::CheckPath(const std::string& path, std::string& name, std::string& folder) {
    try {
        if (!fs::FolderExists(path)) {
            // An empty path is refused quietly, without the message box.
            if (path.empty()) {
                return false;
            }
            stdfs::create_directories(path);
        }
        name = StripFileNameText(name);
        folder = JoinPath(path, name);
        if (!fs::FolderExists(folder)) {
            stdfs::create_directory(folder);
        }
        // File system errors are shown and end here; exceptions of other kinds go on to the
        // storage checks.
        return true;
    } catch (const stdfs::filesystem_error& error) {
        c_.runtime.MsgBox(
            "Error: " + std::to_string(error.code().value()) + ". " + error.code().message(),
            ui::vbOKOnly, "CheckPath");
        return false;
    }
}

// Protocol selects which control of the slot records, and that control alone is told the folder.
void Storage::HandFolderTo(int slot, const std::string& folder) {
    switch (c_.state.Cameras(slot).Protocol) {
        case kMpeg4Family:
            c_.cameraSlots.ZelViewer(slot).SetFilePath(folder);
            break;
        case kOutsideFamily:
            c_.cameraSlots.CIM4V(slot).RecordFolder(folder);
            break;
        default:
            c_.cameraSlots.Cam(slot).NormalFilePath(folder);
            break;
    }
}

// Deletes one recording per round until the folder fits the target. It returns false when
// NextDeletion refuses, that is, when the folder is still too big with fewer than two recordings
// left.
bool Storage::DeleteDownTo(const stdfs::path& folder, double targetBytes) {
    for (;;) {
        // Listed afresh each round, because step.file is an index into this very list and the last
        // round removed files from disk.
        const std::vector<FolderFile> files = ListFolder(folder);
        const DeletionStep step = NextDeletion(files, SizeOfFolder(folder), targetBytes);
        if (step.kind != DeletionStep::Kind::kDelete) {
            return step.kind == DeletionStep::Kind::kDone;
        }
        DeleteRecordingAndPause(folder, files, step.file);
    }
}

void Storage::DeleteOlderThanLimit(const stdfs::path& folder) {
    // Taken once, so the pauses between deletions do not move the age limit while the list is
    // worked through.
    const auto now = c_.runtime.Now();
    const std::int32_t hours = RecycleHours(c_.state.RecycleTime);
    const std::vector<FolderFile> files = ListFolder(folder);
    for (std::size_t i = 0; i < files.size(); ++i) {
        const std::chrono::system_clock::time_point modified{
            std::chrono::seconds(files[i].modifiedSeconds)};
        // Unlike the quota rule, this keeps no last recording: if all are past the limit, all go.
        // Side files are not tested for age; they go with their recording.
        if (IsRecordingFileName(files[i].name) && PastAgeLimit(modified, now, hours)) {
            DeleteRecordingAndPause(folder, files, i);
        }
    }
}

void Storage::DeleteRecordingAndPause(const stdfs::path& folder,
                                      const std::vector<FolderFile>& files, std::size_t recording) {
    const auto remove = [&folder](const std::string& name) {
        // A failed deletion throws. Without that, DeleteDownTo would choose the same oldest file
        // again and again.
        if (!fs::DeleteFile(folder / name)) {
            throw std::runtime_error("cannot delete " + (folder / name).string());
        }
    };
    remove(files[recording].name);
    // The side file goes with its recording.
    if (const std::optional<std::size_t> side = SideFileOf(files[recording].name, files)) {
        remove(files[*side].name);
    }
    c_.runtime.Sleep(kPauseAfterDeletion);
}

}  // namespace pv::viewer
