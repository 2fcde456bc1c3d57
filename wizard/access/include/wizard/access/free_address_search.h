// The free-address step of the repair: for the choice to search, lists the
// PC's addresses, sweeps the first usable one's subnet (pumping the window
// between pings, stopping on Cancel or after a bound) and proposes the first
// address that does not answer, with the PC's mask and gateway. When no
// address is free it says so and the set-address dialog opens empty.
#pragma once

#include <string>

#include "wizard/access/repair_context.h"

namespace pv::wizard {

class BusyWindow;

// The longest the sweep goes on before it counts as finding nothing.
inline constexpr ui::Milliseconds kSweepBound{300000};

struct AddressProposal {
    enum class Next { Proposed, Empty, EndRepair };
    Next next = Next::EndRepair;
    std::string address;
    std::string mask;
    std::string gateway;
};

AddressProposal FindFreeAddress(RepairContext& context, const BusyWindow& window);

}  // namespace pv::wizard
