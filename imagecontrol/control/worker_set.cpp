/*
 * Runs each body on its own thread, hands it a token from one shared stop source and learns of its
 * end through a slot that thread and entry both hold. Starting, waiting and stopping also join the
 * threads that have ended. Only the slot's flag is locked, not the entry list, so calls on one set
 * must not overlap.
 */
#include "imagecontrol/control/worker_set.h"

#include <algorithm>
#include <system_error>

namespace pv::imagecontrol {

// Does not wait for running bodies: they are detached, because destroying a joinable std::thread
// terminates the process.
WorkerSet::~WorkerSet() {
    RequestStopAll();
    ReapEnded();
    DetachAll();
}

bool WorkerSet::Done(const Slot& slot) {
    std::lock_guard lock(slot.mutex);
    return slot.done;
}

// Returns 0 when the system gives no thread. The id counter wraps to 1, so 0 stays free for that.
uint32_t WorkerSet::Start(std::string name, Body body) {
    ReapEnded();
    auto slot = std::make_shared<Slot>();
    Entry entry;
    entry.id = nextId_++;
    if (nextId_ == 0) {
        nextId_ = 1;
    }
    entry.name = std::move(name);
    entry.slot = slot;
    try {
        entry.thread =
            std::thread([slot, body = std::move(body), token = stop_.get_token()]() mutable {
                body(token);
                // Release everything the body captured before reporting the
                // end, so that a joined worker holds nothing any more.
                body = nullptr;
                std::lock_guard lock(slot->mutex);
                slot->done = true;
                slot->ended.notify_all();
            });
    } catch (const std::system_error&) {
        return 0;
    }
    entries_.push_back(std::move(entry));
    return entries_.back().id;
}

bool WorkerSet::Running(uint32_t id) const {
    const auto it =
        std::find_if(entries_.begin(), entries_.end(), [id](const Entry& e) { return e.id == id; });
    return it != entries_.end() && !Done(*it->slot);
}

// An unknown id counts as ended, since reaped entries are gone from the list.
bool WorkerSet::WaitFor(uint32_t id, std::chrono::milliseconds timeout) {
    const auto it =
        std::find_if(entries_.begin(), entries_.end(), [id](const Entry& e) { return e.id == id; });
    if (it == entries_.end()) {
        return true;
    }
    // Own reference: ReapEnded may erase the entry while the mutex is still in use here.
    std::shared_ptr<Slot> slot = it->slot;
    std::unique_lock lock(slot->mutex);
    const bool ended = slot->ended.wait_for(lock, timeout, [&] { return slot->done; });
    // ReapEnded locks this same mutex through Done, so holding it would deadlock.
    lock.unlock();
    if (ended) {
        ReapEnded();
    }
    return ended;
}

void WorkerSet::RequestStopAll() {
    stop_.request_stop();
}

// All workers share one deadline. Those still running then are detached, and their number is
// returned.
std::size_t WorkerSet::StopAll(Clock::time_point deadline) {
    RequestStopAll();
    for (Entry& entry : entries_) {
        std::unique_lock lock(entry.slot->mutex);
        entry.slot->ended.wait_until(lock, deadline, [&] { return entry.slot->done; });
    }
    ReapEnded();
    const std::size_t left = entries_.size();
    DetachAll();
    return left;
}

void WorkerSet::ReapEnded() {
    auto ended = std::stable_partition(entries_.begin(), entries_.end(),
                                       [](const Entry& e) { return !Done(*e.slot); });
    for (auto it = ended; it != entries_.end(); ++it) {
        // The body has returned; only the thread's last instructions remain.
        it->thread.join();
    }
    entries_.erase(ended, entries_.end());
}

void WorkerSet::DetachAll() {
    if (entries_.empty()) {
        return;
    }
    // Detached workers keep running on code of this library; the class
    // registry's loader never unloads a control library, so the code stays.
    for (Entry& entry : entries_) {
        entry.thread.detach();
    }
    entries_.clear();
}

}  // namespace pv::imagecontrol
