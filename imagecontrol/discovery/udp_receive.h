// Receiving one datagram on a socket-client UDP socket with a wait in
// milliseconds that a stop request (or the socket being closed by another
// thread) ends early.
#pragma once

#include <chrono>
#include <functional>
#include <span>

#include "pv/net/socket_client.h"

namespace pv::discovery {

struct Received {
    enum Kind {
        Datagram,  // `size` bytes are in the buffer
        Oversize,  // a datagram longer than the buffer arrived and was consumed
        Silence,   // the wait passed without a datagram
        Error,     // the socket failed or was closed
        Stopped,   // the stop request was seen
    };
    Kind kind = Silence;
    int size = 0;
};

// Waits up to `wait` for a datagram of at most buffer.size() bytes. `stopped`
// (may be empty) is asked between slices of at most 100 ms.
Received ReceiveDatagram(net::SocketClient& socket, std::span<char> buffer,
                         std::chrono::milliseconds wait, const std::function<bool()>& stopped);

}  // namespace pv::discovery
