// The command dispatch subsystem, offered to the others as CommandServices:
// the main skin's clicks and the looks its mouse events give the elements,
// the tool tips, the status panel and clock, the active border, paging and
// the automatic scan, full screen and zoom with the zoom view's edge
// cursors, and the pop-up menus' tools with the exit command.
#pragma once

#include "pv/viewer/services/viewer_services.h"
#include "viewer/commands/camera_audio.h"
#include "viewer/commands/camera_paging.h"
#include "viewer/commands/skin_commands.h"
#include "viewer/commands/skin_looks.h"
#include "viewer/commands/snapshot_and_lock.h"
#include "viewer/commands/status_panel.h"
#include "viewer/commands/tool_commands.h"
#include "viewer/commands/zoom_edge_cursors.h"
#include "viewer/commands/zoom_switch.h"
#include "viewer/core/forms/viewer_context.h"

namespace pv::viewer {

class Commands : public CommandServices {
public:
    Commands(ViewerContext& context, const ViewerServices& services);
    ~Commands() override;
    Commands(const Commands&) = delete;
    Commands& operator=(const Commands&) = delete;

    void RefreshButtonStates() override;
    void PutActiveBorder(int slot) override;
    void SkinToolTips() override;
    void RefreshStatusPanel() override;
    void ZoomCommand() override;
    void ExitCommand() override;

    ZoomEdgeCursors& EdgeCursors() { return edgeCursors_; }
    SnapshotAndLock& Snapshots() { return snapshotAndLock_; }

private:
    ViewerContext& c_;
    const ViewerServices& services_;
    StatusPanel statusPanel_;
    SkinLooks looks_;
    CameraPaging paging_;
    ZoomSwitch zoom_;
    ZoomEdgeCursors edgeCursors_;
    SnapshotAndLock snapshotAndLock_;
    CameraAudio audio_;
    SkinCommands skin_;
    ToolCommands tools_;
};

}  // namespace pv::viewer
