/*
 * Opens the listening socket and pairs it with an eventfd that each wait polls as well. Once
 * wake() has written to the eventfd it stays readable, since nothing here reads it back, and that
 * one write ends current and later waits in all threads.
 */
#include "loopback_listener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

#include "netns_pair.h"

namespace pv::testkit {

int OpenLoopbackSocket(int type, uint16_t port, int backlog, uint16_t& boundPort,
                       uint32_t address) {
    if ((address >> 24) != 127) {
        return -1;  // loopback only
    }
    const int fd = ::socket(AF_INET, type | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(address);
    addr.sin_port = htons(port);
    socklen_t len = sizeof addr;
    // A camera started again on its old port (after a dropped one) must not
    // wait for that port's closed connections to time out; those connections
    // were accepted from the first listener, so it too reuses its address.
    if (fd >= 0 && type == SOCK_STREAM) {
        const int on = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    }
    // The steps run in order and stop at the first failure. getsockname then overwrites addr with
    // the port actually bound, which matters when port was 0.
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        (type == SOCK_STREAM && ::listen(fd, backlog) != 0) ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        if (fd >= 0)
            ::close(fd);
        return -1;
    }
    boundPort = ntohs(addr.sin_port);
    return fd;
}

LoopbackListener::LoopbackListener(std::string_view owner, uint16_t port, std::string_view address,
                                   const std::string& netns) {
    in_addr parsed{};
    const std::string text(address);
    if (!netns.empty()) {
        listenFd_ = OpenTcpListenerIn(netns, text, port, 64, port_);
    } else if (::inet_pton(AF_INET, text.c_str(), &parsed) == 1) {
        // inet_pton yields network byte order, while OpenLoopbackSocket takes host order.
        listenFd_ = OpenLoopbackSocket(SOCK_STREAM, port, 64, port_, ntohl(parsed.s_addr));
    } else {
        errno = EINVAL;
    }
    wakeFd_ = listenFd_ < 0 ? -1 : ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    // Also covers a failed listen, as wakeFd_ is then -1. The destructor does not run when a
    // constructor throws, so the listener is closed here, after errno is saved from being
    // overwritten by close.
    if (wakeFd_ < 0) {
        const int error = errno;
        if (listenFd_ >= 0)
            ::close(listenFd_);
        throw std::runtime_error(std::string(owner) + ": cannot listen on " + text + ":" +
                                 std::to_string(port) + " (" + std::strerror(error) + ")");
    }
}

LoopbackListener::~LoopbackListener() {
    ::close(listenFd_);
    ::close(wakeFd_);
}

void LoopbackListener::wake() {
    const uint64_t one = 1;
    (void)!::write(wakeFd_, &one, sizeof one);
}

int LoopbackListener::acceptNext() const {
    if (!waitReadable(listenFd_, std::chrono::milliseconds(-1))) {
        return -1;
    }
    return ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
}

bool LoopbackListener::waitReadable(int fd, std::chrono::milliseconds timeout) const {
    pollfd p[2] = {{fd, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
    const int rc = ::poll(p, 2, static_cast<int>(timeout.count()));
    // A wake wins even when fd is readable too. A hangup or error on fd also counts as readable,
    // so the caller's next read finds out about it.
    return rc > 0 && p[1].revents == 0 && p[0].revents != 0;
}

bool LoopbackListener::pause(std::chrono::milliseconds duration) const {
    pollfd p{wakeFd_, POLLIN, 0};
    // poll takes a negative timeout as no limit, so a negative duration is raised to 0, which only
    // checks for a wake.
    const auto wait = std::max<std::chrono::milliseconds::rep>(duration.count(), 0);
    return ::poll(&p, 1, static_cast<int>(wait)) == 0;
}

}  // namespace pv::testkit
