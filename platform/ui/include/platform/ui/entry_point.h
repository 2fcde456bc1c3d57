// Entry points of the UI layer (timer ticks, skin, menu and list events):
// an exception that escapes a handler is caught there and logged, so that a
// handler without its own trap never ends the program.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace pv::ui {

// Runs fn; an exception is logged with `where` and its message. Returns the
// message (empty when fn returned normally).
std::string RunGuarded(std::string_view where, const std::function<void()>& fn);

// Writes one diagnostic line of the UI layer to the program's error output.
void LogUiProblem(std::string_view where, std::string_view message);

}  // namespace pv::ui
