#include "imagecontrol/control/acquisition_thread.h"

#include <string>

#include "imagecontrol/control/debug_output.h"

namespace pv::imagecontrol {

Fetcher FetcherFor(int32_t family) {
    switch (family) {
        // The fetchers of families 0, 1, 2, 4 and 50 plug in here. Families
        // 3 and 5 (and unknown values) have none: their video is shown by
        // other means, so the thread ends at once.
        default:
            return {};
    }
}

namespace {

// One acquisition session until EndRun, a stop result or the end of the
// control. Returns when the loop is left.
void AcquisitionLoop(ServerState& s, std::stop_token stop, const FetcherLookup& fetchers) {
    for (;;) {
        DebugOutput("Loop");
        if (s.EndRun.load() == kEndRunRequested || stop.stop_requested()) {
            return;
        }
        if (s.RecordRequest.load() == 0) {
            s.CloseRecordingFile(true);
            s.Status = kStatusRunning;
        }
        const int32_t family = s.Protocol.load();
        DebugOutput(s.RemoteHost.get() + " Choose protocol:" + std::to_string(family));
        int result = kFetchStop;
        if (Fetcher fetch = fetchers(family)) {
            result = fetch(s, stop);
        }
        DebugOutput("Get image frame return value:" + std::to_string(result));
        if (s.EndRun.load() == kEndRunRequested) {
            return;
        }
        // The reactions to the other results come with the fetchers.
        if (result == kFetchStop || result == kFetchEndRequested || result == kFetchLoginRefused) {
            if (result == kFetchLoginRefused) {
                s.CameraSocket.CloseConnection();
                s.PostImageEvent(kEventLoginRefused);
            }
            return;
        }
    }
}

}  // namespace

void AcquisitionThread(const std::shared_ptr<ServerState>& state, std::stop_token stop,
                       const FetcherLookup& fetchers) {
    ServerState& s = *state;
    DebugOutput("Thread Run!!");
    s.LastMailTime = 0;
    s.FirstImagePending = 1;
    s.FailedPasses = 0;
    s.CameraSocket.CloseConnection();
    DebugOutput("I will into getting image frame loop");
    DebugOutput("Status = " + std::to_string(s.Status.load()) +
                " : EndRun = " + std::to_string(s.EndRun.load()));

    AcquisitionLoop(s, stop, fetchers);

    // Leaving: repaint the drawing target, end the session, close a
    // recording the host no longer gets frames for, and report the end.
    s.Post(kMsgRepaint);
    s.CameraSocket.CloseConnection();
    s.CloseRecordingFile(true);
    s.RecordRequest = 0;
    s.PostImageEvent(kEventThreadEnded);
    s.Status = kStatusIdle;
    DebugOutput(s.BKText.get() + "  Close GetImage Thread OK");
    DebugOutput("Thread Stop!!");
}

}  // namespace pv::imagecontrol
