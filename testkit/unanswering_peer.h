// A TCP peer on loopback that never answers a connect: a listener with a
// backlog of 0 that never accepts, whose queue is already full, so the
// kernel drops every further SYN and a connect runs into its time-out. Made
// only on 127.0.0.1, never on a private or public address.
#pragma once

#include <cstdint>
#include <vector>

namespace pv::testkit {

class UnansweringPeer {
public:
    UnansweringPeer();
    ~UnansweringPeer();
    UnansweringPeer(const UnansweringPeer&) = delete;
    UnansweringPeer& operator=(const UnansweringPeer&) = delete;

    static constexpr const char* kHost = "127.0.0.1";
    uint16_t port() const { return port_; }

private:
    int listenFd_ = -1;
    uint16_t port_ = 0;
    std::vector<int> fillers_;  // connections that fill the queue
};

}  // namespace pv::testkit
