// What the HTTP image fetchers share: their waits and time limits, the
// bounded waits for data on their socket and the reads into the frame
// buffer.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>

#include "imagecontrol/fetch/fetch_context.h"
#include "pv/net/socket_client.h"

namespace pv::imagecontrol::fetch {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// The fetchers' waits. The defaults are the cameras' timing; tests shorten
// them.
struct FetchTiming {
    // Families 1 and 2: a picture (or the first reply) must be complete
    // within this time; the poll step between checks.
    milliseconds cgiPictureWait{3000};
    milliseconds cgiPoll{33};
    // Family 50.
    milliseconds peerFirstReplyWait{5000};  // 250 polls of 20 ms
    milliseconds peerFirstPoll{20};
    milliseconds peerFirstRestWait{12500};  // 250 polls of 50 ms
    milliseconds peerNextHeaderWait{4000};  // 80 polls of 50 ms
    milliseconds peerNextRestWait{3000};    // 60 polls of 50 ms
    milliseconds peerPoll{50};
    // Every HTTP family: no usable picture for this long ends the
    // connection, and a new one is made (event 21 for families 1, 2 and 50).
    milliseconds pictureWatchdog{15000};
    // Family 4.
    milliseconds multipartBaseInterval{29};
    milliseconds multipartPause{30};
};

enum class WaitResult {
    kData,      // bytes are waiting
    kTimedOut,  // the deadline passed
    kEnd,       // the fetcher is asked to end
    kClosed,    // the peer closed, or the socket was closed under us
};

// One read of at most into.size() bytes of what is waiting: bytes read, 0
// when the peer closed, -1 on error.
int ReadSome(net::SocketClient& socket, std::span<uint8_t> into);

// When a connection last brought a usable picture: one the frame pipeline
// took (a part that cannot be decoded, such as a 1-byte picture, never
// counts).
class PictureWatchdog {
public:
    explicit PictureWatchdog(milliseconds bound) : bound_(bound) {}
    // A new connection, or a usable picture: the time starts again.
    void Restart() { last_ = Clock::now(); }
    // True when no usable picture came for the bound; `pacing` (the display
    // delay) is added, as pictures held back by it are not looked at.
    bool Expired(milliseconds pacing = milliseconds(0)) const {
        return Clock::now() - last_ > bound_ + std::max(pacing, milliseconds(0));
    }

private:
    milliseconds bound_;
    Clock::time_point last_ = Clock::now();
};

// Sleeps up to `duration`, waking early when the fetcher is asked to end;
// false when it was.
bool PauseUnlessEnded(const EndToken& end, milliseconds duration);

}  // namespace pv::imagecontrol::fetch
