/*
 * Supplies local time, a millisecond tick, wall-clock seconds and sleep from the system's clocks,
 * through one shared default instance.
 */
#include "imagecontrol/media/media_clock.h"

#include <thread>

namespace pv::imagecontrol::media {

std::tm Clock::LocalTime(int64_t time) const {
    const std::time_t t = static_cast<std::time_t>(time);
    std::tm local{};
    ::localtime_r(&t, &local);
    return local;
}

// The cut to 32 bits makes the tick wrap after about 49.7 days, so compare ticks only by unsigned
// subtraction.
uint32_t SystemClock::TickMs() const {
    const auto since = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

int64_t SystemClock::Now() const {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

void SystemClock::Sleep(std::chrono::milliseconds duration) {
    std::this_thread::sleep_for(duration);
}

Clock& DefaultClock() {
    static SystemClock clock;
    return clock;
}

}  // namespace pv::imagecontrol::media
