#include "viewercontrol/control/viewer_services.h"

#include "platform/window/dialogs.h"
#include "viewercontrol/render/playerless_renderer.h"

namespace pv::viewercontrol {

namespace {

// The title of the control's message boxes.
constexpr const char* kMessageTitle = "Dravix";

}  // namespace

ViewerServices ViewerServices::Defaults() {
    ViewerServices services;
    services.makeRenderer = [] { return std::make_shared<PlayerlessRenderer>(); };
    services.showMessage = [](window::Handle owner, const std::string& text) {
        window::ShowMessageBox(owner, text, kMessageTitle);
    };
    services.chooseFolder = [](window::Handle owner, const std::string& title) {
        return window::ChooseFolder(owner, title);
    };
    return services;
}

}  // namespace pv::viewercontrol
