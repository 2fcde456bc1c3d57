/*
 * Fills the table of callables through which the control creates its renderer, shows dialogs,
 * reads the clock and plays sound, so a caller can pass other implementations to the control's
 * constructor.
 */
#include "viewercontrol/control/viewer_services.h"

#include "platform/window/dialogs.h"
#include "viewercontrol/audio/sound_device_output.h"
#include "viewercontrol/control/window_recorder_environment.h"
#include "viewercontrol/render/video_render.h"

namespace pv::viewercontrol {

namespace {

// The title of the control's message boxes.
constexpr const char* kMessageTitle = "Dravix";
constexpr const char* kSnapshotFilter = "JPG Files (*.jpg)|*.jpg";

}  // namespace

// Members not assigned here, such as timings, keep the values the struct gives them.
ViewerServices ViewerServices::Defaults() {
    ViewerServices services;
    services.makeRenderer = [](window::Handle owner) {
        return std::make_shared<CVideoRender>(owner);
    };
    services.showMessage = [](window::Handle owner, const std::string& text) {
        window::ShowMessageBox(owner, text, kMessageTitle);
    };
    // The result is passed on unchanged, because SetAVIPath treats no value and an empty folder
    // differently.
    services.chooseFolder = [](window::Handle owner, const std::string& title) {
        return window::ChooseFolder(owner, title);
    };
    services.chooseSnapshotFile = [](window::Handle owner) {
        return window::ChooseSaveFile(owner, kSnapshotFilter);
    };
    services.clock = LocalNow;
    services.beep = window::Beep;
    services.soundOutput = SoundDeviceOutput();
    return services;
}

}  // namespace pv::viewercontrol
