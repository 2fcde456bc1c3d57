/*
 * Talks to a multicast group through two UDP sockets, one that sends out of a chosen local
 * interface and one that is bound to the group's port and joined to the group. Open prepares both
 * or gives nothing, Send puts one datagram on the wire, and Read passes arriving datagrams to a
 * callback. Reading goes on until the callback has what it wants, the line stays quiet, a stop is
 * requested or the socket fails.
 */
#include "imagecontrol/discovery/multicast_channel.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace pv::discovery {

namespace {

// Longest single wait in poll, so Read notices a stop request within about 100 ms.
constexpr std::chrono::milliseconds kSlice{100};

in_addr InAddr(const Ipv4& address) {
    in_addr out{};
    std::memcpy(&out, address.data(), address.size());
    return out;
}

std::unique_ptr<net::SocketDescriptor> UdpSocket() {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    return fd < 0 ? nullptr : std::make_unique<net::SocketDescriptor>(fd);
}

template <typename T>
bool SetOption(int fd, int level, int option, const T& value) {
    return ::setsockopt(fd, level, option, &value, sizeof value) == 0;
}

}  // namespace

std::unique_ptr<MulticastChannel> MulticastChannel::Open(const Ipv4& localAddress,
                                                         const MulticastEndpoint& endpoint) {
    std::unique_ptr<net::SocketDescriptor> sender = UdpSocket();
    std::unique_ptr<net::SocketDescriptor> receiver = UdpSocket();
    if (!sender || !receiver) {
        return nullptr;
    }
    const unsigned char loopOff = 0;
    const int on = 1;
    const int off = 0;
    // IP_MULTICAST_IF selects the outgoing interface by its address; without it the system would
    // choose one on a machine with several. Turning the loop off keeps sent datagrams from coming
    // back to this host.
    if (!SetOption(sender->fd(), IPPROTO_IP, IP_MULTICAST_IF, InAddr(localAddress)) ||
        !SetOption(sender->fd(), IPPROTO_IP, IP_MULTICAST_LOOP, loopOff)) {
        return nullptr;
    }
    sockaddr_in bound{};
    bound.sin_family = AF_INET;
    bound.sin_port = htons(endpoint.port);
    // Binding to the group address instead of the wildcard keeps out datagrams sent to the same
    // port at another address.
    bound.sin_addr = InAddr(endpoint.group);
    ip_mreq membership{};
    membership.imr_multiaddr = InAddr(endpoint.group);
    membership.imr_interface = InAddr(localAddress);
    // SO_REUSEADDR has to be set before bind, as it lets several sockets share the group's port.
    // IP_MULTICAST_ALL is turned off so that groups joined by other sockets on the machine are not
    // delivered here.
    if (!SetOption(receiver->fd(), SOL_SOCKET, SO_REUSEADDR, on) ||
        ::bind(receiver->fd(), reinterpret_cast<const sockaddr*>(&bound), sizeof bound) != 0 ||
        !SetOption(receiver->fd(), IPPROTO_IP, IP_ADD_MEMBERSHIP, membership) ||
        !SetOption(receiver->fd(), IPPROTO_IP, IP_MULTICAST_ALL, off) ||
        !SetOption(receiver->fd(), IPPROTO_IP, IP_MULTICAST_LOOP, loopOff)) {
        return nullptr;
    }
    return std::unique_ptr<MulticastChannel>(
        new MulticastChannel(std::move(sender), std::move(receiver), endpoint));
}

bool MulticastChannel::Send(std::span<const uint8_t> datagram) {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(endpoint_.port);
    to.sin_addr = InAddr(endpoint_.group);
    long sent;
    // A signal may interrupt the call before anything is sent, so it is tried again.
    do {
        sent = ::sendto(sender_->fd(), datagram.data(), datagram.size(), MSG_NOSIGNAL,
                        reinterpret_cast<const sockaddr*>(&to), sizeof to);
    } while (sent < 0 && errno == EINTR);
    return sent == static_cast<long>(datagram.size());
}

// The quiet time counts from the last datagram, not from the call: with 500 ms and datagrams at
// 400 and 800 ms, reading ends near 1300 ms. The span given to the callback points into a reused
// buffer, so the callback must copy what it wants to keep.
MulticastChannel::End MulticastChannel::Read(
    std::chrono::milliseconds quiet, std::stop_token stop,
    const std::function<bool(std::span<const uint8_t>)>& onDatagram) {
    using Clock = std::chrono::steady_clock;
    std::vector<uint8_t> buffer(kMulticastDatagramMax);
    Clock::time_point deadline = Clock::now() + quiet;
    while (true) {
        if (stop.stop_requested()) {
            return End::Stopped;
        }
        // The cast drops fractions, so less than a full millisecond left counts as quiet.
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) {
            return End::Quiet;
        }
        pollfd p{receiver_->fd(), POLLIN, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(std::min(left, kSlice).count()));
        if (ready < 0 && errno != EINTR) {
            return End::ReceiveError;
        }
        // A slice that ran out or a signal goes back to the top, where stop and deadline are
        // tested again.
        if (ready <= 0) {
            continue;
        }
        // MSG_TRUNC makes recv return the datagram's real length even when it exceeds the buffer,
        // which is how the oversized ones are found and dropped below.
        const long n = ::recv(receiver_->fd(), buffer.data(), buffer.size(), MSG_TRUNC);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return End::ReceiveError;
        }
        // Moved before the size test, so datagrams that are dropped or declined also extend the
        // wait.
        deadline = Clock::now() + quiet;
        if (static_cast<std::size_t>(n) > buffer.size()) {
            continue;
        }
        if (onDatagram(std::span<const uint8_t>(buffer.data(), static_cast<std::size_t>(n)))) {
            return End::Decided;
        }
    }
}

}  // namespace pv::discovery
