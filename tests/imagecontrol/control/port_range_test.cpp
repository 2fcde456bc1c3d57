// Ports outside 1 to 65535 are refused where they enter, never cut to 16
// bits (which would aim at another port): the socket client's calls, the
// host's puts and CheckIP, a camera's port page and a found record's web
// port. Loopback peers of the test's own show that nothing was aimed at the
// port such a value cuts to.
#include <gtest/gtest.h>

#include <netinet/in.h>

#include "http_server.h"
#include "imagecontrol/control/iimage_members.h"
#include "imagecontrol/control/image_server.h"
#include "imagecontrol/discovery/found_protocol.h"
#include "imagecontrol/discovery/multicast_packets.h"
#include "imagecontrol/net/socket_client.h"
#include "test_support.h"
#include "udp_peer.h"
#include "ulvond_camera.h"

namespace pv::imagecontrol {
namespace {

using namespace std::chrono_literals;
using dispatch::Text;
using dispatch::Variant;
namespace id = dispid;

// Fits in a signed 32-bit integer, so the casts below keep it whole. Its low 16 bits are 65360, a
// valid port, which is why a cut would go unnoticed.
constexpr int64_t kFromADatagram = 2147483472;  // a web port read from a datagram

TEST(PortRange, TheSocketClientRefusesAPortItWouldCut) {
    testkit::HttpServer tcp;
    testkit::UdpPeer udp;
    // The fourth value is the telling one: cut to 16 bits it is exactly the port of the listening
    // peer, so a cut would show up as a connection.
    for (const int64_t port :
         {int64_t{0}, int64_t{-1}, int64_t{65536}, int64_t{tcp.port()} + 65536, kFromADatagram}) {
        SCOPED_TRACE(port);
        net::SocketClient client;
        EXPECT_EQ(client.Connect(static_cast<int>(port), "127.0.0.1", 3), net::kPortOutOfRange);
        // A refused port must leave no socket behind, neither from Connect nor from
        // CreateUDPSocket.
        EXPECT_EQ(client.GetSocketHandle(), net::kInvalidSocket);
        EXPECT_EQ(client.CreateUDPSocket(0, static_cast<int>(port), "127.0.0.1", nullptr),
                  net::kPortOutOfRange);
        EXPECT_EQ(client.GetSocketHandle(), net::kInvalidSocket);
    }
    net::SocketClient client;
    EXPECT_EQ(client.CreateUDPSocket(0, udp.port() + 65536, "127.0.0.1", nullptr),
              net::kPortOutOfRange);
    // Cut to 16 bits, 70000 would become 4464 and Listen could succeed on the wrong port.
    EXPECT_EQ(client.Listen(70000, 1, AF_INET, INADDR_LOOPBACK), net::kPortOutOfRange);
    // Has to be checked before the valid Connect below, which makes a connection of its own.
    EXPECT_EQ(tcp.connectionCount(), 0) << "nothing reached the port the value cuts to";
    EXPECT_FALSE(udp.receive(200ms));
    // The edges are ports.
    EXPECT_EQ(client.Connect(tcp.port(), "127.0.0.1", 3), net::kSocketOk);
}

class PortPutsTest : public foundation_test::MemberCallsTest {
protected:
    // The object that the inherited Put, Get and Call work on.
    dispatch::IDispatch& MemberTarget() override { return *control; }
    std::unique_ptr<ImageServer> control = std::make_unique<ImageServer>(ControlSettings{});
};

TEST_F(PortPutsTest, AHostsPutOutsideTheRangeIsAnErrorAndChangesNothing) {
    for (const dispatch::DispId member : {id::RemotePort, id::ProxyPort, id::RemoteWebPort,
                                          id::UlvondCPort, id::UlvondSPort, id::UlvondIPort}) {
        SCOPED_TRACE(IImageInterface().find(member)->name);
        // A known valid value first, so that a refused put can be shown to have left it alone.
        Put(member, Variant::I4(8080));
        // Several of these would become valid ports if cut: -1 turns into 65535 and 65536 + 80
        // into 80.
        for (const int32_t port :
             {0, -1, 65536, 65536 + 80, static_cast<int32_t>(kFromADatagram)}) {
            EXPECT_EQ(dispatch::PutProperty(*control, member, Variant::I4(port)),
                      dispatch::E_INVALIDARG)
                << port;
            EXPECT_EQ(Get(member).i4(), 8080);
        }
        for (const int32_t port : {1, 65535}) {
            Put(member, Variant::I4(port));
            EXPECT_EQ(Get(member).i4(), port);
        }
    }
}

TEST_F(PortPutsTest, CheckIpRefusesAPortItWouldCut) {
    testkit::HttpServer tcp;
    Variant result;
    // The sum cuts to the port where the peer listens, so a cut would reach it and report success
    // instead of an error.
    EXPECT_EQ(dispatch::InvokeMethod(*control, id::CheckIP,
                                     {Variant::BStr(Text("127.0.0.1")),
                                      Variant::I4(static_cast<int32_t>(tcp.port()) + 65536)},
                                     &result),
              dispatch::E_INVALIDARG);
    EXPECT_EQ(result.i4(), 0);
    EXPECT_EQ(tcp.connectionCount(), 0);
    // The same address with the real port succeeds, which proves that the refusal above came from
    // the range and not from an unreachable peer.
    EXPECT_EQ(Call(id::CheckIP, {Variant::BStr(Text("127.0.0.1")), Variant::I4(tcp.port())}).i4(),
              -1);
}

TEST_F(PortPutsTest, APortPageValueOutsideTheRangeIsNotTaken) {
    testkit::HttpServer web;
    testkit::UlvondCameraConfig config;
    // One value above the range, one below and one inside it. Each is judged on its own, so 6100
    // is taken although the other two are not.
    config.portPage = "MD-CONTROL-PORT=70000@MD-STREAM-PORT=0@PLX-SERVER-PORT=6100@";
    testkit::UlvondCamera camera(web, config);
    Put(id::RemoteHost, Variant::BStr(Text("127.0.0.1")));
    Put(id::RemotePort, Variant::I4(web.port()));
    Put(id::Protocol, Variant::I4(3));
    EXPECT_EQ(Call(id::GetUlvondPort, {}).i4(), -1);
    EXPECT_EQ(Get(id::UlvondCPort).i4(), 5000) << "the default stays";
    EXPECT_EQ(Get(id::UlvondSPort).i4(), 5001) << "the default stays";
    EXPECT_EQ(Get(id::UlvondIPort).i4(), 6100);
}

TEST(PortRange, AFoundRecordsWebPortOutsideTheRangeIsNotStored) {
    // A record of the multicast search keeps its web port in the 32 bits at
    // 18; a datagram can make them any value.
    discovery::MulticastFind find;
    find.mac = {0, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E};
    find.address = {10, 0, 0, 8};
    find.flagByte = 1;
    find.name = "Gate";
    for (const int64_t port : {kFromADatagram, int64_t{65536 + 80}, int64_t{0}, int64_t{8081}}) {
        SCOPED_TRACE(port);
        discovery::DeviceRecord record = discovery::RecordFromMulticastFind(find, 0);
        // Writes the port with its lowest byte first: 8081 is 0x1F91, so byte 18 gets 0x91, byte
        // 19 gets 0x1F and the other two get 0.
        for (int i = 0; i < 4; ++i) {
            record[18 + static_cast<std::size_t>(i)] = static_cast<uint8_t>(port >> (8 * i));
        }
        // A fresh list for each port; the records share one MAC and address, so a shared list
        // could treat the later ones as already listed.
        discovery::DeviceList list;
        list.AppendUnlessListed(record);
        std::vector<int32_t> stored;
        discovery::FamilyQueries queries;
        queries.setRemoteWebPort = [&stored](int32_t p) { stored.push_back(p); };
        // The family is found as 3 whatever the port is; only the storing of the port depends on
        // the range.
        EXPECT_EQ(discovery::FoundProtocolOf(0, list, {}, queries), 3);
        EXPECT_EQ(stored, port == 8081 ? std::vector<int32_t>{8081} : std::vector<int32_t>{});
    }
}

}  // namespace
}  // namespace pv::imagecontrol
