// The pop-up menus' tool clicks (the power menu, the record menu and the
// camera menu share one handler): the tool's ID chooses the command, which
// acts on the current camera. Clicks raised while code sets check marks
// (the menu busy flag) are ignored, and so are the menus themselves and IDs
// of no command.
#pragma once

#include "platform/ui/toolbars.h"
#include "pv/viewer/services/viewer_services.h"
#include "viewer/commands/camera_audio.h"
#include "viewer/commands/snapshot_and_lock.h"
#include "viewer/commands/zoom_switch.h"
#include "viewer/core/forms/viewer_context.h"

namespace pv::viewer {

class ToolCommands {
public:
    ToolCommands(ViewerContext& context, const ViewerServices& services, ZoomSwitch& zoom,
                 SnapshotAndLock& snapshotAndLock, CameraAudio& audio)
        : c_(context),
          services_(services),
          zoom_(zoom),
          snapshotAndLock_(snapshotAndLock),
          audio_(audio) {}

    void tbr_ToolClick(const ui::Tool& tool);

    // Ends the program: a changed settings page is offered for applying
    // first, then camera events are ignored and the main window closes.
    void Exit();

private:
    // The commands that need a camera in the current slot.
    void RunCameraCommand(const ui::Tool& tool, int slot);
    void Connect(const ui::Tool& tool, int slot);
    void Rotate(const ui::Tool& tool, int slot);
    // Output `output` on when the caption offers to switch it on, else off.
    void SwitchOutput(const ui::Tool& tool, int output, const std::string& onCaption);

    ViewerContext& c_;
    const ViewerServices& services_;
    ZoomSwitch& zoom_;
    SnapshotAndLock& snapshotAndLock_;
    CameraAudio& audio_;
};

}  // namespace pv::viewer
