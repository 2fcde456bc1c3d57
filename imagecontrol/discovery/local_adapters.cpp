/*
 * Builds a list of this machine's IPv4 addresses with mask, gateway and adapter MAC, and keeps it
 * in a table that is read by index. ReadLocalAddresses takes addresses and MACs from getifaddrs
 * and routes from the kernel's text table, and ArrangeLocalAddresses joins the three by interface
 * name. LocalAdapterTable::Refresh runs a reader supplied by the caller and stores its result, and
 * the text getters then format single fields of one entry. The stored list is guarded by the
 * table's mutex, while OnLocalSubnet works on whatever list it is handed.
 */
#include "imagecontrol/discovery/local_adapters.h"

#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <net/route.h>
#include <netinet/in.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>

#include "pv/base/hex.h"

namespace pv::discovery {

namespace {

Ipv4 FromInAddr(const in_addr& a) {
    Ipv4 out{};
    std::memcpy(out.data(), &a, out.size());
    return out;
}

// The routing table prints each address as the hexadecimal value of the
// 32-bit word in memory order, so copying the parsed word back gives the
// address bytes on any machine.
std::optional<Ipv4> RouteAddress(const std::string& hex) {
    // A field that is not exactly eight digits is refused before parsing, since a shorter one
    // would give a word whose bytes sit in the wrong places. On a little-endian machine "0101A8C0"
    // is the word 0x0101A8C0, stored as C0 A8 01 01, which is 192.168.1.1.
    const std::optional<uint32_t> word = hex.size() == 8 ? base::ParseHexWord(hex) : std::nullopt;
    if (!word) {
        return std::nullopt;
    }
    Ipv4 out{};
    std::memcpy(out.data(), &*word, out.size());
    return out;
}

std::vector<Ipv4> DefaultGateways(const std::vector<RouteEntry>& routes,
                                  const std::string& interfaceName) {
    std::vector<Ipv4> gateways;
    for (const RouteEntry& route : routes) {
        if (route.interfaceName == interfaceName && (route.flags & RTF_GATEWAY) != 0 &&
            route.destination == Ipv4{} && route.mask == Ipv4{}) {
            gateways.push_back(route.gateway);
        }
    }
    return gateways;
}

std::string ThreadRouteTable() {
    // The calling thread's namespace: /proc/net follows the process's first
    // thread, which need not be in the same network namespace.
    for (const char* path : {"/proc/thread-self/net/route", "/proc/net/route"}) {
        std::ifstream in(path);
        if (in) {
            // Files under /proc do not report a useful size, so the text is streamed until its
            // end.
            std::ostringstream text;
            text << in.rdbuf();
            return text.str();
        }
    }
    // An empty text parses to no routes, so the addresses are still listed, with gateway 0.0.0.0.
    return {};
}

}  // namespace

// A row that is short or has an unreadable field is skipped on its own and the rows after it are
// still read.
std::vector<RouteEntry> ParseRouteTable(std::string_view text) {
    std::vector<RouteEntry> routes;
    std::istringstream lines{std::string(text)};
    std::string line;
    std::getline(lines, line);  // the column names
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string name, destination, gateway, flags, refCount, use, metric, mask;
        // The fields are read by position. The three between flags and mask are taken just to
        // reach the mask, and columns after it are ignored.
        if (!(fields >> name >> destination >> gateway >> flags >> refCount >> use >> metric >>
              mask)) {
            continue;
        }
        const std::optional<Ipv4> d = RouteAddress(destination);
        const std::optional<Ipv4> g = RouteAddress(gateway);
        const std::optional<Ipv4> m = RouteAddress(mask);
        // Four hex digits at most keep the value within the uint16_t it is cast to below. "0003"
        // gives 3, which is RTF_UP and RTF_GATEWAY together.
        const std::optional<uint32_t> flagBits =
            flags.size() <= 4 ? base::ParseHexWord(flags) : std::nullopt;
        if (!d || !g || !m || !flagBits) {
            continue;
        }
        routes.push_back({name, *d, *g, *m, static_cast<uint16_t>(*flagBits)});
    }
    return routes;
}

// Groups the addresses by adapter, adapters in the order they first appear. Input eth0:A, eth1:B,
// eth0:C comes out as A, C, B, and with a limit of 2 as A, C.
std::vector<LocalAddress> ArrangeLocalAddresses(const std::vector<InterfaceAddress>& addresses,
                                                const std::map<std::string, MacAddress>& macs,
                                                const std::vector<RouteEntry>& routes,
                                                std::size_t limit) {
    // A vector searched in line keeps first-seen order, which a sorted set of names would lose.
    std::vector<std::string> adapters;
    for (const InterfaceAddress& a : addresses) {
        if (std::find(adapters.begin(), adapters.end(), a.interfaceName) == adapters.end()) {
            adapters.push_back(a.interfaceName);
        }
    }
    std::vector<LocalAddress> out;
    for (const std::string& adapter : adapters) {
        std::vector<Ipv4> gateways = DefaultGateways(routes, adapter);
        if (gateways.empty()) {
            gateways.push_back(Ipv4{});
        }
        const auto mac = macs.find(adapter);
        std::size_t k = 0;
        for (const InterfaceAddress& a : addresses) {
            if (a.interfaceName != adapter || out.size() >= limit) {
                continue;
            }
            LocalAddress local;
            local.interfaceName = adapter;
            local.address = a.address;
            local.mask = a.mask;
            // The adapter's addresses take its gateways in turn and the last gateway repeats: with
            // two gateways, three addresses get the first, the second and the second again.
            local.gateway = gateways[std::min(k++, gateways.size() - 1)];
            local.mac = mac != macs.end() ? mac->second : MacAddress{};
            out.push_back(local);
        }
    }
    return out;
}

