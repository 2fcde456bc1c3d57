// A form timer over the Runtime: Interval and Enabled as the forms know
// them. Enabling (again) or changing the interval restarts the count; an
// interval of 0 never ticks. A tick that throws is caught here: the first
// failure after a good tick shows one message box, later ones are only
// logged, so a timer that keeps failing never piles up boxes. A tick does not
// start again while the previous one still runs (for example while it shows
// a box).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/runtime.h"

namespace pv::ui {

class Timer {
public:
    Timer(Runtime& runtime, std::string name, std::function<void()> onTick);
    ~Timer();
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    void SetInterval(Milliseconds interval);
    Milliseconds Interval() const { return interval_; }
    void SetEnabled(bool enabled);
    bool Enabled() const { return enabled_; }
    const std::string& Name() const { return name_; }

private:
    void Restart();
    void Tick();

    Runtime& runtime_;
    std::string name_;
    std::function<void()> onTick_;
    std::unique_ptr<TimerSlot> slot_;
    Milliseconds interval_{0};
    bool enabled_ = false;
    bool ticking_ = false;
    bool failing_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace pv::ui
