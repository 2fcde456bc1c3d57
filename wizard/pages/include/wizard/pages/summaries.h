// The three summary pages the operator sees before Restart: page 7 after
// the network page (no wireless), page 8 after the older wireless page and
// page 9 after the newer wireless pages. Passwords and keys are never shown:
// each stands as one "*" per character.
#pragma once

#include <string>
#include <string_view>

#include "wizard/core/camera_settings.h"

namespace pv::wizard {

class frmMain;

// One "*" for each character (not byte) of a UTF-8 text.
std::string Masked(std::string_view text);

// Page 7: account and addresses (the DNS labels filled, hidden).
void FillSummaryWithoutWireless(frmMain& form, const CameraSettings& settings);
// Page 8: account, addresses, network name, channel and the masked key 1.
void FillOlderWirelessSummary(frmMain& form, const CameraSettings& settings);
// Page 9: account, addresses, "Enable" or "Disable", network name, the
// channel ("AUTO" for 0) and the four masked keys and the masked
// pre-shared key.
void FillNewerWirelessSummary(frmMain& form, const CameraSettings& settings, bool wirelessOn);

}  // namespace pv::wizard
