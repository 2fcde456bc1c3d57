// Whether a camera address is on one of the computer's own subnets, and
// whether a TCP port answers.
#pragma once

#include <cstdint>
#include <string_view>

#include "imagecontrol/discovery/local_adapters.h"

namespace pv::discovery {

enum class LocalCheck {
    Local,
    NotLocal,    // also a name that does not resolve
    BadAddress,  // a dotted address with a part of 256 or more
};

// The text is the part after its last '@' when it has one. A dotted address
// is taken as it is; a name is resolved first. The adapter table is read
// again (through `reader`) before the comparison.
LocalCheck CheckLocalAddress(std::string_view text, LocalAdapterTable& table,
                             const LocalAddressReader& reader);

inline constexpr int kReachTimeOutSeconds = 2;

// True when a TCP connection to host:port is made within the time-out; the
// connection is closed at once.
bool TcpPortAnswers(std::string_view host, int32_t port, int timeOutSeconds = kReachTimeOutSeconds);

}  // namespace pv::discovery
