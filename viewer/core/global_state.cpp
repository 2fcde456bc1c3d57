/*
 * Resets the whole settings block to its start values, then fills in what depends on the folders
 * or the current time.
 */
#include "pv/viewer/core/global_state.h"

#include "pv/viewer/core/app_files.h"

namespace pv::viewer {

void InitDefaults(GlobalState& state, const std::filesystem::path& app_folder,
                  const std::filesystem::path& data_folder, DateTime now) {
    // The reset comes first, so the folder arguments must not refer to members of this same state.
    state = GlobalState{};
    state.AppFolder = app_folder;
    state.DataFolder = data_folder;
    state.CfgFileName = DefaultProfilePath(data_folder).string();
    for (int slot = 1; slot <= kCameraSlots; ++slot) {
        state.Cameras(slot) = StartCameraRecord(slot, now);
    }
    // Needs DataFolder, which is set above.
    state.StorageList(1) = DefaultStorageEntry(state);
}

StorageEntry DefaultStorageEntry(const GlobalState& state) {
    return StorageEntry{DefaultStorageFolder(state.DataFolder).string(), true};
}

}  // namespace pv::viewer
