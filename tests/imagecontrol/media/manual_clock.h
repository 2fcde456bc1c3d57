// A clock the test moves by hand: the tick count and the calendar time
// advance only when told (a pause of the code under test advances the tick
// count by its length), and the local time is UTC, so names are the same
// on every machine.
#pragma once

#include <atomic>
#include <chrono>
#include <ctime>

#include "imagecontrol/media/media_clock.h"

namespace pv::imagecontrol::media::testing {

// A clock whose local time is UTC.
class UtcClock : public Clock {
public:
    std::tm LocalTime(int64_t time) const override {
        const std::time_t t = static_cast<std::time_t>(time);
        std::tm utc{};
        ::gmtime_r(&t, &utc);
        return utc;
    }
};

class ManualClock final : public UtcClock {
public:
    explicit ManualClock(uint32_t tick = 100000, int64_t now = 1704067200 /* 2024-01-01 */)
        : tick_(tick), now_(now) {}

    uint32_t TickMs() const override { return tick_.load(); }
    int64_t Now() const override { return now_.load(); }
    void Sleep(std::chrono::milliseconds duration) override {
        tick_ += static_cast<uint32_t>(duration.count());
        slept_ += duration.count();
    }

    void Advance(std::chrono::milliseconds duration) {
        tick_ += static_cast<uint32_t>(duration.count());
    }
    void AdvanceSeconds(int64_t seconds) { now_ += seconds; }
    void SetTick(uint32_t tick) { tick_ = tick; }
    long sleptMs() const { return slept_.load(); }

private:
    std::atomic<uint32_t> tick_;
    std::atomic<int64_t> now_;
    std::atomic<long> slept_{0};
};

}  // namespace pv::imagecontrol::media::testing
