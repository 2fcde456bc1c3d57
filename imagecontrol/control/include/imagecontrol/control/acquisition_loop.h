// The image acquisition thread: from Run until it ends, pass after pass it
// runs the family's fetcher and reacts to its result (retry, pause, count a
// finished session, report a refused login or a missing first image, or
// end), ends a recording whose frames are lost, and on its way out tidies up
// and reports event 0.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <stop_token>

#include "imagecontrol/control/control_records.h"
#include "imagecontrol/control/fetch_link.h"
#include "imagecontrol/fetch/fetch_context.h"

namespace pv::imagecontrol {

using fetch::FamilyFetcher;
using fetch::FetchContext;
using fetch::Fetcher;
using fetch::FetchResult;
using fetch::kFetchEndRequested;
using fetch::kFetchLoginRefused;
using fetch::kFetchNoFirstImage;
using fetch::kFetchNoSession;
using fetch::kFetchSessionEnded;
using fetch::kFetchStop;

// Picks the fetcher of a family at each pass; an empty one means none.
using FetcherLookup = std::function<FamilyFetcher(int32_t family)>;

// The fetcher of a family: family 0's session, the HTTP families 1, 2, 4 and
// 50; none for the
// families that show no pictures through this thread (3, 5, unknown values)
// or whose fetcher is not part of the control yet.
FamilyFetcher FetcherFor(int32_t family);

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

// What the acquisition thread works with.
struct AcquisitionContext {
    AcquisitionContext(const ControlRecords& records, const WindowPoster& poster);

    std::shared_ptr<SessionState> session;
    std::shared_ptr<RecordingState> recording;
    std::shared_ptr<MailState> mail;
    std::shared_ptr<const ConnectionSettings> connection;  // family and host of each pass
    std::shared_ptr<const WindowAppearance> appearance;    // names the control in diagnostics
    std::shared_ptr<const frames::FramePipeline> frames;   // its picture counts in diagnostics
    WindowPoster poster;
    FetchLink link;
    // Set by the thread as it lets go of the session, just before it reports
    // event 0: from then on it touches neither the session nor the frames,
    // so a new thread may start at once.
    std::atomic<bool> released{false};
};

// The thread's whole life: start steps, the loop, the exit steps (Status 0,
// then event 0, so that a host that restarts the camera on event 0 always
// finds the control idle).
void RunAcquisition(AcquisitionContext& context, std::stop_token stop,
                    const FetcherLookup& fetchers, const AcquisitionTiming& timing = {});

}  // namespace pv::imagecontrol
