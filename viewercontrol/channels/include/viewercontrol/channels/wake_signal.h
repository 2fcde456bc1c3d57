// A signal that ends every wait of a receive thread at once: its sleeps,
// and the socket waits that poll it beside their socket. Set once, it stays
// set.
#pragma once

#include <poll.h>

#include <atomic>
#include <chrono>

#include "pv/base/unique_fd.h"

namespace pv::viewercontrol {

class WakeSignal {
public:
    WakeSignal();
    WakeSignal(const WakeSignal&) = delete;
    WakeSignal& operator=(const WakeSignal&) = delete;

    // Any thread.
    void Signal();
    bool Signalled() const { return signalled_.load(); }
    // A descriptor that polls readable once signalled, or -1 when none could
    // be made (waits then look at the flag every few milliseconds).
    int fd() const { return fd_.get(); }
    // Sleeps for `duration`; false when the signal came first.
    bool SleepFor(std::chrono::milliseconds duration) const;

private:
    base::UniqueFd fd_;
    std::atomic<bool> signalled_{false};
};

// poll() on `fds` until one is ready or `timeout` (negative: none) passed,
// going on after an interrupted call; poll()'s result.
int PollRetrying(pollfd* fds, unsigned count, std::chrono::milliseconds timeout);

}  // namespace pv::viewercontrol
