// A datagram socket for the limited broadcast address, inside a namespace
// pair of the test's own: opened without a lookup, refused by the system
// until SO_BROADCAST is set, and then heard in the other namespace.
#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "netns_pair.h"
#include "pv/net/socket_client.h"
#include "socket_fixture.h"

namespace pv::net::test {
namespace {

TEST_F(SocketTest, BroadcastNeedsSoBroadcast) {
    testkit::NetnsPair pair;
    uint16_t port = 0;
    const int receiver = testkit::OpenUdpReceiverIn(pair.nameB(), port);
    ASSERT_GE(receiver, 0);
    {
        testkit::ScopedNetns inA(pair.nameA());
        SocketClient c;
        ASSERT_EQ(c.CreateUDPSocket(0, port, "255.255.255.255", ""), kSocketOk);
        int length = 5;
        EXPECT_EQ(c.SendTo("hello", length), kSendFailed) << "broadcast is not switched on";
        const int on = 1;
        ASSERT_EQ(c.SetSocketOption(SO_BROADCAST, &on), 0);
        length = 5;
        EXPECT_EQ(c.SendTo("hello", length), kSocketOk);
        EXPECT_EQ(length, 5);
    }
    pollfd p{receiver, POLLIN, 0};
    ASSERT_EQ(::poll(&p, 1, static_cast<int>(MillisecondsIn(testkit::kPatience))), 1);
    char got[16] = {};
    sockaddr_in from{};
    socklen_t len = sizeof from;
    EXPECT_EQ(::recvfrom(receiver, got, sizeof got, 0, reinterpret_cast<sockaddr*>(&from), &len),
              5);
    EXPECT_STREQ(got, "hello");
    char sender[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &from.sin_addr, sender, sizeof sender);
    EXPECT_EQ(pair.addressA(), sender);
    ::close(receiver);
}

}  // namespace
}  // namespace pv::net::test
