/*
 * Refills one buffer from the socket and deals it out in pieces of the caller's size. Poll reads
 * only once Take has emptied the buffer, so unparsed bytes are not overwritten. Wait repeats Poll
 * in slices so that an end request is noticed between them.
 */
#include "imagecontrol/fetch/socket_read_ahead.h"

#include <algorithm>
#include <cstring>

namespace pv::imagecontrol::fetch {

SocketReadAhead::Ready SocketReadAhead::Poll(std::chrono::microseconds timeout) {
    if (held() != 0) {
        return Ready::kHeld;
    }
    if (socket_.WaitForReceive(0, static_cast<long>(timeout.count())) != 0) {
        return Ready::kNothing;
    }
    std::span<char> room(reinterpret_cast<char*>(bytes_.data()), bytes_.size());
    const int n = socket_.Receive(room, static_cast<int>(room.size()), 0);
    if (n <= 0) {
        return Ready::kClosed;
    }
    begin_ = 0;
    end_ = static_cast<std::size_t>(n);
    return Ready::kHeld;
}

WaitResult SocketReadAhead::Wait(const EndToken& end, Clock::time_point deadline,
                                 milliseconds step) {
    for (;;) {
        if (end.requested()) {
            return WaitResult::kEnd;
        }
        if (held() != 0) {
            return WaitResult::kData;
        }
        if (socket_.GetSocketHandle() < 0) {
            return WaitResult::kClosed;
        }
        // A deadline that has passed still looks once, without waiting, at
        // what may have arrived.
        const Clock::time_point now = Clock::now();
        // With 30 ms left and a step of 100 ms this waits 30 ms; past the deadline it gives zero.
        const auto left = std::chrono::duration_cast<std::chrono::microseconds>(
            std::clamp<Clock::duration>(deadline - now, Clock::duration::zero(), step));
        switch (Poll(left)) {
            case Ready::kHeld:
                return WaitResult::kData;
            case Ready::kClosed:
                // A stop can shut the socket down during the poll, so the end request is checked
                // again before reporting a close.
                return end.requested() ? WaitResult::kEnd : WaitResult::kClosed;
            case Ready::kNothing:
                break;
        }
        // Tests the time taken before the poll, so a slice that runs up to the deadline is
        // followed by one last look.
        if (now >= deadline) {
            return WaitResult::kTimedOut;
        }
    }
}

std::size_t SocketReadAhead::Take(std::span<uint8_t> into) {
    const std::size_t n = std::min(into.size(), held());
    if (n != 0) {
        std::memcpy(into.data(), bytes_.data() + begin_, n);
        begin_ += n;
    }
    return n;
}

}  // namespace pv::imagecontrol::fetch
