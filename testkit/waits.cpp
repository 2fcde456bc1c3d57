/*
 * Polls conditions against a steady-clock deadline and, built on that, finds out when a thread has
 * gone to sleep in a system call. The blocked-thread waits read the call's number from /proc at
 * each poll and look it up in a list. A test can so start a worker, wait until it sleeps, and only
 * then wake it.
 */
#include "waits.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace pv::testkit {
namespace {

using namespace std::chrono_literals;

// The system call thread `tid` sleeps in, or -1 while it runs or is not in
// one. The kernel shows it in /proc/<pid>/task/<tid>/syscall.
long SleepingIn(pid_t tid) {
    // A thread that has ended has no such file; the read then fails and the answer is -1.
    std::ifstream in("/proc/self/task/" + std::to_string(tid) + "/syscall");
    std::string first;
    if (!(in >> first) || first.empty() || first == "running") {
        return -1;
    }
    try {
        return std::stol(first);
    } catch (...) {
        return -1;
    }
}

}  // namespace

bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds bound) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (!condition()) {
        // The condition is tried before the clock is read, so a bound of zero still tries it once.
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

pid_t ThisThreadId() {
    // The kernel's id, under which /proc/self/task lists the thread; pthread_self() gives another
    // value.
    return static_cast<pid_t>(::syscall(SYS_gettid));
}

const std::vector<long>& IoWaitCalls() {
    // Architectures such as arm64 have only the newer calls, so the older ones are listed just
    // where SYS_poll exists.
    static const std::vector<long> calls = {
        SYS_ppoll, SYS_pselect6, SYS_epoll_pwait, SYS_recvfrom, SYS_recvmsg,
        SYS_read,  SYS_connect,  SYS_accept4,     SYS_openat,
#ifdef SYS_poll
        SYS_poll,  SYS_select,   SYS_epoll_wait,  SYS_accept,   SYS_open,
#endif
    };
    return calls;
}

bool WaitUntilBlocked(pid_t tid, std::chrono::milliseconds bound,
                      const std::function<bool()>& gaveUp) {
    return WaitUntilBlockedIn(tid, IoWaitCalls(), bound, gaveUp);
}

bool WaitUntilBlockedIn(pid_t tid, const std::vector<long>& calls, std::chrono::milliseconds bound,
                        const std::function<bool()>& gaveUp) {
    bool finished = false;
    const bool blocked = WaitUntil(
        [&] {
            // Both outcomes end the poll with true, so `finished` tells them apart: a thread that
            // gave up makes the result false.
            finished = gaveUp && gaveUp();
            const long call = SleepingIn(tid);
            return finished || std::find(calls.begin(), calls.end(), call) != calls.end();
        },
        bound);
    return blocked && !finished;
}

bool WaitUntilAnotherThreadBlocked(std::chrono::milliseconds bound) {
    const pid_t self = ThisThreadId();
    const std::vector<long>& calls = IoWaitCalls();
    return WaitUntil(
        [&] {
            std::error_code ignored;
            for (const auto& task :
                 std::filesystem::directory_iterator("/proc/self/task", ignored)) {
                const pid_t tid = static_cast<pid_t>(std::atol(task.path().filename().c_str()));
                // The caller gets -1, which is not in the list, so it cannot count itself.
                const long call = tid == self ? -1 : SleepingIn(tid);
                if (std::find(calls.begin(), calls.end(), call) != calls.end()) {
                    return true;
                }
            }
            return false;
        },
        bound);
}

}  // namespace pv::testkit
