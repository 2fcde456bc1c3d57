// The clocks that motion detection and the recording go by: a millisecond
// tick count for pacing and frame positions, the calendar time in whole
// seconds for holds, splits and file names, and the pauses the recording
// takes. One interface, so that tests can drive time by hand.
#pragma once

#include <chrono>
#include <cstdint>
#include <ctime>

namespace pv::imagecontrol::media {

class Clock {
public:
    virtual ~Clock() = default;
    // Milliseconds since an arbitrary start; wraps around after 49.7 days
    // (differences are taken unsigned).
    virtual uint32_t TickMs() const = 0;
    // Calendar time: whole seconds since 1970-01-01 00:00 UTC.
    virtual int64_t Now() const = 0;
    // The local date and time of a calendar time.
    virtual std::tm LocalTime(int64_t time) const;
    virtual void Sleep(std::chrono::milliseconds duration) = 0;
};

// The system's clocks: the monotonic clock for the tick count, the real
// time and the local time zone for the calendar.
class SystemClock final : public Clock {
public:
    uint32_t TickMs() const override;
    int64_t Now() const override;
    void Sleep(std::chrono::milliseconds duration) override;
};

// One system clock for every control.
Clock& DefaultClock();

}  // namespace pv::imagecontrol::media
