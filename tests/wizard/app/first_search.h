// The program's start as the end-to-end wizard tests meet it: the window up,
// its first activation done and the first LAN search ended.
#pragma once

#include "platform/window/window.h"
#include "waits.h"
#include "wizard/app/wizard_app.h"

namespace pv::wizard::test {

// Pumps the window's messages until the first search has ended; false when
// it did not within the bound.
inline bool FirstSearchEnded(WizardApp& app) {
    return window::PumpUntil(
        [&] {
            return !app.Context()->window.FirstActivationPending &&
                   !app.Context()->window.m_bFirstSearch;
        },
        2 * testkit::kPatience);
}

}  // namespace pv::wizard::test
