// Changing the network settings of the device selected in the LAN search
// list (cmdChangeIP), by the device's family: family 3 by multicast after a
// multicast password check; families 4 and 5 through their web forms (a
// fixed address only, and no restart, outside the local subnets);
// the other families through the proprietary protocol's configuration
// inside the local subnets, or by broadcast outside them. Where the camera
// has an administrator account the operator types it first and the camera
// checks it. Afterwards the list is searched again.
#pragma once

#include <string>

#include "viewer/cameras/camera_dialogs.h"
#include "viewer/cameras/lan_search.h"
#include "viewer/core/forms/viewer_context.h"

namespace pv::viewer {

class AddressChange {
public:
    AddressChange(ViewerContext& context, CameraDialogs& dialogs, LanSearch& search)
        : c_(context), dialogs_(dialogs), search_(search) {}

    void cmdChangeIP_Click();

private:
    void MulticastRoad();
    void WebFormRoad(std::int32_t family, const std::string& rowAddress);
    void ProprietaryRoad(const std::string& rowAddress, int row);
    void MarkBusy();
    // Restart, then a new search (or the page given back when the camera
    // did not take the settings).
    void Finish(std::int32_t result);
    // The camera did not confirm: the message, and the page usable again.
    void NotTaken();
    std::string Message(int number) const;

    ViewerContext& c_;
    CameraDialogs& dialogs_;
    LanSearch& search_;
};

}  // namespace pv::viewer
