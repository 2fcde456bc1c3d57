// SearchDevice, SearchCameraMulticast and StopSearch: the two searches run
// together (threaded mode) or one after the other (synchronous mode) into
// the found-device list, and a threaded search ends with exactly one
// end report, however its threads fared:
//
// - each thread, when its search is done, marks itself done; the one that
//   finishes second reports the end with its own search's result (the
//   multicast search's is 0);
// - a thread that cannot be started counts as done at once with result 0,
//   so the other one still reports the end, and when neither starts the
//   call reports it itself;
// - a second SearchDevice while one runs first stops the running one and
//   waits for its end report (bounded); when it does not end in time, the
//   new search does not start, its result is 0 and its end is reported at
//   once with status 0.
//
// Reports leave through SearchReports (the control posts them to its
// window); nothing here calls the host.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>

#include "imagecontrol/discovery/device_list.h"
#include "imagecontrol/discovery/local_adapters.h"
#include "imagecontrol/discovery/local_tag_table.h"
#include "imagecontrol/discovery/multicast_channel.h"
#include "imagecontrol/discovery/udp_exchange.h"
#include "pv/net/socket_client.h"

namespace pv::discovery {

// What the searches share with the control's members. Held by shared
// ownership, so a search thread that outlives the control still touches
// valid memory.
struct SearchRecords {
    DeviceList devices;
    LocalTagTable localTags;
    std::atomic<uint16_t> udpSequence{0};  // the control's one UDP request counter
    net::SocketClient searchSocket;        // the broadcast search's; StopSearch closes it
    std::atomic<int32_t> searchStop{0};
    std::atomic<int32_t> syncSearch{1};  // set: no device-found reports
};

struct SearchReports {
    std::function<void(std::size_t listSize)> deviceFound;  // image event 27
    std::function<void(int32_t status)> searchEnded;        // EndSearchDevice
};

// Starts `body` on a thread of its own; false when no thread could be made.
// The stop token is signalled when the owner goes away.
using SearchThreadStarter =
    std::function<bool(std::string name, std::function<void(std::stop_token)> body)>;

struct SearchSettings {
    ExchangeTarget broadcastTarget = BroadcastTarget();
    MulticastEndpoint multicastEndpoint;
    std::chrono::milliseconds broadcastWait{6000};
    std::chrono::milliseconds multicastWait{5000};
    // How long a second SearchDevice waits for the running one to end.
    std::chrono::milliseconds stopBound{3000};
    LocalAddressReader adapters = [] { return ReadLocalAddresses(); };
};

class LanSearch {
public:
    LanSearch(std::shared_ptr<SearchRecords> records, SearchReports reports,
              SearchThreadStarter startThread, SearchSettings settings = {});
    // Stops a running threaded search without waiting for it.
    ~LanSearch();
    LanSearch(const LanSearch&) = delete;
    LanSearch& operator=(const LanSearch&) = delete;

    // Mode 0: both searches on the calling thread, the broadcast search's
    // result. Mode 1: both on threads; -1 when the broadcast thread started.
    // Another mode: nullopt (nothing happens).
    std::optional<int32_t> SearchDevice(int32_t mode, const std::string& searchAddress);
    // Empties the list, runs the multicast search on the calling thread and
    // returns the list's size.
    int32_t SearchCameraMulticast();
    // Ends a running broadcast search's wait at once; -1.
    int32_t StopSearch();
    // Asks a running threaded search to end (both searches) without waiting.
    void StopRunning();
    // True while a threaded search has not reported its end.
    bool Running() const;

private:
    class Run;

    // Stops the running threaded search and waits for its end report within
    // the bound; true when none runs any more.
    bool EndRunning();

    std::shared_ptr<SearchRecords> records_;
    SearchReports reports_;
    SearchThreadStarter startThread_;
    SearchSettings settings_;
    std::shared_ptr<Run> running_;  // the last threaded search
};

}  // namespace pv::discovery
