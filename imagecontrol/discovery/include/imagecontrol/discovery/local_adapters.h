// The computer's own IPv4 addresses: each with its subnet mask, a gateway
// of its adapter and the adapter's MAC address, read from the system
// (getifaddrs for addresses, masks and MACs; the routing table of the calling
// thread's network namespace for the gateways). The loopback adapter and
// adapters that are down are not listed: every address of loopback would
// answer, and nothing goes out of an adapter that is down.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "imagecontrol/discovery/address_text.h"

namespace pv::discovery {

inline constexpr std::size_t kLocalAddressLimit = 10;

struct LocalAddress {
    std::string interfaceName;
    Ipv4 address{};
    Ipv4 mask{};
    Ipv4 gateway{};  // 0.0.0.0 when the adapter has none
    MacAddress mac{};
};

// One IPv4 address of an interface as the system lists it.
struct InterfaceAddress {
    std::string interfaceName;
    Ipv4 address{};
    Ipv4 mask{};
};

// One line of the kernel's routing table (/proc/net/route).
struct RouteEntry {
    std::string interfaceName;
    Ipv4 destination{};
    Ipv4 gateway{};
    Ipv4 mask{};
    uint16_t flags = 0;
};

// The lines of /proc/net/route; lines that do not parse are left out.
std::vector<RouteEntry> ParseRouteTable(std::string_view text);

// The local addresses, at most `limit`: adapters in the order of their first
// address, each adapter's addresses in order. The k-th address of an
// adapter gets the adapter's k-th default gateway, or its last one when it
// has fewer, so every address has a gateway of its own adapter.
std::vector<LocalAddress> ArrangeLocalAddresses(const std::vector<InterfaceAddress>& addresses,
                                                const std::map<std::string, MacAddress>& macs,
                                                const std::vector<RouteEntry>& routes,
                                                std::size_t limit = kLocalAddressLimit);

// The local addresses of the calling thread's network namespace; nullopt
// when the system's list cannot be read.
std::optional<std::vector<LocalAddress>> ReadLocalAddresses(std::size_t limit = kLocalAddressLimit);

using LocalAddressReader = std::function<std::optional<std::vector<LocalAddress>>()>;

// True when `address` lies on the subnet of one of the addresses (0.0.0.0
// entries are passed over).
bool OnLocalSubnet(const std::vector<LocalAddress>& locals, const Ipv4& address);

// The four tables of local addresses, masks, gateways and MACs that the
// control keeps, filled together. Safe from any thread.
class LocalAdapterTable {
public:
    // Reads the adapters again: the number of addresses stored, or 0 (and
    // the old contents kept) when they cannot be read.
    int32_t Refresh(const LocalAddressReader& reader);

    // Entry `index` of a table as text; the empty text for an index outside
    // the entries the last successful refresh filled.
    std::string AddressText(int32_t index) const;
    std::string MaskText(int32_t index) const;
    std::string GatewayText(int32_t index) const;
    std::string MacText(int32_t index) const;

    std::vector<LocalAddress> Entries() const;

private:
    // Entry `index` formatted, or the empty text outside the entries.
    std::string Text(int32_t index, std::string (*format)(const LocalAddress&)) const;

    mutable std::mutex mutex_;
    std::vector<LocalAddress> entries_;
};

}  // namespace pv::discovery
