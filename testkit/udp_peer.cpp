/*
 * Wraps one loopback datagram socket, opened in the constructor and closed in the destructor, with
 * a timed receive and a plain send.
 */
#include "udp_peer.h"

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

#include "loopback_listener.h"

namespace pv::testkit {

UdpPeer::UdpPeer() {
    fd_ = OpenLoopbackSocket(SOCK_DGRAM, 0, 0, port_);
    if (fd_ < 0) {
        throw std::runtime_error("UdpPeer: cannot bind 127.0.0.1");
    }
}

UdpPeer::~UdpPeer() {
    ::close(fd_);
}

std::optional<Datagram> UdpPeer::receive(std::chrono::milliseconds timeout) {
    pollfd p{fd_, POLLIN, 0};
    // A timeout gives 0 and an error -1, and both end as no datagram. A negative timeout waits
    // without limit.
    if (::poll(&p, 1, static_cast<int>(timeout.count())) != 1) {
        return std::nullopt;
    }
    Datagram d;
    // Larger than any UDP payload over IPv4, so nothing is cut off; the buffer shrinks to the
    // received size below, which may be 0.
    d.bytes.resize(65536);
    socklen_t len = sizeof d.from;
    const ssize_t n = ::recvfrom(fd_, d.bytes.data(), d.bytes.size(), 0,
                                 reinterpret_cast<sockaddr*>(&d.from), &len);
    if (n < 0) {
        return std::nullopt;
    }
    d.bytes.resize(static_cast<size_t>(n));
    return d;
}

bool UdpPeer::sendTo(const sockaddr_in& to, std::string_view bytes) {
    return ::sendto(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL,
                    reinterpret_cast<const sockaddr*>(&to),
                    sizeof to) == static_cast<ssize_t>(bytes.size());
}

}  // namespace pv::testkit
