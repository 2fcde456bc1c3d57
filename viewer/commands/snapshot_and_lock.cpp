/*
 * Carries out two commands on the current camera and the main window: saving a picture to a file
 * the user picks, and switching between the live and the locked state. SaveSnapshot and ToggleLock
 * are the entries; each runs its private worker through RunGuarded under its own name. Both
 * workers read the shared viewer context, and the lock state lives in the window's UiState, so
 * other commands see a change at once.
 */
#include "viewer/commands/snapshot_and_lock.h"

#include <optional>
#include <string>

#include "platform/ui/entry_point.h"
#include "pv/fs/file_system.h"
#include "viewer/core/forms/camera_slots.h"
#include "viewer/core/forms/frm_login_wnd.h"
#include "viewer/core/forms/frm_main.h"

namespace pv::viewer {

namespace {

// What the save dialog offers by the camera's family.
struct SnapshotKind {
    const char* filter;
    const char* fileName;
};

SnapshotKind SnapshotKindOf(std::int32_t family) {
    switch (family) {
        case 3:
            return {"Bitmap Image (*.bmp)|*.bmp", "Temp.bmp"};
        case 5:
            return {"Jpeg Image (*.jpg)|*.jpg", "Temp.jpg"};
        default:
            return {"JPEG Image (*.jpg)|*.jpg", "Temp.jpg"};
    }
}

}  // namespace

std::filesystem::path SnapshotAndLock::SnapshotFolder() const {
    return fs::JoinFolder(c_.state.DataFolder, "tmp");
}

void SnapshotAndLock::SaveSnapshot() {
    ui::RunGuarded("SaveSnapshot", [this] { Snapshot(); });
}

void SnapshotAndLock::Snapshot() {
    const int slot = c_.state.CurrentCamera;
    const std::int32_t family = c_.state.Cameras(slot).Protocol;
    const std::filesystem::path folder = SnapshotFolder();
    // The dialog below opens in this folder, so it is created first; it stays even when the user
    // cancels.
    if (!fs::FolderExists(folder)) {
        fs::CreateFolder(folder);
    }
    const SnapshotKind kind = SnapshotKindOf(family);
    ui::FileDialogOptions options;
    options.title = "Save Image";
    options.filter = kind.filter;
    options.filterIndex = 0;
    options.initialFolder = folder;
    options.fileName = kind.fileName;
    options.askOverwrite = true;
    const std::optional<std::filesystem::path> chosen = c_.runtime.SaveFileDialog(options);
    if (!chosen) {
        return;
    }
    const std::string file = chosen->string();
    if (family == 3) {
        c_.cameraSlots.ZelViewer(slot).Capture(file);
    } else if (family == 5) {
        // This control takes the file name and the picture in two calls, so the name has to be set
        // before TakeSnapshot.
        Im4ViewerClient& control = c_.cameraSlots.CIM4V(slot);
        control.SnapshotFile(file);
        control.TakeSnapshot();
    } else {
        c_.cameraSlots.Cam(slot).Capture(file, 0);
    }
}

void SnapshotAndLock::ToggleLock() {
    ui::RunGuarded("ToggleLock", [this] { Lock(); });
}

void SnapshotAndLock::Lock() {
    MainWindowVariables& w = c_.window;
    if (w.UiState == kUiLive) {
        w.UiState = kUiLocked;
    } else if (w.UiState == kUiLocked) {
        // A zero setting unlocks without asking. Otherwise a failed login returns before UiState
        // changes, so the window stays locked and the buttons are not refreshed.
        if (c_.state.CheckPasswordAtStart != 0) {
            frmLoginWnd login(c_.state, c_.runtime, &c_.form);
            c_.runtime.ShowModal(login);
            if (!login.m_bSucceed) {
                return;
            }
        }
        w.UiState = kUiLive;
    }
    services_.commands->RefreshButtonStates();
}

}  // namespace pv::viewer
