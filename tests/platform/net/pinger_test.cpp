// The bounded ping: loopback answers; inside a namespace pair of the test's
// own the peer answers and an unused address does not, by the ICMP datagram
// socket where the namespace lets this group use one and by the ping program
// where it does not; a text that is no address is never pinged.
#include <gtest/gtest.h>

#include "child_process.h"
#include "netns_pair.h"
#include "pv/net/pinger.h"

namespace pv::net {
namespace {

using Way = SystemPinger::Way;

TEST(SystemPinger, LoopbackAnswersAndTextsThatAreNoAddressAreNotPinged) {
    SystemPinger pinger;
    EXPECT_TRUE(pinger.Ping("127.0.0.1"));
    EXPECT_NE(pinger.LastWay(), Way::None);
    for (const char* text : {"", "localhost", "127.0.0", "-c5", "127.0.0.1 ", "1.2.3.4; id"}) {
        EXPECT_FALSE(pinger.Ping(text)) << text;
        EXPECT_EQ(pinger.LastWay(), Way::None) << text;
    }
}

class PingerNetns : public ::testing::Test {
protected:
    void AllowDatagramPing() {
        ASSERT_EQ(testkit::Run({"ip", "netns", "exec", pair.nameA(), "sysctl", "-q", "-w",
                                "net.ipv4.ping_group_range=0 2147483647"}),
                  0);
    }
    testkit::NetnsPair pair;
};

TEST_F(PingerNetns, PeerAnswersAndAnUnusedAddressDoesNotByEitherWay) {
    testkit::ScopedNetns inA(pair.nameA());
    SystemPinger pinger;
    // A new namespace lets no group use ICMP datagram sockets.
    EXPECT_TRUE(pinger.Ping(pair.addressB()));
    EXPECT_EQ(pinger.LastWay(), Way::Program);
    EXPECT_FALSE(pinger.Ping("10.213.1.99"));

    AllowDatagramPing();
    EXPECT_TRUE(pinger.Ping(pair.addressB()));
    EXPECT_EQ(pinger.LastWay(), Way::DatagramSocket);
    EXPECT_TRUE(pinger.Ping(pair.addressA()));
    EXPECT_FALSE(pinger.Ping("10.213.1.99"));
    EXPECT_EQ(pinger.LastWay(), Way::DatagramSocket);
}

TEST_F(PingerNetns, NoSocketAndNoProgramIsAnError) {
    testkit::ScopedNetns inA(pair.nameA());
    SystemPinger pinger(std::chrono::seconds(1), "/nonexistent/ping");
    try {
        pinger.Ping(pair.addressB());
        ADD_FAILURE() << "no error";
    } catch (const PingError& error) {
        EXPECT_EQ(error.number(), ENOENT);
    }
}

}  // namespace
}  // namespace pv::net
