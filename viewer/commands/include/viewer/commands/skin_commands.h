// The main skin's click handler: the clicked element's name chooses a
// command, the command's guard is checked against the window's state and
// the current camera, and the command runs to its end. A name that is no
// command element, "E-Map" and "Server" do nothing.
#pragma once

#include <string_view>

#include "pv/viewer/services/viewer_services.h"
#include "viewer/commands/camera_audio.h"
#include "viewer/commands/camera_paging.h"
#include "viewer/commands/skin_looks.h"
#include "viewer/commands/snapshot_and_lock.h"
#include "viewer/commands/status_panel.h"
#include "viewer/commands/zoom_switch.h"
#include "viewer/core/forms/viewer_context.h"

namespace pv::viewer {

class SkinCommands {
public:
    SkinCommands(ViewerContext& context, const ViewerServices& services, CameraPaging& paging,
                 SkinLooks& looks, StatusPanel& statusPanel, ZoomSwitch& zoom,
                 SnapshotAndLock& snapshotAndLock, CameraAudio& audio)
        : c_(context),
          services_(services),
          paging_(paging),
          looks_(looks),
          statusPanel_(statusPanel),
          zoom_(zoom),
          snapshotAndLock_(snapshotAndLock),
          audio_(audio) {}

    void sknMain_Click(std::string_view elementName);

private:
    bool GuardHolds(int id) const;
    void Run(int id);
    void ShowLayout(std::int32_t mode);
    void ShowFullScreen();
    void StartScan();
    void ConnectCamera();
    void RotatePicture();
    void SwitchAudio();
    void ToggleSettingMode();
    // Shows a pop-up menu of the toolbar; a menu that cannot be shown is
    // simply not shown.
    void ShowMenu(const char* menu);
    // Sets the record tools' check marks from the current camera's record
    // mode and shows the record menu.
    void ShowRecordMenu();
    // "PT-S" is sent only while its element does not show the disabled image.
    bool SwingElementEnabled() const;

    ViewerContext& c_;
    const ViewerServices& services_;
    CameraPaging& paging_;
    SkinLooks& looks_;
    StatusPanel& statusPanel_;
    ZoomSwitch& zoom_;
    SnapshotAndLock& snapshotAndLock_;
    CameraAudio& audio_;
};

}  // namespace pv::viewer
