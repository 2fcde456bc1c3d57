/*
 * Writes a prefixed line to standard error; the environment is read again at each call, and an
 * empty variable means off.
 */
#include "imagecontrol/control/debug_output.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace pv::imagecontrol {

void DebugOutput(std::string_view text) {
    const char* enabled = std::getenv("PV_DEBUG_OUTPUT");
    if (enabled == nullptr || *enabled == 0) {
        return;
    }
    const std::string line = "[Pictavox] " + std::string(text) + "\n";
    std::fputs(line.c_str(), stderr);
}

}  // namespace pv::imagecontrol
