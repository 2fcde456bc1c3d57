#include "unanswering_peer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

#include "loopback_listener.h"

namespace pv::testkit {

namespace {

constexpr int kMaxFillers = 64;
constexpr int kSettleMs = 200;  // a loopback connect that is answered completes well within this

// Starts a non-blocking connect; true when it completed within kSettleMs.
// The socket is returned in fd either way.
bool ConnectCompletes(const sockaddr_in& to, int& fd) {
    fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        throw std::runtime_error("UnansweringPeer: socket() failed");
    }
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0) {
        return true;
    }
    if (errno != EINPROGRESS) {
        return false;
    }
    pollfd p{fd, POLLOUT, 0};
    if (::poll(&p, 1, kSettleMs) != 1) {
        return false;
    }
    int err = 0;
    socklen_t len = sizeof err;
    ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len);
    return err == 0;
}

}  // namespace

UnansweringPeer::UnansweringPeer() {
    listenFd_ = OpenLoopbackSocket(SOCK_STREAM, 0, 0, port_);
    if (listenFd_ < 0) {
        throw std::runtime_error("UnansweringPeer: cannot listen on 127.0.0.1");
    }
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(port_);
    // Fill the accept queue until a connect no longer completes; the probe
    // that did not complete is dropped so it stops sending SYNs.
    for (int i = 0; i < kMaxFillers; ++i) {
        int fd = -1;
        if (!ConnectCompletes(addr, fd)) {
            ::close(fd);
            return;
        }
        fillers_.push_back(fd);
    }
    for (int fd : fillers_)
        ::close(fd);
    ::close(listenFd_);
    throw std::runtime_error("UnansweringPeer: the listener's queue never filled");
}

UnansweringPeer::~UnansweringPeer() {
    for (int fd : fillers_) {
        ::close(fd);
    }
    ::close(listenFd_);
}

}  // namespace pv::testkit
