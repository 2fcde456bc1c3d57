/*
 * Waits for one datagram in short slices, so that a stop request or a closed socket is noticed
 * before the whole wait is over, then maps a single receive call to a Received kind. The deadline
 * uses the steady clock, which changes to the system time don't move.
 */
#include "udp_receive.h"

#include <algorithm>

namespace pv::discovery {

namespace {

constexpr std::chrono::milliseconds kSlice{100};

}  // namespace

Received ReceiveDatagram(net::SocketClient& socket, std::span<char> buffer,
                         std::chrono::milliseconds wait, const std::function<bool()>& stopped) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + wait;
    while (true) {
        if (stopped && stopped()) {
            return {Received::Stopped, 0};
        }
        if (socket.GetSocketHandle() == net::kInvalidSocket) {
            return {Received::Error, 0};
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        // Less than a whole millisecond left counts as silence, so a wait of 0 returns without
        // looking at the socket.
        if (left.count() <= 0) {
            return {Received::Silence, 0};
        }
        const auto slice = std::min(left, kSlice);
        if (socket.WaitForReceive(0, static_cast<long>(slice.count()) * 1000) == 0) {
            break;
        }
    }
    // A stop may have arrived during the last slice; asking again leaves the datagram unread in
    // that case.
    if (stopped && stopped()) {
        return {Received::Stopped, 0};
    }
    int length = static_cast<int>(buffer.size());
    switch (socket.ReceiveFrom(buffer, length, 0)) {
        case net::kSocketOk:
            return {Received::Datagram, length};
        case net::kSocketCallFailed:
            return {Received::Oversize, 0};
        default:
            return {Received::Error, 0};
    }
}

}  // namespace pv::discovery
