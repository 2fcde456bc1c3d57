// How tests wait. `make test` runs every test in parallel under the
// sanitizers, on as few as two cores, so a test waits for a condition, never
// for a stretch of wall-clock time, and its bounds are generous: a wait
// returns as soon as its condition holds, so the bound costs nothing while
// the code is right and only decides how long a failing test takes.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <vector>

namespace pv::testkit {

// The bound of a wait for something that must happen.
inline constexpr std::chrono::seconds kPatience{30};

// Polls `condition` until it holds (true) or `bound` has passed (false).
bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds bound = kPatience);

// The calling thread's id, for WaitUntilBlocked.
pid_t ThisThreadId();

// The system calls a thread sleeps in while it waits for a peer or a file:
// poll, select and epoll waits, receives and reads, connect, accept, open.
const std::vector<long>& IoWaitCalls();

// Waits until thread `tid` of this process sleeps in one of `calls`
// (default: IoWaitCalls()), so that a test wakes a call that really blocks
// instead of guessing how long the thread takes to get there. False after
// `bound`, or at once when `gaveUp` turns true (the thread finished first).
bool WaitUntilBlocked(pid_t tid, std::chrono::milliseconds bound = kPatience,
                      const std::function<bool()>& gaveUp = {});
bool WaitUntilBlockedIn(pid_t tid, const std::vector<long>& calls,
                        std::chrono::milliseconds bound = kPatience,
                        const std::function<bool()>& gaveUp = {});

// Waits until a thread of this process other than the caller sleeps in one
// of IoWaitCalls(): for a worker the test cannot name, in a program whose
// other threads do not wait for I/O at that moment.
bool WaitUntilAnotherThreadBlocked(std::chrono::milliseconds bound = kPatience);

}  // namespace pv::testkit
