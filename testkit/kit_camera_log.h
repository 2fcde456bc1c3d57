// What a kit camera of the LAN protocols keeps besides its own state: every
// request as it arrived, and the faults a test asked for, handed out to the
// replies they are due for. Safe from the camera's thread and the test's.
#pragma once

#include <netinet/in.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <vector>

namespace pv::testkit {

struct KitRequest {
    std::vector<uint8_t> bytes;
    sockaddr_in from{};
};

template <typename Kind>
class KitCameraLog {
public:
    struct Fault {
        Kind kind;
        bool followWithGood = false;           // the correct reply right after
        std::optional<uint16_t> onlySequence;  // only for replies to this sequence
    };

    void Inject(const Fault& fault, int count) {
        std::lock_guard lock(mutex_);
        for (int i = 0; i < count; ++i) {
            faults_.push_back(fault);
        }
    }

    std::vector<KitRequest> Requests() const {
        std::lock_guard lock(mutex_);
        return requests_;
    }

    bool WaitForRequests(std::size_t n, std::chrono::milliseconds timeout) const {
        std::unique_lock lock(mutex_);
        return requestCame_.wait_for(lock, timeout, [&] { return requests_.size() >= n; });
    }

    // Records a request that has been dealt with; when a reply goes out, the
    // first fault due for the request's sequence is taken from the queue.
    std::optional<Fault> Record(KitRequest request, uint16_t sequence, bool replying) {
        std::optional<Fault> due;
        {
            std::lock_guard lock(mutex_);
            requests_.push_back(std::move(request));
            const auto it = std::find_if(faults_.begin(), faults_.end(), [&](const Fault& f) {
                return !f.onlySequence || *f.onlySequence == sequence;
            });
            if (replying && it != faults_.end()) {
                due = *it;
                faults_.erase(it);
            }
        }
        requestCame_.notify_all();
        return due;
    }

private:
    mutable std::mutex mutex_;
    mutable std::condition_variable requestCame_;
    std::vector<KitRequest> requests_;
    std::deque<Fault> faults_;
};

}  // namespace pv::testkit
