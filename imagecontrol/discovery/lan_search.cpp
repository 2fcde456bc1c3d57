/*
 * Runs a multicast and a broadcast camera search into one shared device list, either in turn on
 * the caller's thread or side by side on two started threads. A new SearchDevice call first stops
 * a threaded search that is still running and waits for it, then clears the list. The threads
 * share the records and one Run, which carries the stop request to both and counts them as they
 * finish; the later one reports the end.
 */
#include "imagecontrol/discovery/lan_search.h"

#include <thread>

#include "imagecontrol/discovery/searches.h"

namespace pv::discovery {

namespace {

constexpr std::chrono::milliseconds kStopSearchPause{100};

// The sync flag is read at each find, not when the reporter is made; while it is nonzero, finds
// are listed without a report.
DeviceFound FoundReporter(const std::shared_ptr<SearchRecords>& records,
                          const SearchReports& reports) {
    if (!reports.deviceFound) {
        return {};
    }
    return [records, report = reports.deviceFound](std::size_t size) {
        if (records->syncSearch == 0) {
            report(size);
        }
    };
}

int32_t MulticastOn(const std::shared_ptr<SearchRecords>& records, const SearchReports& reports,
                    const SearchSettings& settings, std::stop_token stop) {
    return RunMulticastSearch(
        {records->devices, records->localTags, settings.adapters, FoundReporter(records, reports),
         settings.multicastEndpoint, settings.multicastWait},
        stop);
}

int32_t BroadcastOn(const std::shared_ptr<SearchRecords>& records, const SearchReports& reports,
                    const SearchSettings& settings, const std::string& searchAddress,
                    std::stop_token stop) {
    return RunBroadcastSearch({records->searchSocket, records->searchStop, records->udpSequence,
                               records->devices, searchAddress, FoundReporter(records, reports),
                               settings.broadcastTarget, settings.broadcastWait},
                              stop);
}

}  // namespace

// One threaded search: its stop request and the count of searches not yet
// done. The second to finish reports the end.
class LanSearch::Run {
public:
    explicit Run(std::function<void(int32_t)> searchEnded) : searchEnded_(std::move(searchEnded)) {}

    std::stop_source stop;

    // Called once per search. The first call takes pending_ from 2 to 1 and its result is dropped;
    // the second reaches 0 and reports its own, so a multicast that ends last reports 0 even after
    // a broadcast result of -1.
    void Finish(int32_t result) {
        {
            std::lock_guard lock(mutex_);
            if (--pending_ > 0) {
                return;
            }
        }
        // Called without the lock, so the callback may ask Ended(). ended_ is set afterwards, so a
        // WaitEnded that gives true means the callback has returned.
        if (searchEnded_) {
            searchEnded_(result);
        }
        {
            std::lock_guard lock(mutex_);
            ended_ = true;
        }
        endedChanged_.notify_all();
    }

    bool Ended() const {
        std::lock_guard lock(mutex_);
        return ended_;
    }

    bool WaitEnded(std::chrono::milliseconds bound) {
        std::unique_lock lock(mutex_);
        return endedChanged_.wait_for(lock, bound, [this] { return ended_; });
    }

private:
    std::function<void(int32_t)> searchEnded_;
    mutable std::mutex mutex_;
    std::condition_variable endedChanged_;
    int pending_ = 2;
    bool ended_ = false;
};

LanSearch::LanSearch(std::shared_ptr<SearchRecords> records, SearchReports reports,
                     SearchThreadStarter startThread, SearchSettings settings)
    : records_(std::move(records)),
      reports_(std::move(reports)),
      startThread_(std::move(startThread)),
      settings_(std::move(settings)) {}

// Asks for the stop but does not wait; the threads keep the records and the run alive through
// their own shared pointers.
LanSearch::~LanSearch() {
    StopRunning();
}

std::optional<int32_t> LanSearch::SearchDevice(int32_t mode, const std::string& searchAddress) {
    if (mode != 0 && mode != 1) {
        return std::nullopt;
    }
    const bool threaded = mode == 1;
    // The old threads append to the same list, so they must be done before it is cleared. If they
    // outlast stopBound, the list is left alone.
    if (!EndRunning()) {
        if (threaded && reports_.searchEnded) {
            reports_.searchEnded(0);
        }
        return 0;
    }
    records_->syncSearch = threaded ? 0 : 1;
    records_->devices.Clear();
    if (!threaded) {
        MulticastOn(records_, reports_, settings_, {});
        return BroadcastOn(records_, reports_, settings_, searchAddress, {});
    }

    auto run = std::make_shared<Run>(reports_.searchEnded);
    running_ = run;
    // A thread body holds only shared state and copies, never this object.
    // When the owner goes away (its worker stop), both searches are stopped.
    const auto stopBoth = [run, records = records_] {
        run->stop.request_stop();
        records->searchSocket.CloseConnection();
    };
    const bool multicastStarted =
        startThread_ &&
        startThread_("multicast search", [run, stopBoth, records = records_, reports = reports_,
                                          settings = settings_](std::stop_token ownerStop) {
            // Runs stopBoth at once if the owner has already asked for a stop.
            const std::stop_callback onOwnerGone(ownerStop, stopBoth);
            MulticastOn(records, reports, settings, run->stop.get_token());
            run->Finish(0);
        });
    if (!multicastStarted) {
        // A search that did not start must still be counted, or pending_ would stay at 1 and the
        // run would never end.
        run->Finish(0);
    }
    const bool broadcastStarted =
        startThread_ &&
        startThread_(
            "broadcast search", [run, stopBoth, records = records_, reports = reports_,
                                 settings = settings_, searchAddress](std::stop_token ownerStop) {
                const std::stop_callback onOwnerGone(ownerStop, stopBoth);
                run->Finish(
                    BroadcastOn(records, reports, settings, searchAddress, run->stop.get_token()));
            });
    if (!broadcastStarted) {
        run->Finish(0);
    }
    return broadcastStarted ? -1 : 0;
}

int32_t LanSearch::SearchCameraMulticast() {
    records_->devices.Clear();
    MulticastOn(records_, reports_, settings_, {});
    return static_cast<int32_t>(records_->devices.Count());
}

int32_t LanSearch::StopSearch() {
    // Aimed at the broadcast: the run's stop token is untouched, so a threaded multicast goes on.
    records_->searchStop = 0;
    records_->searchSocket.CloseConnection();
    std::this_thread::sleep_for(kStopSearchPause);
    return -1;
}

void LanSearch::StopRunning() {
    if (running_ && !running_->Ended()) {
        // The flag alone would not do: RunBroadcastSearch sets it to 1 at its start, which would
        // undo an earlier stop.
        running_->stop.request_stop();
        records_->searchStop = 0;
        records_->searchSocket.CloseConnection();
    }
}

bool LanSearch::Running() const {
    return running_ && !running_->Ended();
}

bool LanSearch::EndRunning() {
    if (!Running()) {
        return true;
    }
    StopRunning();
    return running_->WaitEnded(settings_.stopBound);
}

}  // namespace pv::discovery
