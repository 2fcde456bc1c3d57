// The namespace pair of scripts/netns-pair.sh: made, reachable across the
// veth pair (ping inside the namespaces, a datagram from a thread inside
// one), and gone again afterwards.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "netns_pair.h"

namespace pv::testkit {
namespace {

// Builds a pair of network namespaces with a NetnsPair object, checks that one end can reach the
// other, then checks that leaving the object's scope removed both. A namespace counts as present
// when it has an entry under /run/netns, where ip netns keeps its names. The remaining tests run
// the script directly for its exit codes and try one of the pair's addresses from outside.
bool NamespaceExists(const std::string& name) {
    return ::access(("/run/netns/" + name).c_str(), F_OK) == 0;
}

TEST(NetnsPair, UpPingDown) {
    // Declared outside the inner block because both names are still needed after the pair's
    // destructor has run.
    std::string a, b;
    {
        NetnsPair pair;
        a = pair.nameA();
        b = pair.nameB();
        ASSERT_TRUE(NamespaceExists(a));
        ASSERT_TRUE(NamespaceExists(b));
        EXPECT_EQ(a.rfind("pvt-", 0), 0u);

        const ProgramResult ping =
            RunProgram({"ip", "netns", "exec", a, "ping", "-c", "1", "-W", "3", pair.addressB()});
        EXPECT_EQ(ping.exitCode, 0) << ping.output;

        // A datagram from a thread inside A to a socket inside B; the guard
        // lets it through because both ends are in the pair.
        int receiver = -1;
        uint16_t port = 0;
        {
            ScopedNetns inB(b);
            // A socket stays in the namespace it was created in, so the receiver can still be
            // polled after inB has ended.
            receiver = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
            sockaddr_in any{};
            any.sin_family = AF_INET;
            socklen_t anyLen = sizeof any;
            // Port 0 lets the kernel choose a free port, which getsockname then reports in network
            // byte order.
            ASSERT_EQ(::bind(receiver, reinterpret_cast<sockaddr*>(&any), sizeof any), 0);
            ASSERT_EQ(::getsockname(receiver, reinterpret_cast<sockaddr*>(&any), &anyLen), 0);
            port = ntohs(any.sin_port);
        }
        {
            ScopedNetns inA(a);
            const int sender = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
            sockaddr_in to{};
            to.sin_family = AF_INET;
            to.sin_port = htons(port);
            ::inet_pton(AF_INET, pair.addressB().c_str(), &to.sin_addr);
            EXPECT_EQ(::sendto(sender, "hi", 2, 0, reinterpret_cast<sockaddr*>(&to), sizeof to), 2);
            ::close(sender);
        }
        pollfd p{receiver, POLLIN, 0};
        ASSERT_EQ(::poll(&p, 1, 3000), 1);
        // The two bytes arrive without a terminator; the zeros left in the buffer end the string
        // for the comparison.
        char got[8] = {};
        EXPECT_EQ(::recv(receiver, got, sizeof got, 0), 2);
        EXPECT_STREQ(got, "hi");
        ::close(receiver);
    }
    EXPECT_FALSE(NamespaceExists(a));
    EXPECT_FALSE(NamespaceExists(b));
}

TEST(NetnsPair, DownOfAMissingPairSucceedsAndBadIdsAreRefused) {
    EXPECT_EQ(RunProgram({NetnsScript(), "down", "never-made-0"}).exitCode, 0);
    EXPECT_EQ(RunProgram({NetnsScript(), "up", "bad/id"}).exitCode, 2);
    EXPECT_EQ(RunProgram({NetnsScript(), "sideways"}).exitCode, 2);
}

TEST(NetnsPairDeathTest, ThePairsAddressesAreRefusedOutsideIt) {
    // The threadsafe style runs the test binary anew for the child instead of only forking, which
    // matters once threads exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
            sockaddr_in to{};
            to.sin_family = AF_INET;
            to.sin_port = htons(40123);
            ::inet_pton(AF_INET, "10.213.1.2", &to.sin_addr);
            ::sendto(fd, "x", 1, 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
        },
        "pv_net_guard: sendto to IPv4 10.213.1.2:40123 refused");
}

}  // namespace
}  // namespace pv::testkit
