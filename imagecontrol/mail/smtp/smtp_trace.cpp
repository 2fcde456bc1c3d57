/*
 * Passes each trace text on unchanged to the debug output.
 */
#include "smtp_trace.h"

#include "imagecontrol/control/debug_output.h"

namespace pv::mail::detail {

void SmtpTrace(std::string_view text) {
    pv::imagecontrol::DebugOutput(text);
}

}  // namespace pv::mail::detail
