// The LAN search as a host meets it: ImageServer created by ProgID through
// the class registry (the library is loaded, never linked), inside a
// namespace pair of the test's own. A threaded SearchDevice finds a kit
// camera of each protocol, reports each find and one end, and the host reads
// the records back through the Found getters; SetIPAddress and
// SetIPAddressMulticast then move the cameras, as a second search shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <string>

#include "app_environment.h"
#include "discovery_camera.h"
#include "imagecontrol/discovery/local_adapters.h"
#include "multicast_camera.h"
#include "netns_pair.h"
#include "platform/dispatch/registry.h"
#include "platform/window/window.h"

namespace pv::live_test {
namespace {

using dispatch::S_OK;
using dispatch::Text;
using dispatch::Variant;
using namespace std::chrono_literals;

[[maybe_unused]] ::testing::Environment* const kQtEnvironment =
    ::testing::AddGlobalTestEnvironment(new pv::testing::AppEnvironment);

// GetImageEvent is event 2 of _IImageEvents, EndSearchDevice event 3.
class Events : public dispatch::IEventSink {
public:
    dispatch::HRESULT OnEvent(dispatch::DispId id, std::span<const Variant> args) override {
        if (id == 2 && !args.empty()) {
            imageEvents.push_back(args[0].i4());
        } else if (id == 3 && !args.empty()) {
            searchEnds.push_back(args[0].i4());
        }
        return S_OK;
    }
    std::vector<int32_t> imageEvents;
    std::vector<int32_t> searchEnds;
};

// Calls members by name, as a late-binding host does.
class Host {
public:
    explicit Host(dispatch::Control& control) : control_(control) {}
    dispatch::DispId Id(const char* name) {
        dispatch::DispId id = 0;
        EXPECT_EQ(control_.GetIDsOfNames(name, id), S_OK) << name;
        return id;
    }
    void Put(const char* name, Variant value) {
        EXPECT_EQ(dispatch::PutProperty(control_, Id(name), std::move(value)), S_OK) << name;
    }
    Variant Get(const char* name) {
        Variant value;
        EXPECT_EQ(dispatch::GetProperty(control_, Id(name), value), S_OK) << name;
        return value;
    }
    std::string Text(const char* name) { return Get(name).text().str(); }
    Variant Call(const char* name, std::initializer_list<Variant> args) {
        Variant result;
        EXPECT_EQ(dispatch::InvokeMethod(control_, Id(name), args, &result), S_OK) << name;
        return result;
    }

private:
    dispatch::Control& control_;
};

Variant Str(const std::string& text) {
    return Variant::BStr(dispatch::Text(text));
}

struct Found {
    std::string ip, mask, gateway, name, model, location, firmware;
    int32_t webPort = 0, protocol = -1, prop = 0;
};

// Every record of the list by MAC address, read through the Found getters.
std::map<std::string, Found> ReadList(Host& host) {
    std::map<std::string, Found> found;
    const int32_t count = host.Get("SearchCount").i4();
    for (int32_t i = 0; i < count; ++i) {
        host.Put("FoundIndex", Variant::I4(i));
        Found f;
        f.ip = host.Text("FoundIPAddress");
        f.mask = host.Text("FoundSubMask");
        f.gateway = host.Text("FoundDefGateway");
        f.name = host.Text("FoundDeviceName");
        f.model = host.Text("FoundServerModel");
        f.location = host.Text("FoundLocation");
        f.firmware = host.Text("FoundFWVersion");
        f.webPort = host.Get("FoundWebPort").i4();
        f.prop = host.Get("FoundProp").i4();
        f.protocol = host.Get("FoundProtocol").i4();
        found[host.Text("FoundMACAddress")] = f;
    }
    return found;
}

// A threaded search, waited for by its one end event.
void SearchAndWait(Host& host, const Events& events) {
    const std::size_t endsBefore = events.searchEnds.size();
    EXPECT_EQ(host.Call("SearchDevice", {Variant::I4(1), Str("")}).i4(), -1);
    ASSERT_TRUE(window::PumpUntil([&] { return events.searchEnds.size() > endsBefore; }, 60s))
        << "EndSearchDevice did not come";
    // No second end follows.
    window::PumpUntil([] { return false; }, 300ms);
    EXPECT_EQ(events.searchEnds.size(), endsBefore + 1);
}

TEST(LanSearchLive, FindsACameraOfEachProtocolAndMovesThem) {
    testkit::NetnsPair pair;
    testkit::ScopedNetns inA(pair.nameA());

    testkit::DiscoveryCameraConfig udpConfig;
    udpConfig.netns = pair.nameB();
    udpConfig.address = discovery::ParseIPv4(pair.addressB()).address;
    udpConfig.name = "Door";
    testkit::DiscoveryCamera udp(udpConfig);
    testkit::MulticastCameraConfig mcConfig;
    mcConfig.netns = pair.nameB();
    mcConfig.localAddress = pair.addressB();
    mcConfig.address = {10, 213, 1, 3};
    mcConfig.name = "Gate";
    testkit::MulticastCamera multicast(mcConfig);
    const std::string udpMac = discovery::FormatMac(udpConfig.mac);
    const std::string mcMac = discovery::FormatMac(mcConfig.mac);

    const dispatch::Registry registry(dispatch::DefaultRegistryPath().path);
    std::shared_ptr<dispatch::Control> control;
    ASSERT_EQ(dispatch::CreateObject(registry, "Pictavox.Image", control), S_OK);
    auto events = std::make_shared<Events>();
    const uint32_t cookie = control->events().Advise(events);
    ASSERT_NE(cookie, 0u);
    Host host(*control);

    SearchAndWait(host, *events);
    const int32_t status = events->searchEnds.back();
    EXPECT_TRUE(status == -1 || status == 0) << "the result of the search that ended last";
    EXPECT_EQ(std::count(events->imageEvents.begin(), events->imageEvents.end(), 27), 2)
        << "one device-found event per camera";

    std::map<std::string, Found> found = ReadList(host);
    ASSERT_EQ(found.size(), 2u);
    ASSERT_TRUE(found.count(udpMac));
    ASSERT_TRUE(found.count(mcMac));
    const Found& door = found[udpMac];
    EXPECT_EQ(door.ip, pair.addressB());
    EXPECT_EQ(door.mask, "255.255.255.0");
    EXPECT_EQ(door.gateway, "10.213.1.254");
    EXPECT_EQ(door.name, "Door");
    EXPECT_EQ(door.model, "KIT-62976");
    EXPECT_EQ(door.location, "Test bench");
    EXPECT_EQ(door.firmware, "1.19 ");
    EXPECT_EQ(door.webPort, 80);
    EXPECT_EQ(door.protocol, 0);
    const Found& gate = found[mcMac];
    EXPECT_EQ(gate.ip, "10.213.1.3");
    EXPECT_EQ(gate.name, "Gate");
    EXPECT_EQ(gate.model, "N/A");
    EXPECT_EQ(gate.webPort, 8081);
    EXPECT_EQ(gate.prop, 0xC7C8);
    EXPECT_EQ(gate.protocol, 3);
    // The multicast search went out for the pair's adapter: its tag is entry 0.
    const discovery::MacAddress adapterMac = discovery::ReadLocalAddresses()->front().mac;
    EXPECT_EQ(host.Call("GetLocalUUID", {Variant::I4(0)}).text().str(),
              discovery::FormatMac(adapterMac) + "." + pair.addressA());
    EXPECT_EQ(host.Get("LUUIDNum").i4(), 0);

    // The UDP camera by broadcast, as a host does: its MAC as the target.
    host.Put("MACAddress", Str(udpMac));
    EXPECT_EQ(
        host.Call("SetIPAddress", {Str("10.213.1.77"), Str("255.255.0.0"), Str("10.213.1.1")}).i4(),
        -1);
    EXPECT_EQ(discovery::FormatIPv4(udp.address()), "10.213.1.77");
    EXPECT_EQ(discovery::FormatIPv4(udp.mask()), "255.255.0.0");

    // The multicast camera through the adapter its search went out on.
    host.Put("MACAddress", Str(mcMac));
    host.Put("RemoteHost", Str("10.213.1.3"));
    EXPECT_EQ(host.Call("SetIPAddressMulticast",
                        {Str("10.213.1.88"), Str("255.255.255.0"), Str(""), Variant::I4(0)})
                  .i4(),
              -1);
    EXPECT_EQ(discovery::FormatIPv4(multicast.address()), "10.213.1.88");
    EXPECT_EQ(multicast.gatewayText(), "0.0.0.0");

    SearchAndWait(host, *events);
    found = ReadList(host);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[udpMac].ip, "10.213.1.77");
    EXPECT_EQ(found[udpMac].mask, "255.255.0.0");
    EXPECT_EQ(found[mcMac].ip, "10.213.1.88");

    control->events().Unadvise(cookie);
    control.reset();
}

}  // namespace
}  // namespace pv::live_test
