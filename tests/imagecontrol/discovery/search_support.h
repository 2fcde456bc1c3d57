// Helpers of the search tests: the reports a search makes, recorded with
// waits on them, and a thread starter like the control's worker set (every
// thread gets a stop token; the starter stops and joins them when it goes).
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "imagecontrol/discovery/lan_search.h"

namespace pv::discovery::test {

class RecordedReports {
public:
    SearchReports reports() {
        return {[this](std::size_t size) {
                    std::lock_guard lock(mutex_);
                    found_.push_back(size);
                    changed_.notify_all();
                },
                [this](int32_t status) {
                    std::lock_guard lock(mutex_);
                    ends_.push_back(status);
                    changed_.notify_all();
                }};
    }
    std::vector<int32_t> ends() const {
        std::lock_guard lock(mutex_);
        return ends_;
    }
    std::vector<std::size_t> found() const {
        std::lock_guard lock(mutex_);
        return found_;
    }
    bool WaitForEnds(std::size_t n, std::chrono::milliseconds timeout) const {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, timeout, [&] { return ends_.size() >= n; });
    }

private:
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::vector<int32_t> ends_;
    std::vector<std::size_t> found_;
};

class TestThreads {
public:
    ~TestThreads() { StopAndJoin(); }

    // A starter whose `refuse(name)` tells which starts fail.
    SearchThreadStarter starter(std::function<bool(const std::string&)> refuse = {}) {
        return [this, refuse](std::string name, std::function<void(std::stop_token)> body) {
            if (refuse && refuse(name)) {
                return false;
            }
            std::lock_guard lock(mutex_);
            threads_.emplace_back(std::move(body));
            return true;
        };
    }
    void StopAndJoin() {
        std::vector<std::jthread> threads;
        {
            std::lock_guard lock(mutex_);
            threads.swap(threads_);
        }
        for (std::jthread& t : threads) {
            t.request_stop();
        }
        threads.clear();  // joins
    }

private:
    std::mutex mutex_;
    std::vector<std::jthread> threads_;
};

}  // namespace pv::discovery::test
