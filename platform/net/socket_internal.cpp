/*
 * Provides the socket client's small helpers for debug output, time conversion, port lookup and
 * recognising reserved host names.
 */
#include "socket_internal.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include "pv/base/debug_log.h"
#include "pv/base/text.h"

namespace pv::net::detail {

void DebugLine(std::string_view text) {
    base::DebugLine("SocketClient", text);
}

timeval ToTimeval(int milliseconds) {
    timeval tv{};
    tv.tv_sec = milliseconds / 1000;
    // 1500 ms becomes 1 s and 500000 microseconds. Zero stays zero, which the socket time-out
    // options take as no time limit.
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
    // Trailing dots are dropped first, so "camera.invalid." matches. The dot required before the
    // suffix keeps "notinvalid" from matching.
    while (!name.empty() && name.back() == '.') {
        name.remove_suffix(1);
    }
    constexpr std::string_view kTld = "invalid";
    return base::EndsWithIgnoreCase(name, kTld) &&
           (name.size() == kTld.size() || name[name.size() - kTld.size() - 1] == '.');
}

}  // namespace pv::net::detail
