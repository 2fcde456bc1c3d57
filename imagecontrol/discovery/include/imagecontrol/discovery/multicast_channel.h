// The two sockets of one multicast exchange for one local address:
//
// - a send socket whose datagrams go to the group through the local
//   address's adapter (IP_MULTICAST_IF), multicast loop off;
// - a receive socket on the group's port (SO_REUSEADDR, so several controls
//   can listen at once) that joins the group on the local address's adapter
//   and hears only the groups it joined there (IP_MULTICAST_ALL off),
//   multicast loop off.
//
// A socket bound to a unicast address hears no multicast on Linux, so the
// receive socket is bound to the group address itself.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <stop_token>

#include "imagecontrol/discovery/address_text.h"
#include "imagecontrol/discovery/multicast_packets.h"
#include "pv/net/socket_descriptor.h"

namespace pv::discovery {

struct MulticastEndpoint {
    Ipv4 group = kMulticastGroup;
    uint16_t port = kMulticastPort;
};

class MulticastChannel {
public:
    // nullptr when a socket cannot be made, bound or joined to the group.
    static std::unique_ptr<MulticastChannel> Open(const Ipv4& localAddress,
                                                  const MulticastEndpoint& endpoint);
    MulticastChannel(const MulticastChannel&) = delete;
    MulticastChannel& operator=(const MulticastChannel&) = delete;

    bool Send(std::span<const uint8_t> datagram);

    enum class End {
        Decided,  // onDatagram returned true
        Quiet,    // `quiet` passed without any datagram
        ReceiveError,
        Stopped,
    };
    // Reads datagrams of up to 3200 bytes until one decides or `quiet`
    // passes without any datagram at all: every datagram, whatever it holds
    // (a longer one is passed over), starts the wait again. The stop token is
    // asked between slices of at most 100 ms.
    End Read(std::chrono::milliseconds quiet, std::stop_token stop,
             const std::function<bool(std::span<const uint8_t>)>& onDatagram);

private:
    MulticastChannel(std::unique_ptr<net::SocketDescriptor> sender,
                     std::unique_ptr<net::SocketDescriptor> receiver,
                     const MulticastEndpoint& endpoint)
        : sender_(std::move(sender)), receiver_(std::move(receiver)), endpoint_(endpoint) {}

    std::unique_ptr<net::SocketDescriptor> sender_;
    std::unique_ptr<net::SocketDescriptor> receiver_;
    MulticastEndpoint endpoint_;
};

}  // namespace pv::discovery
