// The local adapters: the routing table's lines, the arrangement of
// addresses, masks, gateways and MACs, the tables' texts, the subnet test,
// and the real list inside a namespace pair (no loopback).
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <sstream>

#include "imagecontrol/discovery/local_adapters.h"
#include "imagecontrol/discovery/reachability.h"
#include "loopback_listener.h"
#include "netns_fixture.h"
#include "unanswering_peer.h"

namespace pv::discovery::test {
namespace {

// Addresses are hexadecimal with the last part first: 0101A8C0 is C0 A8 01 01 read backwards,
// 192.168.1.1. Flag bit 2 marks a route through a gateway, so 0003 has one and 0001 has none. The
// last two lines are malformed on purpose, one lacking its columns and one with letters that are
// not hexadecimal digits.
const char* kRoutes =
    "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n"
    "eth0\t00000000\t0101A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n"
    "eth0\t0000A8C0\t00000000\t0001\t0\t0\t100\t00FFFFFF\t0\t0\t0\n"
    "eth1\t00000000\t01000A0A\t0003\t0\t0\t200\t00000000\t0\t0\t0\n"
    "eth1\t00000000\t02000A0A\t0003\t0\t0\t300\t00000000\t0\t0\t0\n"
    "eth2\t00000000\t00000000\t0001\t0\t0\t0\t00000000\t0\t0\t0\n"
    "broken line\n"
    "eth3\tZZZZZZZZ\t00000000\t0003\t0\t0\t0\t00000000\t0\t0\t0\n";

TEST(RouteTable, LinesBecomeRoutes) {
    const std::vector<RouteEntry> routes = ParseRouteTable(kRoutes);
    // Of the eight lines the heading and the two malformed ones are dropped, and parsing goes on
    // past a bad line instead of giving up.
    ASSERT_EQ(routes.size(), 5u);
    EXPECT_EQ(routes[0].interfaceName, "eth0");
    EXPECT_EQ(routes[0].gateway, (Ipv4{192, 168, 1, 1}));
    EXPECT_EQ(routes[0].flags, 0x0003);
    EXPECT_EQ(routes[1].destination, (Ipv4{192, 168, 0, 0}));
    // The mask has the same byte order as the addresses: 00FFFFFF is 255.255.255.0.
    EXPECT_EQ(routes[1].mask, (Ipv4{255, 255, 255, 0}));
    // Index 3 is eth1's second default route; both are kept, as the arrangement below needs them
    // in order.
    EXPECT_EQ(routes[3].gateway, (Ipv4{10, 10, 0, 2}));
}

const MacAddress kMac0 = {2, 0, 0, 0, 0, 1};
const MacAddress kMac1 = {2, 0, 0, 0, 0, 2};

TEST(LocalAddresses, AnAdapterWithTwoAddressesAndOneGatewayGivesTwoEntries) {
    // The three arguments are the addresses, the MACs by adapter name and the routes; the name is
    // what joins them.
    const std::vector<LocalAddress> locals =
        ArrangeLocalAddresses({{"eth0", {192, 168, 0, 5}, {255, 255, 255, 0}},
                               {"eth0", {192, 168, 7, 5}, {255, 255, 255, 0}}},
                              {{"eth0", kMac0}}, ParseRouteTable(kRoutes));
    ASSERT_EQ(locals.size(), 2u);
    // eth0 has one gateway for two addresses, so the second address repeats it instead of being
    // left without one.
    for (const LocalAddress& l : locals) {
        EXPECT_EQ(l.gateway, (Ipv4{192, 168, 1, 1}));
        EXPECT_EQ(l.mac, kMac0);
    }
    EXPECT_EQ(locals[1].address, (Ipv4{192, 168, 7, 5}));
}

TEST(LocalAddresses, EveryAddressGetsAGatewayOfItsOwnAdapter) {
    // eth1 has two gateways and one address: the second gateway must not
    // slide onto the next adapter's address.
    const std::vector<LocalAddress> locals =
        ArrangeLocalAddresses({{"eth1", {10, 10, 0, 5}, {255, 255, 0, 0}},
                               {"eth2", {172, 16, 0, 5}, {255, 255, 0, 0}},
                               {"eth0", {192, 168, 0, 5}, {255, 255, 255, 0}},
                               {"eth1", {10, 10, 9, 5}, {255, 255, 0, 0}}},
                              {{"eth0", kMac0}, {"eth1", kMac1}}, ParseRouteTable(kRoutes));
    ASSERT_EQ(locals.size(), 4u);
    // Adapters in the order of their first address, addresses in order.
    EXPECT_EQ(locals[0].address, (Ipv4{10, 10, 0, 5}));
    // Within an adapter, the first address gets the first gateway and the second address the
    // second one.
    EXPECT_EQ(locals[0].gateway, (Ipv4{10, 10, 0, 1}));
    // This address came last in the input but moves up, because eth1 was already placed by its
    // first address.
    EXPECT_EQ(locals[1].address, (Ipv4{10, 10, 9, 5}));
    EXPECT_EQ(locals[1].gateway, (Ipv4{10, 10, 0, 2}));
    EXPECT_EQ(locals[2].address, (Ipv4{172, 16, 0, 5}));
    EXPECT_EQ(locals[2].gateway, Ipv4{}) << "a route without gateway flag is no gateway";
    // eth2 is missing from the MAC list; its entry is still made, with an all-zero MAC.
    EXPECT_EQ(locals[2].mac, MacAddress{});
    EXPECT_EQ(locals[3].gateway, (Ipv4{192, 168, 1, 1}));
}

TEST(LocalAddresses, AtMostTenAreKept) {
    std::vector<InterfaceAddress> many;
    for (uint8_t i = 0; i < 14; ++i) {
        // Seven addresses go to each adapter, so the limit of ten falls inside the second one and
        // is seen to count across adapters: seven of eth0, then three of eth1.
        many.push_back({i < 7 ? "eth0" : "eth1", {10, 0, 0, i}, {255, 0, 0, 0}});
    }
    // Without MACs and routes the entries are still produced, since the addresses alone decide how
    // many there are.
    const std::vector<LocalAddress> locals = ArrangeLocalAddresses(many, {}, {});
    ASSERT_EQ(locals.size(), 10u);
    EXPECT_EQ(locals[9].address, (Ipv4{10, 0, 0, 9}));
}

TEST(LocalAdapterTable, IndexesOutsideTheFilledEntriesGiveEmptyTexts) {
    LocalAdapterTable table;
    EXPECT_EQ(table.AddressText(0), "");
    // The reader is passed in, so the table can be filled without real adapters. Its optional
    // result keeps a failed read apart from a successful one that found nothing.
    const LocalAddressReader two = [] {
        return std::optional<std::vector<LocalAddress>>(
            {{"eth0", {192, 168, 0, 5}, {255, 255, 255, 0}, {192, 168, 0, 1}, kMac0},
             {"eth1", {10, 0, 0, 5}, {255, 0, 0, 0}, {}, kMac1}});
    };
    EXPECT_EQ(table.Refresh(two), 2);
    EXPECT_EQ(table.AddressText(0), "192.168.0.5");
    EXPECT_EQ(table.MaskText(0), "255.255.255.0");
    EXPECT_EQ(table.GatewayText(0), "192.168.0.1");
    EXPECT_EQ(table.MacText(1), "2.0.0.0.0.2");
    EXPECT_EQ(table.GatewayText(1), "0.0.0.0");
    // Index 2 is the first one after the two filled entries, so the filled count is the limit and
    // not the ten entries that could be kept.
    for (const int32_t outside : {2, 9, 10, -1, 1 << 30}) {
        EXPECT_EQ(table.AddressText(outside), "") << outside;
        EXPECT_EQ(table.MaskText(outside), "") << outside;
        EXPECT_EQ(table.GatewayText(outside), "") << outside;
        EXPECT_EQ(table.MacText(outside), "") << outside;
    }
    // A failed read keeps what the table held.
    EXPECT_EQ(table.Refresh([] { return std::optional<std::vector<LocalAddress>>(); }), 0);
    // The failed refresh returned 0, yet both entries remain readable, so that 0 does not mean the
    // table is empty.
    EXPECT_EQ(table.AddressText(1), "10.0.0.5");
}

TEST(LocalSubnet, ComparesUnderEachAddressesMask) {
    const std::vector<LocalAddress> locals = {
        {"eth0", {0, 0, 0, 0}, {0, 0, 0, 0}, {}, {}},  // unconfigured: passed over
        {"eth1", {192, 168, 0, 5}, {255, 255, 255, 0}, {}, {}},
        {"eth2", {10, 1, 0, 5}, {255, 255, 0, 0}, {}, {}},
    };
    EXPECT_TRUE(OnLocalSubnet(locals, {192, 168, 0, 200}));
    EXPECT_FALSE(OnLocalSubnet(locals, {192, 168, 1, 200}));
    // eth2's mask leaves two parts to compare, so the 77 in the third part does not matter.
    EXPECT_TRUE(OnLocalSubnet(locals, {10, 1, 77, 1}));
    EXPECT_FALSE(OnLocalSubnet(locals, {8, 8, 8, 8})) << "the 0.0.0.0 entry matches nothing";
}

// The empty subclass gives these tests a suite name of their own; the set-up is that of NetnsTest.
class LocalAdaptersInNamespace : public NetnsTest {};

TEST_F(LocalAdaptersInNamespace, TheNamespacesAdapterWithoutLoopback) {
    const std::optional<std::vector<LocalAddress>> locals = ReadLocalAddresses();
    ASSERT_TRUE(locals);
    ASSERT_EQ(locals->size(), 1u) << "loopback is not listed";
    const LocalAddress& pv0 = locals->front();
    EXPECT_EQ(pv0.interfaceName, pair().interfaceA());
    EXPECT_EQ(pv0.address, addressA());
    EXPECT_EQ(pv0.mask, (Ipv4{255, 255, 255, 0}));
    EXPECT_EQ(pv0.gateway, Ipv4{}) << "the pair's default route has no gateway";
    // The adapter's MAC as ip shows it ("link/ether 12:34:...").
    const std::string shown =
        testkit::RunProgram({"ip", "-n", pair().nameA(), "-o", "link", "show", pair().interfaceA()})
            .output;
    const std::size_t at = shown.find("link/ether ");
    ASSERT_NE(at, std::string::npos) << shown;
    MacAddress expected{};
    // 11 is the length of "link/ether " and 17 that of a MAC written as six pairs with five
    // colons.
    std::istringstream hex(shown.substr(at + 11, 17));
    for (uint8_t& byte : expected) {
        // The number is read into an unsigned, because reading into a uint8_t would take a single
        // character. Reading stops at the colon, which the char then consumes; after the sixth
        // pair there is no colon, but its value has been stored by then.
        unsigned value = 0;
        char colon = 0;
        hex >> std::hex >> value >> colon;
        byte = static_cast<uint8_t>(value);
    }
    EXPECT_EQ(pv0.mac, expected);
    // If the text above could not be parsed, expected would stay zero and could match an unread
    // MAC, so zero is ruled out separately.
    EXPECT_NE(pv0.mac, MacAddress{});
}

TEST_F(LocalAdaptersInNamespace, TwoAddressesShareTheAdaptersGatewayAndMac) {
    Ip(pair().nameA(), {"addr", "add", "10.213.7.1/24", "dev", pair().interfaceA()});
    // The default route is replaced because the pair already has one, without a gateway. "onlink"
    // makes the kernel accept the gateway as directly reachable on this adapter.
    Ip(pair().nameA(), {"route", "replace", "default", "via", "10.213.1.254", "dev",
                        pair().interfaceA(), "onlink"});
    const std::optional<std::vector<LocalAddress>> locals = ReadLocalAddresses();
    ASSERT_TRUE(locals);
    ASSERT_EQ(locals->size(), 2u);
    EXPECT_EQ((*locals)[1].address, (Ipv4{10, 213, 7, 1}));
    for (const LocalAddress& l : *locals) {
        EXPECT_EQ(l.gateway, (Ipv4{10, 213, 1, 254}));
        EXPECT_EQ(l.mac, (*locals)[0].mac);
    }
}

TEST_F(LocalAdaptersInNamespace, AnAdapterThatIsDownIsNotListed) {
    Ip(pair().nameA(), {"link", "set", pair().interfaceA(), "down"});
    const std::optional<std::vector<LocalAddress>> locals = ReadLocalAddresses();
    // A lone adapter that is down gives an empty list, not a failed read.
    ASSERT_TRUE(locals);
    EXPECT_TRUE(locals->empty());
}

TEST_F(LocalAdaptersInNamespace, IsLocalAddress) {
    struct Case {
        const char* text;
        LocalCheck expected;
    };
    const Case cases[] = {
        {"10.213.1.77", LocalCheck::Local},
        {"10.213.2.77", LocalCheck::NotLocal},
        {"admin@10.213.1.9", LocalCheck::Local},
        {"a@b@10.213.1.9", LocalCheck::Local},
        {"10.213.1.300", LocalCheck::BadAddress},
        {"camera.invalid", LocalCheck::NotLocal},
        {"localhost", LocalCheck::NotLocal},  // loopback is no local subnet here
        {"", LocalCheck::NotLocal},
    };
    LocalAdapterTable table;
    for (const Case& c : cases) {
        EXPECT_EQ(CheckLocalAddress(c.text, table, [] { return ReadLocalAddresses(); }), c.expected)
            << c.text;
    }
    EXPECT_EQ(table.AddressText(0), pair().addressA()) << "the check refreshed the tables";
}

TEST(Reachability, AListeningPortAnswersAndIsLeftClosed) {
    // The count is compared at the end, so the successful probe and the failing ones must all have
    // closed their sockets.
    const size_t before = testkit::OpenDescriptorCount();
    uint16_t port = 0;
    const int listener = testkit::OpenLoopbackSocket(SOCK_STREAM, 0, 4, port);
    ASSERT_GE(listener, 0);
    // No accept is needed: the kernel completes the connection for a listening socket, and that
    // alone counts as an answer.
    EXPECT_TRUE(TcpPortAnswers("127.0.0.1", port));
    ::close(listener);
    EXPECT_FALSE(TcpPortAnswers("127.0.0.1", port)) << "nobody listens any more";
    EXPECT_FALSE(TcpPortAnswers("127.0.0.1", 0));
    // 70000 exceeds the largest port, 65535. Cut to 16 bits it would turn into 4464 and a
    // different port would be probed.
    EXPECT_FALSE(TcpPortAnswers("127.0.0.1", 70000));
    EXPECT_FALSE(TcpPortAnswers("camera.invalid", 80));
    EXPECT_EQ(testkit::OpenDescriptorCount(), before);
}

TEST(Reachability, AHostThatNeverAnswersCostsAtMostTheTimeOut) {
    testkit::UnansweringPeer silent;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(TcpPortAnswers("127.0.0.1", silent.port(), 1));
    // The bound is deliberately far above the time-out of 1 passed in, so a slow machine does not
    // fail the test, but a connect left to the system's own much longer limit would.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
}

}  // namespace
}  // namespace pv::discovery::test
