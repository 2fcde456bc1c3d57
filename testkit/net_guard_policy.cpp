/*
 * Decides whether a socket address or a name lookup is acceptable for a test, without sending
 * anything itself. RefusalReason judges an address for a given place, and CurrentNamespace finds
 * that place for the calling thread by comparing namespace identities. ClassifyLookup judges names
 * by their text and the hosts file. Nothing is cached between calls, so a thread that changes
 * namespace is judged by its new one at the next call.
 */
#include "net_guard_policy.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <sys/stat.h>
#include <sys/un.h>

#include <cctype>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string_view>

namespace pv::testkit {

namespace {

bool IsLoopback4(uint32_t hostOrder) {
    return (hostOrder >> 24) == 127;
}

std::string Describe4(const sockaddr_in& a) {
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &a.sin_addr, text, sizeof text);
    return std::string(text) + ":" + std::to_string(ntohs(a.sin_port));
}

std::string Check4(const sockaddr_in& a, Where where) {
    const uint32_t ip = ntohl(a.sin_addr.s_addr);
    if (IsLoopback4(ip)) {
        return {};
    }
    if (where == Where::TestNamespace) {
        const bool ownNet = (ip & kTestNetnsMask) == kTestNetnsNet;
        const bool multicast = (ip >> 28) == 0xE;
        const bool broadcast = ip == 0xFFFFFFFFu;
        if (ownNet || multicast || broadcast) {
            return {};
        }
    }
    return "IPv4 " + Describe4(a);
}

}  // namespace

std::string RefusalReason(const sockaddr* address, socklen_t length, Where where) {
    if (address == nullptr) {
        return {};
    }
    // The family may be read only once the length is known to cover it.
    if (length < static_cast<socklen_t>(sizeof(sa_family_t))) {
        return "an address too short to tell its family";
    }
    switch (address->sa_family) {
        case AF_UNSPEC:  // dissolves a datagram socket's association
        case AF_UNIX:
        case AF_NETLINK:
            return {};
        case AF_INET: {
            if (length < static_cast<socklen_t>(sizeof(sockaddr_in))) {
                return "a short IPv4 address";
            }
            sockaddr_in a;
            // Copying avoids reading the caller's buffer through a type it may not be aligned for.
            std::memcpy(&a, address, sizeof a);
            return Check4(a, where);
        }
        case AF_INET6: {
            if (length < static_cast<socklen_t>(sizeof(sockaddr_in6))) {
                return "a short IPv6 address";
            }
            sockaddr_in6 a6;
            std::memcpy(&a6, address, sizeof a6);
            if (IN6_IS_ADDR_LOOPBACK(&a6.sin6_addr)) {
                return {};
            }
            if (IN6_IS_ADDR_V4MAPPED(&a6.sin6_addr)) {
                sockaddr_in a{};
                a.sin_family = AF_INET;
                a.sin_port = a6.sin6_port;
                std::memcpy(&a.sin_addr, &a6.sin6_addr.s6_addr[12], 4);
                return Check4(a, where);
            }
            char text[INET6_ADDRSTRLEN] = {};
            ::inet_ntop(AF_INET6, &a6.sin6_addr, text, sizeof text);
            // Any other IPv6 address is refused, inside a test namespace as well.
            return std::string("IPv6 ") + text;
        }
        default:
            return "address family " + std::to_string(address->sa_family);
    }
}

// Each failure here reports the initial namespace, which is the stricter answer.
Where CurrentNamespace() {
    struct stat self {};
    // Namespaces are entered per thread, so the thread's own entry is needed, not the process's.
    if (::stat("/proc/thread-self/ns/net", &self) != 0) {
        return Where::InitialNamespace;
    }
    // A namespace made by `ip netns add NAME` is bound to /run/netns/NAME.
    DIR* dir = ::opendir("/run/netns");
    if (dir == nullptr) {
        return Where::InitialNamespace;
    }
    Where where = Where::InitialNamespace;
    const size_t prefixLength = std::strlen(kTestNetnsPrefix);
    while (const dirent* entry = ::readdir(dir)) {
        if (std::strncmp(entry->d_name, kTestNetnsPrefix, prefixLength) != 0) {
            continue;
        }
        const std::string path = std::string("/run/netns/") + entry->d_name;
        struct stat ns {};
        // Device and inode together identify a namespace, so equal pairs mean the thread runs in
        // the one bound to this name.
        if (::stat(path.c_str(), &ns) == 0 && ns.st_dev == self.st_dev &&
            ns.st_ino == self.st_ino) {
            where = Where::TestNamespace;
            break;
        }
    }
    ::closedir(dir);
    return where;
}

namespace {

std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    // A fully qualified name may end in a dot: "LocalHost." becomes "localhost".
    while (!out.empty() && out.back() == '.') {
        out.pop_back();
    }
    return out;
}

// Matches whole labels only: "a.invalid" ends with "invalid", but "notinvalid" does not, because
// the character before the label is "t". The size comparison keeps that index from going below
// zero.
bool EndsWithLabel(const std::string& name, std::string_view label) {
    return name == label || (name.size() > label.size() &&
                             name.compare(name.size() - label.size(), label.size(), label) == 0 &&
                             name[name.size() - label.size() - 1] == '.');
}

// Expects a name already passed through Lower. A file that cannot be opened gives no match.
bool InHostsFile(const std::string& name) {
    std::ifstream hosts("/etc/hosts");
    for (std::string line; std::getline(hosts, line);) {
        line = line.substr(0, line.find('#'));
        std::istringstream words(line);
        std::string address, alias;
        // The first word on a line is the address, and the names follow it.
        words >> address;
        while (words >> alias) {
            if (Lower(alias) == name) {
                return true;
            }
        }
    }
    return false;
}

}  // namespace

Lookup ClassifyLookup(const char* name) {
    if (name == nullptr) {
        return Lookup::Allow;  // a service lookup only
    }
    unsigned char buffer[sizeof(in6_addr)];
    if (::inet_pton(AF_INET, name, buffer) == 1 || ::inet_pton(AF_INET6, name, buffer) == 1) {
        return Lookup::Allow;
    }
    const std::string lower = Lower(name);
    // Tested before the hosts file, so an entry there cannot make such a name resolve.
    if (EndsWithLabel(lower, "invalid")) {
        return Lookup::NotFound;
    }
    if (EndsWithLabel(lower, "localhost") || InHostsFile(lower)) {
        return Lookup::Allow;
    }
    return Lookup::Refuse;
}

}  // namespace pv::testkit
