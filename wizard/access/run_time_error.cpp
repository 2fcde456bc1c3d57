/*
 * Runs a procedure and turns the standard, control and ping errors it throws into a message box,
 * returning true only when it ran to its end.
 */
#include "wizard/access/run_time_error.h"

#include <string>

#include "platform/dispatch/control_client.h"
#include "pv/net/pinger.h"

namespace pv::wizard {

bool RunTrapped(ui::Runtime& runtime, const std::function<void()>& procedure) {
    auto show = [&runtime](long long number, const char* description) {
        runtime.MsgBox(std::to_string(number) + " " + description, ui::vbOKOnly);
    };
    try {
        procedure();
        return true;
    } catch (const dispatch::ControlCallError& error) {
        show(static_cast<long long>(error.Result()), error.what());
    } catch (const net::PingError& error) {
        show(error.number(), error.what());
    } catch (const std::exception& error) {
        // Other standard exceptions carry no number, so 0 is shown before their text.
        show(0, error.what());
    }
    return false;
}

}  // namespace pv::wizard
