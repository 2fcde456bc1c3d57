/*
 * Ends, reads and pauses for the fetchers, with both waits and the give-up mark yielding to an end
 * request.
 */
#include "imagecontrol/fetch/fetch_support.h"

#include <algorithm>
#include <thread>

namespace pv::imagecontrol::fetch {

void EndToken::GaveUp() {
    int32_t value = endRun_.load();
    // A failed exchange reloads value, so a request arriving between load and exchange is seen and
    // left in place.
    while (value != kEndRunRequested && !endRun_.compare_exchange_weak(value, kEndRunGaveUp)) {
    }
}

int ReadSome(net::SocketClient& socket, std::span<uint8_t> into) {
    if (into.empty()) {
        return 0;
    }
    std::span<char> bytes(reinterpret_cast<char*>(into.data()), into.size());
    return socket.Receive(bytes, static_cast<int>(into.size()), 0);
}

bool PauseUnlessEnded(const EndToken& end, milliseconds duration) {
    const Clock::time_point until = Clock::now() + duration;
    while (!end.requested()) {
        const Clock::time_point now = Clock::now();
        if (now >= until) {
            return true;
        }
        // Sleeping at most 10 ms at a time bounds how late an end request is noticed.
        std::this_thread::sleep_for(std::min<Clock::duration>(until - now, milliseconds(10)));
    }
    return false;
}

}  // namespace pv::imagecontrol::fetch
