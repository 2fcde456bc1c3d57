// A thread that answers datagrams on one UDP socket, for the kit cameras of
// the LAN protocols. The socket is made by the `open` function on the
// responder's own thread, which first enters the named network namespace
// (one of a NetnsPair; empty: stay in this one), so broadcast and multicast
// stay inside the pair. Every datagram that arrives is handed to `answer`
// on that thread, with the socket to reply on.
#pragma once

#include <netinet/in.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <thread>

namespace pv::testkit {

class DatagramResponder {
public:
    // The socket to listen on, or -1; called on the responder's thread.
    using Open = std::function<int()>;
    using Answer =
        std::function<void(int socket, std::span<const uint8_t> datagram, const sockaddr_in& from)>;

    // Throws std::runtime_error when the socket cannot be made.
    DatagramResponder(std::string netns, Open open, Answer answer);
    ~DatagramResponder();
    DatagramResponder(const DatagramResponder&) = delete;
    DatagramResponder& operator=(const DatagramResponder&) = delete;

    // The port the socket is bound to.
    uint16_t port() const { return port_; }

private:
    void Loop(int fd);

    Answer answer_;
    std::atomic<bool> stop_{false};
    uint16_t port_ = 0;
    std::thread thread_;
};

// Sends one datagram; false when it did not leave whole.
bool SendDatagram(int socket, std::span<const uint8_t> bytes, const sockaddr_in& to);

// A datagram socket bound to address:port (address in network order).
int BoundDatagramSocket(uint32_t address, uint16_t port, bool reuseAddress);

}  // namespace pv::testkit
