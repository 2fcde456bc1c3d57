// The free-address sweep's arithmetic and loop: the host range from the PC's
// host part and the last part of its mask, the adapter it sweeps, and the
// ascending ping up to the first silent address.
#include <gtest/gtest.h>

#include <set>

#include "wizard/access/free_address.h"

namespace pv::wizard {
namespace {

// The prefix keeps its trailing dot, so a host number can be appended directly. Both first and
// last belong to the range.
struct RangeCase {
    const char* address;
    const char* mask;
    const char* prefix;
    int first;
    int last;
};

// The mask's last part sets the block size, 256 minus that part, and the first and last address of
// the block are left out. For host 70 and mask part 192 the blocks are 64 long, so 70 lies in 64
// to 127 and the sweep runs from 65 to 126.
TEST(FreeAddressPlan, RangeFollowsTheMasksLastPartAndTheHostsBlock) {
    const RangeCase cases[] = {
        {"192.168.1.10", "255.255.255.0", "192.168.1.", 1, 254},
        {"192.168.1.70", "255.255.255.192", "192.168.1.", 65, 126},
        {"192.168.1.6", "255.255.255.252", "192.168.1.", 5, 6},
        {"192.168.1.200", "255.255.255.128", "192.168.1.", 129, 254},
        {"10.0.0.33", "255.255.255.224", "10.0.0.", 33, 62},
        {"10.0.0.47", "255.255.255.240", "10.0.0.", 33, 46},
        {"10.0.0.9", "255.255.255.248", "10.0.0.", 9, 14},
        // Texts not in the table sweep the whole last part.
        {"10.0.0.9", "255.255.255.255", "10.0.0.", 1, 254},
        {"10.0.0.9", "255.255.0.0", "10.0.0.", 1, 254},
        {"10.0.0.9", "", "10.0.0.", 1, 254},
        // Only the last part of the mask counts.
        {"172.16.5.130", "255.255.0.128", "172.16.5.", 129, 254},
    };
    for (const RangeCase& c : cases) {
        const std::optional<SweepPlan> plan = PlanSweep(c.address, c.mask);
        // The plan is dereferenced below, so a missing one has to end the test here.
        ASSERT_TRUE(plan) << c.address << " " << c.mask;
        EXPECT_EQ(plan->prefix, c.prefix) << c.address << " " << c.mask;
        EXPECT_EQ(plan->firstHost, c.first) << c.address << " " << c.mask;
        EXPECT_EQ(plan->lastHost, c.last) << c.address << " " << c.mask;
    }
}

// The mask is good in each case, so the address alone causes the refusal. "10.0.0." has an empty
// fourth part, and 300 is above 255.
TEST(FreeAddressPlan, AddressesThatAreNotFourPartsGiveNoPlan) {
    for (const char* address : {"", "10.0.0", "10.0.0.1.5", "10.0.0.x", "10.0.0.", "10.0.0.300"}) {
        EXPECT_FALSE(PlanSweep(address, "255.255.255.0")) << address;
    }
}

// Among usable adapters the order of the list decides: with second before lan, second is taken.
// Address and gateway come from the same adapter.
TEST(FreeAddressPlan, SweepsTheFirstAdapterThatIsNotLoopbackOrEmpty) {
    const LocalNetwork loopback{"127.0.0.1", "255.0.0.0", ""};
    const LocalNetwork unset{"0.0.0.0", "0.0.0.0", ""};
    const LocalNetwork empty{"", "", ""};
    const LocalNetwork lan{"192.168.3.4", "255.255.255.0", "192.168.3.1"};
    const LocalNetwork second{"10.1.1.4", "255.255.255.0", "10.1.1.1"};
    EXPECT_EQ(ChooseSweepNetwork({loopback, unset, empty, lan, second})->address, "192.168.3.4");
    EXPECT_EQ(ChooseSweepNetwork({second, lan})->gateway, "10.1.1.1");
    EXPECT_FALSE(ChooseSweepNetwork({loopback, empty}));
    EXPECT_FALSE(ChooseSweepNetwork({}));
}

class SweepLoop : public ::testing::Test {
protected:
    // The last lambda is the question whether to go on. It says no once stopBeforePing addresses
    // have been pinged; the default -1 never equals a size, so such a sweep runs to its own end.
    SweepResult Run(const SweepPlan& plan, int stopBeforePing = -1) {
        return SweepForFreeAddress(
            plan,
            [this](const std::string& candidate) {
                pinged.push_back(candidate);
                // A host answers only if the test put it into answering; any other is silent and
                // thus counts as free.
                return answering.count(candidate) > 0;
            },
            [this, stopBeforePing] { return static_cast<int>(pinged.size()) != stopBeforePing; });
    }
    std::set<std::string> answering;
    std::vector<std::string> pinged;
};

TEST_F(SweepLoop, ProposesTheFirstSilentHostInAscendingOrder) {
    for (int host = 1; host <= 10; ++host) {
        answering.insert("192.168.1." + std::to_string(host));
    }
    const SweepResult result = Run(*PlanSweep("192.168.1.10", "255.255.255.0"));
    EXPECT_EQ(result.end, SweepEnd::Found);
    EXPECT_EQ(result.address, "192.168.1.11");
    ASSERT_EQ(pinged.size(), 11u);
    EXPECT_EQ(pinged.front(), "192.168.1.1");
}

// Mask part 252 puts host 6 into the block 4 to 7, which leaves just 5 and 6 to ping. When both
// answer, the sweep must not go on past the range.
TEST_F(SweepLoop, ARangeWhoseEveryHostAnswersFindsNothing) {
    answering = {"192.168.1.5", "192.168.1.6"};
    const SweepResult result = Run(*PlanSweep("192.168.1.6", "255.255.255.252"));
    EXPECT_EQ(result.end, SweepEnd::NoneFree);
    EXPECT_EQ(pinged, (std::vector<std::string>{"192.168.1.5", "192.168.1.6"}));
}

TEST_F(SweepLoop, StopsBeforeTheNextPingWhenTold) {
    answering = {"10.0.0.1", "10.0.0.2", "10.0.0.3"};
    const SweepResult result = Run(*PlanSweep("10.0.0.3", "255.255.255.0"), 2);
    EXPECT_EQ(result.end, SweepEnd::Stopped);
    EXPECT_EQ(pinged.size(), 2u);
}

}  // namespace
}  // namespace pv::wizard
