// The free-address sweep's arithmetic and loop, without Qt: which of the PC's
// addresses to sweep, the host range of its subnet taken from the last part
// of its mask, and the ascending ping of that range up to the first address
// that does not answer.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace pv::wizard {

// One address of the PC as the image control lists it (dotted texts).
struct LocalNetwork {
    std::string address;
    std::string mask;
    std::string gateway;
};

// The first listed address worth sweeping: loopback addresses (every host
// of 127/8 answers), empty or all-zero addresses are passed over.
std::optional<LocalNetwork> ChooseSweepNetwork(const std::vector<LocalNetwork>& adapters);

struct SweepPlan {
    std::string prefix;  // the PC address up to and including its third "."
    int firstHost = 0;
    int lastHost = 0;
};

// The range from the PC address's host part and the mask's last part,
// compared as text: "0" and any text not of 128, 192, 224, 240, 248, 252
// give hosts 1 to 254; those give the PC's block without its network and
// broadcast addresses. Nothing for an address that is not four dotted parts
// with a numeric host part of 0 to 255.
std::optional<SweepPlan> PlanSweep(const std::string& pcAddress, const std::string& pcMask);

enum class SweepEnd { Found, NoneFree, Stopped };

struct SweepResult {
    SweepEnd end = SweepEnd::NoneFree;
    std::string address;  // the free address when Found
};

// Pings prefix + h for h from the first host to the last, in order, and
// stops at the first that does not answer. keepGoing runs before every ping
// (it pumps the window and says whether the operator cancelled or the bound
// passed); false ends the sweep as Stopped.
SweepResult SweepForFreeAddress(const SweepPlan& plan,
                                const std::function<bool(const std::string&)>& answers,
                                const std::function<bool()>& keepGoing);

}  // namespace pv::wizard
