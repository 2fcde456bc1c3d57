// The loop of the image acquisition thread: pass after pass it runs the
// family's fetcher and reacts to its result (retry, pause, count a finished
// session, report a refused login or a missing first image, or end), ends a
// recording whose frames are lost, and on its way out tidies up and reports
// event 0.
#pragma once

#include <chrono>
#include <memory>
#include <stop_token>

#include "imagecontrol/control/acquisition_thread.h"
#include "imagecontrol/control/server_state.h"

namespace pv::imagecontrol {

// The loop's waits. Tests shorten them.
struct AcquisitionTiming {
    // A recording is closed (event 1000) when every pass has failed for
    // longer than this, measured on the monotonic clock.
    std::chrono::milliseconds lostFramesAfter{180000};
    // After a refusal or a missing first image.
    std::chrono::milliseconds refusalPause{1000};
    // After 100 finished sessions (event 20).
    std::chrono::milliseconds sessionPause{3000};
    // A pass that failed (result 0 or 2) sooner than this after its start
    // waits out the rest before the next pass, so a camera that refuses at
    // once is not connected to thousands of times a second.
    std::chrono::milliseconds fastFailSpacing{1000};
};

// The thread's whole life: start steps, the loop, the exit steps (event 0,
// Status 0).
void RunAcquisition(ServerState& s, std::stop_token stop, const FetcherLookup& fetchers,
                    const AcquisitionTiming& timing = {});

}  // namespace pv::imagecontrol
