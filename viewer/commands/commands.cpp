#include "viewer/commands/commands.h"

#include "platform/ui/entry_point.h"
#include "viewer/core/forms/frm_main.h"

namespace pv::viewer {

Commands::Commands(ViewerContext& context, const ViewerServices& services)
    : c_(context),
      services_(services),
      paging_(context, services),
      snapshotAndLock_(context, services),
      skin_(context, services, paging_, snapshotAndLock_) {
    c_.form.sknMain().SetOnClick([this](ui::SkinElement& element) {
        ui::RunGuarded("sknMain_Click", [&] { skin_.sknMain_Click(element.Name()); });
    });
}

Commands::~Commands() {
    c_.form.sknMain().SetOnClick(nullptr);
}

void Commands::RefreshButtonStates() {}
void Commands::PutActiveBorder(int) {}
void Commands::SkinToolTips() {}
void Commands::RefreshStatusPanel() {}
void Commands::ZoomCommand() {}
void Commands::ExitCommand() {}

}  // namespace pv::viewer
