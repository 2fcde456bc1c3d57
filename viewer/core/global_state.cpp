#include "pv/viewer/core/global_state.h"

#include "pv/fs/program_folder.h"
#include "pv/viewer/core/app_files.h"

namespace pv::viewer {

void InitDefaults(GlobalState& state, const std::filesystem::path& app_folder, DateTime now) {
    state = GlobalState{};
    state.AppFolder = app_folder;
    state.CfgFileName = DefaultProfilePath(app_folder).string();
    for (int slot = 1; slot <= kCameraSlots; ++slot) {
        state.Cameras(slot) = StartCameraRecord(slot, now);
    }
    state.StorageList(1) = DefaultStorageEntry(state);
}

StorageEntry DefaultStorageEntry(const GlobalState& state) {
    return StorageEntry{DefaultStorageFolder(state.AppFolder).string(), true};
}

void InitDefaults(GlobalState& state) {
    InitDefaults(state, fs::ProgramFolder(), std::chrono::system_clock::now());
}

}  // namespace pv::viewer
