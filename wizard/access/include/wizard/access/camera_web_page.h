// Opening the chosen camera's own web page in the default browser: the row
// chosen in the camera list becomes the wizard's camera, the image control
// is addressed to it, and the page opens when the camera answers a ping.
#pragma once

#include <functional>
#include <string>

#include "platform/ui/list_panel.h"
#include "platform/ui/runtime.h"
#include "wizard/core/camera_settings.h"
#include "wizard/core/image_control_client.h"
#include "wizard/core/message_table.h"
#include "wizard/core/wizard_state.h"

namespace pv::wizard {

// One ping of an address: true when it answered.
using AddressPinger = std::function<bool(const std::string& address)>;
// Opens a web address in the default browser, the address as one argument.
using WebAddressOpener = std::function<void(const std::string& address)>;

// The web address of a camera: "http://" address ":" port, both trimmed; the
// port is always written.
std::string CameraWebAddress(const std::string& address, const std::string& webPort);

struct CameraWebPageAccess {
    ui::Runtime& runtime;
    ImageControlClient& cam;
    ui::ListPanel& list;  // ListViewSearch
    WizardState& state;
    CameraSettings& settings;
    const MessageTable& messages;
    AddressPinger ping;
    WebAddressOpener openAddress;
};

// The list's open event and the CmdLink button. Nothing happens without a
// selected row. A failed control call shows its number and description.
void OpenCameraWebPage(CameraWebPageAccess& access);

// The default browser through the desktop's opener program; the opener
// lives as long as the function.
WebAddressOpener DefaultBrowser();

// Binds the list's open gesture, a double click on a row, to `open`.
void OpenOnDoubleClick(ui::ListPanel& list, std::function<void()> open);

// The message of a failed call as the wizard shows it: the error number, one
// blank, the description.
std::string RunTimeErrorText(const std::exception& error);

}  // namespace pv::wizard
