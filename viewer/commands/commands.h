// The command dispatch subsystem, offered to the others as CommandServices.
// The skin element looks, the tool tips, the status panel and the commands
// are not built yet: these members do nothing.
#pragma once

#include "pv/viewer/services/viewer_services.h"
#include "viewer/core/forms/viewer_context.h"

namespace pv::viewer {

class Commands : public CommandServices {
public:
    Commands(ViewerContext& context, const ViewerServices& services);

    void RefreshButtonStates() override;
    void PutActiveBorder(int slot) override;
    void SkinToolTips() override;
    void RefreshStatusPanel() override;
    void ZoomCommand() override;
    void ExitCommand() override;

private:
    ViewerContext& c_;
    const ViewerServices& services_;
};

}  // namespace pv::viewer
