// Small helpers shared by the socket client's source files.
#pragma once

#include <sys/time.h>

#include <algorithm>
#include <cstddef>
#include <span>
#include <string_view>

namespace pv::net::detail {

// Diagnostics of the socket client (the suite's debug log).
void DebugLine(std::string_view text);

// A requested length held to [0, buffer size].
inline int Clamp(int length, std::span<char> buffer) {
    if (length < 0) {
        return 0;
    }
    return static_cast<int>(std::min<size_t>(static_cast<size_t>(length), buffer.size()));
}

timeval ToTimeval(int milliseconds);

// The local port a socket is bound to, 0 when unknown.
int LocalPortOf(int fd);

// Names under the reserved top-level domain "invalid" never resolve; they are
// answered here so such a lookup never reaches a name server.
bool IsReservedInvalidName(std::string_view name);

}  // namespace pv::net::detail
