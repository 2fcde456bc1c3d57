#include "viewer/commands/commands.h"

namespace pv::viewer {

Commands::Commands(ViewerContext& context, const ViewerServices& services)
    : c_(context), services_(services) {}

void Commands::RefreshButtonStates() {}
void Commands::PutActiveBorder(int) {}
void Commands::SkinToolTips() {}
void Commands::RefreshStatusPanel() {}
void Commands::ZoomCommand() {}
void Commands::ExitCommand() {}

}  // namespace pv::viewer
