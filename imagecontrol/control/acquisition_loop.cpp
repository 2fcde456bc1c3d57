#include "imagecontrol/control/acquisition_loop.h"

#include <optional>
#include <string>
#include <thread>

#include "imagecontrol/control/debug_output.h"

namespace pv::imagecontrol {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr int kSessionsBeforePause = 100;

bool Ending(const ServerState& s, const std::stop_token& stop) {
    return s.EndRun.load() == kEndRunRequested || stop.stop_requested();
}

// Sleeps up to `duration`; returns early when the thread is asked to end.
void Pause(const ServerState& s, const std::stop_token& stop, Clock::duration duration) {
    const Clock::time_point until = Clock::now() + duration;
    while (!Ending(s, stop)) {
        const Clock::time_point now = Clock::now();
        if (now >= until) {
            return;
        }
        std::this_thread::sleep_for(std::min<Clock::duration>(until - now, milliseconds(10)));
    }
}

class AcquisitionLoop {
public:
    AcquisitionLoop(ServerState& s, std::stop_token stop, const FetcherLookup& fetchers,
                    const AcquisitionTiming& timing)
        : s_(s), stop_(std::move(stop)), fetchers_(fetchers), timing_(timing) {}

    void Run();

private:
    void LostFramesCheck();

    ServerState& s_;
    std::stop_token stop_;
    const FetcherLookup& fetchers_;
    const AcquisitionTiming& timing_;
    int sessions_ = 0;
    // When the current run of failed passes began (none while FailedPasses
    // is 0).
    std::optional<Clock::time_point> failingSince_;
};

void AcquisitionLoop::LostFramesCheck() {
    if (s_.FailedPasses.load() == 0) {
        failingSince_.reset();
        return;
    }
    if (!failingSince_ || Clock::now() - *failingSince_ <= timing_.lostFramesAfter) {
        return;
    }
    {
        std::lock_guard lock(s_.AviLock);
        if (s_.RecordFileOpen.load() != 0) {
            // The recording writer closes its file here once recording is
            // part of the control.
            s_.RecordFileOpen = 0;
            s_.PostImageEvent(kEventFramesLost);
        }
    }
    s_.FailedPasses = 0;
    failingSince_.reset();
}

void AcquisitionLoop::Run() {
    for (;;) {
        DebugOutput("Loop");
        if (Ending(s_, stop_)) {
            return;
        }
        LostFramesCheck();
        if (sessions_ > kSessionsBeforePause) {
            sessions_ = 0;
            s_.PostImageEvent(kEventSessionsPaused);
            Pause(s_, stop_, timing_.sessionPause);
            continue;
        }
        if (s_.RecordRequest.load() == 0) {
            s_.CloseRecordingFile(true);
            s_.Status = kStatusRunning;
        }
        const int32_t family = s_.Protocol.load();
        DebugOutput(s_.RemoteHost.get() + " Choose protocol:" + std::to_string(family));
        const Clock::time_point passStart = Clock::now();
        int result = kFetchStop;
        if (Fetcher fetch = fetchers_(family)) {
            result = fetch(s_, stop_);
        }
        DebugOutput("Get image frame return value:" + std::to_string(result));
        if (Ending(s_, stop_)) {
            return;
        }
        const auto failedFast = [&] {
            const Clock::duration spent = Clock::now() - passStart;
            if (spent < timing_.fastFailSpacing) {
                Pause(s_, stop_, timing_.fastFailSpacing - spent);
            }
        };
        switch (result) {
            case kFetchStop:
                return;
            case kFetchNoSession:
                // A run of failed passes is timed from the end of its first
                // pass: a pass may have streamed for hours before it failed
                // (a family-4 or family-50 session that reconnects by
                // itself), and its frames came until then.
                if (s_.FailedPasses.fetch_add(1) == 0 || !failingSince_) {
                    failingSince_ = Clock::now();
                }
                s_.CameraSocket.CloseConnection();
                failedFast();
                break;
            case kFetchEndRequested:
                s_.CameraSocket.ClearReceiveBuffer();
                s_.CameraSocket.CloseConnection();
                return;
            case kFetchSessionEnded:
                s_.FailedPasses = 0;
                ++sessions_;
                failedFast();
                break;
            case kFetchLoginRefused:
                s_.CameraSocket.CloseConnection();
                s_.PostImageEvent(kEventLoginRefused);
                return;
            case kFetchNoFirstImage:
                s_.FailedPasses = 0;
                s_.CameraSocket.CloseConnection();
                s_.PostImageEvent(kEventNoFirstImage);
                Pause(s_, stop_, timing_.refusalPause);
                break;
            default:
                s_.FailedPasses = 0;
                s_.CameraSocket.CloseConnection();
                Pause(s_, stop_, timing_.refusalPause);
                break;
        }
    }
}

}  // namespace

void RunAcquisition(ServerState& s, std::stop_token stop, const FetcherLookup& fetchers,
                    const AcquisitionTiming& timing) {
    DebugOutput("Thread Run!!");
    s.LastMailTime = 0;
    s.FirstImagePending = 1;
    s.FailedPasses = 0;
    s.CameraSocket.CloseConnection();
    DebugOutput("I will into getting image frame loop");
    DebugOutput("Status = " + std::to_string(s.Status.load()) +
                " : EndRun = " + std::to_string(s.EndRun.load()));

    AcquisitionLoop(s, stop, fetchers, timing).Run();

    // Leaving: repaint the drawing target, end the session, close a recording
    // the host gets no more frames for, and report the end.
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