// Gives nullopt when the interface list cannot be read. A machine with no usable address gives an
// empty list instead, and LocalAdapterTable::Refresh treats the two differently.
std::optional<std::vector<LocalAddress>> ReadLocalAddresses(std::size_t limit) {
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) {
        return std::nullopt;
    }
    std::vector<InterfaceAddress> addresses;
    std::map<std::string, MacAddress> macs;
    for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
        // getifaddrs may report an interface without an address, so the null test has to come
        // before sa_family is read.
        if (entry->ifa_addr == nullptr || entry->ifa_name == nullptr ||
            (entry->ifa_flags & IFF_LOOPBACK) != 0 || (entry->ifa_flags & IFF_UP) == 0) {
            continue;
        }
        // The hardware address arrives in an entry of its own, apart from the IPv4 entries of the
        // same interface. Both kinds are collected first and joined after the loop, so their order
        // in the list does not matter.
        if (entry->ifa_addr->sa_family == AF_PACKET) {
            sockaddr_ll link{};
            std::memcpy(&link, entry->ifa_addr, sizeof link);
            MacAddress mac{};
            // A hardware address of another length is not cut to fit; the adapter then keeps an
            // all-zero MAC.
            if (link.sll_halen == mac.size()) {
                std::memcpy(mac.data(), link.sll_addr, mac.size());
            }
            macs[entry->ifa_name] = mac;
        } else if (entry->ifa_addr->sa_family == AF_INET) {
            sockaddr_in address{};
            sockaddr_in mask{};
            std::memcpy(&address, entry->ifa_addr, sizeof address);
            if (entry->ifa_netmask != nullptr) {
                std::memcpy(&mask, entry->ifa_netmask, sizeof mask);
            }
            addresses.push_back(
                {entry->ifa_name, FromInAddr(address.sin_addr), FromInAddr(mask.sin_addr)});
        }
    }
    ::freeifaddrs(list);
    return ArrangeLocalAddresses(addresses, macs, ParseRouteTable(ThreadRouteTable()), limit);
}

bool OnLocalSubnet(const std::vector<LocalAddress>& locals, const Ipv4& address) {
    for (const LocalAddress& local : locals) {
        if (local.address == Ipv4{}) {
            continue;
        }
        bool same = true;
        for (std::size_t i = 0; i < address.size(); ++i) {
            same = same && (local.address[i] & local.mask[i]) == (address[i] & local.mask[i]);
        }
        if (same) {
            return true;
        }
    }
    return false;
}

// Returns how many entries were stored. A failed read or an empty reader returns 0 and leaves the
// earlier entries in place, whereas a successful empty read clears them, so 0 alone does not mean
// the table is empty.
int32_t LocalAdapterTable::Refresh(const LocalAddressReader& reader) {
    std::optional<std::vector<LocalAddress>> read = reader ? reader() : std::nullopt;
    if (!read) {
        return 0;
    }
    // The cap holds whatever limit the reader itself used. It is applied before the lock, as is
    // the read, so a slow reader does not hold up the getters.
    if (read->size() > kLocalAddressLimit) {
        read->resize(kLocalAddressLimit);
    }
    std::lock_guard lock(mutex_);
    entries_ = std::move(*read);
    return static_cast<int32_t>(entries_.size());
}

// The formatter gets a reference into entries_, so it runs with the lock held; otherwise a Refresh
// on another thread could replace the entry under it. It must not call back into the table. An
// index out of range gives an empty string.
std::string LocalAdapterTable::Text(int32_t index,
                                    std::string (*format)(const LocalAddress&)) const {
    std::lock_guard lock(mutex_);
    if (index < 0 || static_cast<std::size_t>(index) >= entries_.size()) {
        return {};
    }
    return format(entries_[static_cast<std::size_t>(index)]);
}

std::string LocalAdapterTable::AddressText(int32_t index) const {
    return Text(index, [](const LocalAddress& e) { return FormatIPv4(e.address); });
}

std::string LocalAdapterTable::MaskText(int32_t index) const {
    return Text(index, [](const LocalAddress& e) { return FormatIPv4(e.mask); });
}

std::string LocalAdapterTable::GatewayText(int32_t index) const {
    return Text(index, [](const LocalAddress& e) { return FormatIPv4(e.gateway); });
}

std::string LocalAdapterTable::MacText(int32_t index) const {
    return Text(index, [](const LocalAddress& e) { return FormatMac(e.mac); });
}

// Returns a copy, so the caller's list stays as it was when a later Refresh replaces the entries.
std::vector<LocalAddress> LocalAdapterTable::Entries() const {
    std::lock_guard lock(mutex_);
    return entries_;
}

}  // namespace pv::discovery
