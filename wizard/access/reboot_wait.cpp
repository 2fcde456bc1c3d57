/*
 * Pings the camera's address up to kRebootPings times, pausing after each miss, and leaves the
 * result in state.RebootAnswered. A ping that throws ends the wait, and RunTrapped shows the
 * error.
 */
#include "wizard/access/reboot_wait.h"

#include "pv/base/text.h"
#include "wizard/access/run_time_error.h"

namespace pv::wizard {

void WaitForReboot(RepairContext& context) {
    RunTrapped(context.runtime, [&context] {
        const std::string address(base::TrimBlanks(context.settings.IPAddress));
        for (int attempt = 1; attempt <= kRebootPings; ++attempt) {
            if (context.pinger.Ping(address)) {
                context.runtime.SetPointer(ui::PointerShape::Default);
                context.state.RebootAnswered = true;
                return;
            }
            // The window repaints while the camera restarts.
            context.runtime.PumpUntil([] { return false; }, kRebootPingPause);
        }
        context.runtime.SetPointer(ui::PointerShape::Default);
        context.state.RebootAnswered = false;
    });
    // An exception skips both resets inside the procedure, so the pointer is restored here too.
    context.runtime.SetPointer(ui::PointerShape::Default);
}

}  // namespace pv::wizard
