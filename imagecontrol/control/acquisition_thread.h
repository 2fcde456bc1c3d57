// The image acquisition thread: from Run until it ends by itself, it runs the
// family's fetcher pass after pass and reports through posted image events.
#pragma once

#include <functional>
#include <memory>
#include <stop_token>

#include "imagecontrol/control/server_state.h"

namespace pv::imagecontrol {

// Result codes of a fetcher, as the loop reacts to them.
enum FetchResult : int {
    kFetchStop = -1,         // leave the loop; also "no fetcher for the family"
    kFetchNoSession = 0,     // connect or request failed: retry at once
    kFetchEndRequested = 1,  // EndRun was seen
    kFetchSessionEnded = 2,  // a session ended normally: next pass at once
    kFetchLoginRefused = 5,
    kFetchNoFirstImage = 6,
};

// A family's fetcher: connects, hands frames to the frame pipeline until its
// session ends, and returns a FetchResult.
using Fetcher = std::function<int(ServerState& state, std::stop_token stop)>;
// Picks the fetcher of a family at each pass; an empty one means none.
using FetcherLookup = std::function<Fetcher(int32_t family)>;

// The fetcher of a family, or none when the family shows no pictures through
// this thread (3, 5, unknown values) or its fetcher is not part of the
// control yet.
Fetcher FetcherFor(int32_t family);

// The thread's body.
void AcquisitionThread(const std::shared_ptr<ServerState>& state, std::stop_token stop,
                       const FetcherLookup& fetchers);

}  // namespace pv::imagecontrol
