// The command dispatch subsystem, offered to the others as CommandServices.
// It handles the main skin's clicks (so far the layout and page buttons).
// The skin element looks, the tool tips, the status panel and the other
// commands are not built yet: those members do nothing.
#pragma once

#include "pv/viewer/services/viewer_services.h"
#include "viewer/commands/camera_paging.h"
#include "viewer/commands/skin_commands.h"
#include "viewer/commands/snapshot_and_lock.h"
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

    SnapshotAndLock& Snapshots() { return snapshotAndLock_; }

private:
    ViewerContext& c_;
    const ViewerServices& services_;
    CameraPaging paging_;
    SnapshotAndLock snapshotAndLock_;
    SkinCommands skin_;
};

}  // namespace pv::viewer
