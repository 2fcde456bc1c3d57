/*
 * Runs a named handler through a timer slot of the runtime. Both setters go through Restart, which
 * starts the slot only when the timer is enabled and its interval is above zero. A tick that
 * arrives during another is dropped.
 */
#include "platform/ui/timer.h"

#include "platform/ui/entry_point.h"

namespace pv::ui {

Timer::Timer(Runtime& runtime, std::string name, std::function<void()> onTick)
    : runtime_(runtime),
      name_(std::move(name)),
      onTick_(std::move(onTick)),
      slot_(runtime.CreateTimer([this] { Tick(); })) {}

Timer::~Timer() {
    *alive_ = false;
    slot_->Stop();
}

void Timer::SetInterval(Milliseconds interval) {
    interval_ = interval < Milliseconds(0) ? Milliseconds(0) : interval;
    Restart();
}

void Timer::SetEnabled(bool enabled) {
    enabled_ = enabled;
    Restart();
}

void Timer::Restart() {
    if (enabled_ && interval_ > Milliseconds(0)) {
        slot_->Start(interval_);
    } else {
        slot_->Stop();
    }
}

void Timer::Tick() {
    if (ticking_ || !enabled_) {
        return;
    }
    ticking_ = true;
    // The handler may destroy this timer (a form unloaded from its own tick).
    std::shared_ptr<bool> alive = alive_;
    const std::string problem = RunGuarded(name_, onTick_);
    if (!*alive) {
        return;
    }
    if (problem.empty()) {
        failing_ = false;
    } else if (!failing_) {
        // Only the first of several failures in a row is shown; a successful tick rearms the
        // message.
        failing_ = true;
        runtime_.MsgBox(name_ + ": " + problem, vbCritical);
        if (!*alive) {
            return;
        }
    }
    ticking_ = false;
}

}  // namespace pv::ui
