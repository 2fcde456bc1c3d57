// What a stream fetcher has received but not yet parsed. When nothing is
// held, one wait and one read take whatever the socket holds (up to the
// capacity), so a picture that arrived whole costs a poll and a read instead
// of a pair of calls for every few hundred bytes. The fetcher then takes the
// bytes in the steps its dialect reads them, exactly as from the socket.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "imagecontrol/fetch/fetch_support.h"
#include "pv/net/socket_client.h"

namespace pv::imagecontrol::fetch {

class SocketReadAhead {
public:
    static constexpr std::size_t kCapacity = 64 * 1024;

    explicit SocketReadAhead(pv::net::SocketClient& socket) : socket_(socket), bytes_(kCapacity) {}

    // Forgets what is held: a new connection starts empty.
    void Clear() { begin_ = end_ = 0; }
    std::size_t held() const { return end_ - begin_; }

    enum class Ready {
        kHeld,     // bytes are held
        kNothing,  // none came within the time
        kClosed,   // readable without data: the peer closed, or a stop shut it down
    };
    // kHeld at once while bytes are held; otherwise one wait of up to
    // `timeout` and, when the socket turns readable, one read of what it
    // holds.
    Ready Poll(std::chrono::microseconds timeout);

    // kData at once while bytes are held. Otherwise waits until the socket
    // has data, the deadline passes, the fetcher is asked to end or the
    // connection is gone, checking every `step`, and reads what the socket
    // holds. A socket that turns readable without data has been closed by
    // the peer or shut down by a stop.
    WaitResult Wait(const EndToken& end, Clock::time_point deadline, milliseconds step);

    // Moves up to into.size() held bytes into `into`, oldest first; the
    // number moved.
    std::size_t Take(std::span<uint8_t> into);

private:
    pv::net::SocketClient& socket_;
    std::vector<uint8_t> bytes_;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
};

}  // namespace pv::imagecontrol::fetch
