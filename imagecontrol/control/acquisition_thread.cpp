#include "imagecontrol/control/acquisition_thread.h"

#include "imagecontrol/control/acquisition_loop.h"
#include "imagecontrol/fetch/http_fetchers.h"

namespace pv::imagecontrol {

Fetcher FetcherFor(int32_t family) {
    // The HTTP families 1, 2, 4 and 50. Family 0 plugs in here with its own
    // session; families 3 and 5 (and unknown values) have none: their video
    // is shown by other means, so the thread ends at once.
    return fetch::HttpFetcherFor(family);
}

void AcquisitionThread(const std::shared_ptr<ServerState>& state, std::stop_token stop,
                       const FetcherLookup& fetchers) {
    RunAcquisition(*state, std::move(stop), fetchers);
}

}  // namespace pv::imagecontrol
