// The pop-up menus' tool clicks (the record menu, the camera menu and the
// power menu share one handler): the tool's ID chooses the command, which
// acts on the current camera. Clicks raised while code sets check marks
// (the menu busy flag) are ignored. Built so far: the three record-mode
// tools; any other tool does nothing.
#pragma once

#include "platform/ui/toolbars.h"
#include "pv/viewer/services/viewer_services.h"
#include "viewer/core/forms/viewer_context.h"

namespace pv::viewer {

class ToolCommands {
public:
    ToolCommands(ViewerContext& context, const ViewerServices& services)
        : c_(context), services_(services) {}

    void tbr_ToolClick(const ui::Tool& tool);

private:
    ViewerContext& c_;
    const ViewerServices& services_;
};

}  // namespace pv::viewer
