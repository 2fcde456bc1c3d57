// A UDP peer bound to 127.0.0.1 on an ephemeral port: receives datagrams
// with their sender and sends datagrams of any size to a given address.
#pragma once

#include <netinet/in.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pv::testkit {

struct Datagram {
    std::string bytes;
    sockaddr_in from{};
};

class UdpPeer {
public:
    UdpPeer();
    ~UdpPeer();
    UdpPeer(const UdpPeer&) = delete;
    UdpPeer& operator=(const UdpPeer&) = delete;

    static constexpr const char* kHost = "127.0.0.1";
    uint16_t port() const { return port_; }

    std::optional<Datagram> receive(std::chrono::milliseconds timeout);
    bool sendTo(const sockaddr_in& to, std::string_view bytes);

private:
    int fd_ = -1;
    uint16_t port_ = 0;
};

}  // namespace pv::testkit
