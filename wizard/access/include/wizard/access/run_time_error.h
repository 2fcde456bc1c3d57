// The error trap of the wizard's procedures that call the controls or ping:
// a failure shows a box with its number, one blank and its description (OK
// only) and ends the procedure; the program goes on.
#pragma once

#include <functional>

#include "platform/ui/runtime.h"

namespace pv::wizard {

// Runs `procedure`; true when it ended normally, false when a failure ended
// it (its box has then been shown).
bool RunTrapped(ui::Runtime& runtime, const std::function<void()>& procedure);

}  // namespace pv::wizard
