// A TCP or UDP port as the image control takes one: 1 to 65535. A value
// outside is refused where it enters (a host's put, a camera's reply, a
// socket call), never cut to 16 bits, which would aim at another port.
#pragma once

#include <cstdint>

namespace pv::net {

inline constexpr bool IsPortNumber(int64_t value) {
    return value >= 1 && value <= 65535;
}

}  // namespace pv::net
