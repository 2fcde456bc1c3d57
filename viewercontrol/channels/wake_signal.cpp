/*
 * Builds the wake signal on an eventfd that is written once signalled and not read here, so it
 * stays readable for every later poll.
 */
#include "viewercontrol/channels/wake_signal.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <thread>

namespace pv::viewercontrol {

using Clock = std::chrono::steady_clock;

int PollRetrying(pollfd* fds, unsigned count, std::chrono::milliseconds timeout) {
    const bool forever = timeout.count() < 0;
    const Clock::time_point deadline = Clock::now() + std::max(timeout, timeout.zero());
    for (;;) {
        int wait = -1;
        if (!forever) {
            // Rounding up keeps the wait from ending early: 0.4 ms left polls for 1 ms, not 0.
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
            wait = static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
        }
        const int rc = ::poll(fds, count, wait);
        if (rc >= 0 || errno != EINTR) {
            return rc;
        }
    }
}

WakeSignal::WakeSignal() : fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

void WakeSignal::Signal() {
    // The flag is set before the write, so a thread woken through the descriptor already sees it.
    signalled_ = true;
    const uint64_t one = 1;
    if (fd_) {
        (void)!::write(fd_.get(), &one, sizeof one);
    }
}

bool WakeSignal::SleepFor(std::chrono::milliseconds duration) const {
    if (fd_) {
        pollfd p{fd_.get(), POLLIN, 0};
        return PollRetrying(&p, 1, duration) == 0;
    }
    // Without a descriptor, the flag is looked at every 5 ms, which bounds how late a signal is
    // noticed.
    constexpr std::chrono::milliseconds kSlice{5};
    const Clock::time_point deadline = Clock::now() + duration;
    while (!Signalled() && Clock::now() < deadline) {
        std::this_thread::sleep_for(std::min<Clock::duration>(kSlice, deadline - Clock::now()));
    }
    return !Signalled();
}

}  // namespace pv::viewercontrol
