/*
 * Looks for an address to propose for a camera by sweeping the PC's own network. FindFreeAddress
 * reads the adapters, chooses a network, plans the range and pings through it while polling the
 * window's cancel flag. The outcome is a full proposal, an empty one with a message, or, on cancel
 * or error, a default one with the repair choice cleared.
 */
#include "wizard/access/free_address_search.h"

#include <algorithm>
#include <vector>

#include "wizard/access/busy_window.h"
#include "wizard/access/dialog_texts.h"
#include "wizard/access/free_address.h"
#include "wizard/access/run_time_error.h"

namespace pv::wizard {
namespace {

// The image control keeps at most this many local addresses.
constexpr std::int32_t kLocalAddressLimit = 10;

std::vector<LocalNetwork> ReadLocalNetworks(ImageControlClient& adapters) {
    // A zero or negative count leaves the list empty, and the sweep then gets no plan.
    const std::int32_t count = std::min(adapters.SearchLocalIP(), kLocalAddressLimit);
    std::vector<LocalNetwork> networks;
    for (std::int32_t index = 0; index < count; ++index) {
        networks.push_back(
            {adapters.GetLocalIP(index), adapters.GetLocalMask(index), adapters.GetLocalGW(index)});
    }
    return networks;
}

}  // namespace

AddressProposal FindFreeAddress(RepairContext& context, const BusyWindow& window) {
    AddressProposal proposal;
    if (context.state.IpRepairChoice != kRepairFreeAddress) {
        proposal.next = AddressProposal::Next::Empty;
        return proposal;
    }
    bool cancelled = false;
    const bool ended = RunTrapped(context.runtime, [&] {
        const std::optional<LocalNetwork> network =
            ChooseSweepNetwork(ReadLocalNetworks(context.localAdapters));
        const std::optional<SweepPlan> plan =
            network ? PlanSweep(network->address, network->mask) : std::nullopt;
        // Without a plan the default NoneFree stands and leads to the same message as a fully
        // occupied range.
        SweepResult result;
        if (plan) {
            const std::int64_t start = context.runtime.TickCount();
            result = SweepForFreeAddress(
                *plan,
                [&context](const std::string& candidate) { return context.pinger.Ping(candidate); },
                [&] {
                    // Events are pumped first, since a click or Esc reaches the window's flag only
                    // through them.
                    context.runtime.DoEvents();
                    cancelled = window.CancelRequested();
                    return !cancelled && context.runtime.TickCount() - start < kSweepBound.count();
                });
        }
        if (result.end == SweepEnd::Found) {
            // network is set here, because Found needs a plan and a plan needs a network.
            proposal = {AddressProposal::Next::Proposed, result.address, network->mask,
                        network->gateway};
            return;
        }
        // Stopped alone does not tell a cancel from the time bound; the time bound goes on to the
        // message.
        if (cancelled) {
            return;
        }
        context.runtime.MsgBox(
            DialogText(context.state, context.configIni, "SearchDisp", "NoFreeAddress",
                       "No free IP address was found in this network. Please type an address "
                       "for the camera."),
            ui::vbOKOnly + ui::vbInformation);
        proposal.next = AddressProposal::Next::Empty;
    });
    if (!ended || cancelled) {
        proposal = {};
        context.state.IpRepairChoice = kRepairNone;
    }
    return proposal;
}

}  // namespace pv::wizard
