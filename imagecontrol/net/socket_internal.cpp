/*
 * Small helpers for sockets: opt-in debug output, timeout conversion, local port lookup and a
 * check for names under a reserved top-level domain.
 */
#include "imagecontrol/net/socket_internal.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>

namespace pv::net::detail {

void DebugLine(std::string_view text) {
    if (std::getenv("PV_DEBUG_OUTPUT") != nullptr) {
        std::fprintf(stderr, "SocketClient: %.*s\n", static_cast<int>(text.size()), text.data());
    }
}

timeval ToTimeval(int milliseconds) {
    timeval tv{};
    tv.tv_sec = milliseconds / 1000;
    // The remainder stays below 1000, so the microseconds stay below a million: 1500 ms gives 1 s
    // and 500000 us.
    tv.tv_usec = (milliseconds % 1000) * 1000;
    return tv;
}

int LocalPortOf(int fd) {
    sockaddr_in local{};
    socklen_t len = sizeof local;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &len) != 0) {
        return 0;
    }
    return ntohs(local.sin_port);
}

bool IsReservedInvalidName(std::string_view name) {
    // Trailing dots mark a fully qualified name and don't change the match.
    while (!name.empty() && name.back() == '.') {
        name.remove_suffix(1);
    }
    constexpr std::string_view kTld = "invalid";
    if (name.size() < kTld.size()) {
        return false;
    }
    const std::string_view tail = name.substr(name.size() - kTld.size());
    const bool matches = std::equal(tail.begin(), tail.end(), kTld.begin(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == b;
    });
    // The label must match whole: "a.invalid" passes, "notinvalid" fails on the 't' before the
    // tail.
    return matches && (name.size() == kTld.size() || name[name.size() - kTld.size() - 1] == '.');
}

}  // namespace pv::net::detail
