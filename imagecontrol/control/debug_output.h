// Diagnostics of the control: fixed texts for a developer, written to the
// standard error stream only when PV_DEBUG_OUTPUT is set in the environment.
#pragma once

#include <string_view>

namespace pv::imagecontrol {

void DebugOutput(std::string_view text);

}  // namespace pv::imagecontrol
