// The multicast commands aimed at one camera: password check (3 -> 4), set
// address (5 -> 6) and wireless information (8 -> 9). Each goes out with a
// local tag (entry 0 of the control's table), listens through that tag's
// address and takes the first reply of its type that echoes the tag;
// `wait` of silence ends it.
//
// The credential text holds the password: it goes onto the wire only.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <stop_token>
#include <string_view>

#include "imagecontrol/discovery/multicast_channel.h"
#include "imagecontrol/discovery/multicast_packets.h"

namespace pv::discovery {

inline constexpr std::chrono::milliseconds kMulticastCommandWait{10000};

struct MulticastCommand {
    LocalTag tag{};
    MulticastTarget target;
    MulticastEndpoint endpoint;
    std::chrono::milliseconds wait = kMulticastCommandWait;
};

// -1 when the camera accepted the login (byte 28 = 1), 0 when it refused it,
// stayed silent or a socket failed.
int32_t CheckPasswordMulticast(const MulticastCommand& command, std::string_view userName,
                               std::string_view password);

struct MulticastNewAddress {
    std::string_view address;
    std::string_view mask;
    std::string_view gateway;  // empty: "0.0.0.0"
    int32_t mode = 0;
};
// -1 when the camera answered, 0 when it stayed silent or a socket failed.
int32_t SetAddressMulticast(const MulticastCommand& command, const MulticastNewAddress& change);

// The wireless information, when a reply came.
std::optional<WirelessInfo> QueryWirelessMulticast(const MulticastCommand& command);

}  // namespace pv::discovery
