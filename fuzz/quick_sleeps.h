// Fixed pauses of the code under test pass at once on the threads that ask
// for it. The camera dialogues pause by the cameras' timing (a second after a
// request, before the reply is read; half a second between attempts); in a
// fuzz target the peer's whole answer is there from the start, so the pauses
// only keep the fuzzer at one input a second. Waits for data (poll, receive
// time-outs) are not touched: they end with the peer's data or its close.
//
// Include in the one source of a fuzz target: it replaces the C library's
// nanosleep and clock_nanosleep for the whole program, and sleeps on every
// other thread (the fuzzer's own among them) are kept as they are.
#pragma once

#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>
#include <cerrno>

namespace pv::fuzzing {

inline thread_local bool tQuickSleeps = false;

// From now on, relative sleeps of the calling thread return at once.
inline void QuickSleepsOnThisThread() {
    tQuickSleeps = true;
}

}  // namespace pv::fuzzing

extern "C" int clock_nanosleep(clockid_t clock, int flags, const timespec* request,
                               timespec* remaining) {
    if (pv::fuzzing::tQuickSleeps && flags == 0) {
        return 0;
    }
    const long result = ::syscall(SYS_clock_nanosleep, clock, flags, request, remaining);
    return result == 0 ? 0 : errno;
}

extern "C" int nanosleep(const timespec* request, timespec* remaining) {
    if (pv::fuzzing::tQuickSleeps) {
        return 0;
    }
    return static_cast<int>(::syscall(SYS_clock_nanosleep, CLOCK_REALTIME, 0, request, remaining));
}
