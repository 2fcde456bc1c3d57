// The worker threads of one control. Every worker is started through this
// set and stays tracked until it has ended and been joined, so that the owner
// can ask all of them to end and wait for them within a bound.
//
// A worker gets only what it captures (the control's shared state, never the
// control itself) and a stop token. A worker that has not ended when the
// bound passes is detached; because it holds shared ownership of everything
// it touches, and control libraries are never unloaded, it can
// finish later without touching freed memory.
//
// Use the set from the owner thread only.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

namespace pv::imagecontrol {

class WorkerSet {
public:
    using Body = std::function<void(std::stop_token)>;
    using Clock = std::chrono::steady_clock;

    WorkerSet() = default;
    // Stops the workers without waiting: those still running are detached.
    // Owners call StopAll with their bound first.
    ~WorkerSet();
    WorkerSet(const WorkerSet&) = delete;
    WorkerSet& operator=(const WorkerSet&) = delete;

    // Runs `body` on a new thread. A nonzero id, or 0 when no thread could be
    // created. Ended workers are joined on the way.
    uint32_t Start(std::string name, Body body);
    // True while the worker's body has not returned (false for an unknown id).
    bool Running(uint32_t id) const;
    // Waits up to `timeout` for the worker to end; true when it has ended.
    bool WaitFor(uint32_t id, std::chrono::milliseconds timeout);
    // Signals every worker's stop token.
    void RequestStopAll();
    // Signals every stop token, waits until all workers have ended or the
    // deadline has passed, joins those that ended and detaches the others.
    // Returns the number detached.
    std::size_t StopAll(Clock::time_point deadline);
    // Workers not yet joined.
    std::size_t size() const { return entries_.size(); }

private:
    struct Slot {
        mutable std::mutex mutex;
        std::condition_variable ended;
        bool done = false;
    };
    struct Entry {
        uint32_t id = 0;
        std::string name;
        std::thread thread;
        std::shared_ptr<Slot> slot;
    };

    static bool Done(const Slot& slot);
    void ReapEnded();
    void DetachAll();

    std::vector<Entry> entries_;
    std::stop_source stop_;
    uint32_t nextId_ = 1;
};

}  // namespace pv::imagecontrol
