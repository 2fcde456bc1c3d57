#include "imagecontrol/control/acquisition_loop.h"

#include <optional>
#include <string>

#include "imagecontrol/control/proprietary_stream.h"
#include "imagecontrol/discovery/proprietary_session.h"
#include "imagecontrol/fetch/camera_family.h"
#include "imagecontrol/fetch/fetch_support.h"
#include "imagecontrol/fetch/http_fetchers.h"
#include "pv/base/debug_log.h"

namespace pv::imagecontrol {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr int kSessionsBeforePause = 100;

void DebugLine(const std::string& text) {
    base::DebugLine("Pictavox", text);
}

class AcquisitionLoop {
public:
    AcquisitionLoop(AcquisitionContext& context, std::stop_token stop,
                    const FetcherLookup& fetchers, const AcquisitionTiming& timing)
        : c_(context),
          s_(*context.session),
          stop_(std::move(stop)),
          end_(context.session->EndRun, stop_),
          fetchers_(fetchers),
          timing_(timing) {}

    void Run();

private:
    void LostFramesCheck();
    // A pass that found no stream after pictures had come: the connection
    // is lost. Said once; the next connection is a first one again.
    void ConnectionLost() { c_.link.ConnectionLost(); }
    // Sleeps up to `duration`; returns early when the thread is asked to end.
    void Pause(Clock::duration duration) {
        fetch::PauseUnlessEnded(end_, std::chrono::ceil<milliseconds>(duration));
    }

    AcquisitionContext& c_;
    SessionState& s_;
    std::stop_token stop_;
    fetch::EndToken end_;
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
    c_.recording->CloseFile(c_.poster, {kEventFramesLost});
    s_.FailedPasses = 0;
    failingSince_.reset();
}

void AcquisitionLoop::Run() {
    for (;;) {
        DebugLine("Loop");
        if (end_.requested()) {
            return;
        }
        LostFramesCheck();
        if (sessions_ > kSessionsBeforePause) {
            sessions_ = 0;
            c_.poster.PostImageEvent(kEventSessionsPaused);
            Pause(timing_.sessionPause);
            continue;
        }
        if (c_.recording->RecordRequest.load() == 0) {
            c_.recording->CloseFile(c_.poster, {kEventRecordStopped, kEventRecordClosed});
            s_.Status = kStatusRunning;
        }
        const int32_t family = c_.connection->Protocol.load();
        DebugLine(c_.connection->RemoteHost.get() + " Choose protocol:" + std::to_string(family));
        const Clock::time_point passStart = Clock::now();
        int result = kFetchStop;
        if (const FamilyFetcher fetcher = fetchers_(family)) {
            result = c_.link.Run(fetcher, stop_);
        }
        DebugLine("Get image frame return value:" + std::to_string(result));
        if (end_.requested()) {
            return;
        }
        const auto failedFast = [&] {
            const Clock::duration spent = Clock::now() - passStart;
            if (spent < timing_.fastFailSpacing) {
                Pause(timing_.fastFailSpacing - spent);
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
                ConnectionLost();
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
                c_.poster.PostImageEvent(kEventLoginRefused);
                return;
            case kFetchNoFirstImage:
                s_.FailedPasses = 0;
                s_.CameraSocket.CloseConnection();
                ConnectionLost();
                c_.poster.PostImageEvent(kEventNoFirstImage);
                Pause(timing_.refusalPause);
                break;
            default:
                s_.FailedPasses = 0;
                s_.CameraSocket.CloseConnection();
                ConnectionLost();
                Pause(timing_.refusalPause);
                break;
        }
    }
}

}  // namespace

FamilyFetcher FetcherFor(int32_t family) {
    // Family 0 with its own session, the HTTP families 1, 2, 4 and 50;
    // families 3 and 5 (and unknown values) have none: their video is shown
    // by other means, so the thread ends at once.
    if (family == kFamilyProprietary) {
        return {[](FetchContext& c) { return FetchProprietaryStream(c); },
                fetch::StreamSocket::kCamera};
    }
    return fetch::HttpFetcherFor(family);
}

AcquisitionContext::AcquisitionContext(const ControlRecords& records, const WindowPoster& poster)
    : session(records.session),
      recording(records.recording),
      mail(records.mail),
      connection(records.connection),
      appearance(records.appearance),
      frames(records.frames),
      poster(poster),
      link(records, poster) {}

void RunAcquisition(AcquisitionContext& context, std::stop_token stop,
                    const FetcherLookup& fetchers, const AcquisitionTiming& timing) {
    SessionState& s = *context.session;
    DebugLine("Thread Run!!");
    const uint64_t drawnBefore = context.frames->drawnFrames();
    const uint64_t droppedBefore = context.frames->droppedFrames();
    context.mail->LastMailTime = 0;
    s.FirstImagePending = 1;
    s.FailedPasses = 0;
    s.CameraSocket.CloseConnection();
    DebugLine("I will into getting image frame loop");
    DebugLine("Status = " + std::to_string(s.Status.load()) +
              " : EndRun = " + std::to_string(s.EndRun.load()));

    AcquisitionLoop(context, stop, fetchers, timing).Run();

    // Leaving: repaint the drawing target, end the session, close a recording
    // the host gets no more frames for, and report the end.
    context.poster.Post(kMsgRepaint);
    if (context.connection->Protocol.load() == kFamilyProprietary) {
        // The family-0 end code, on a session the fetcher left open.
        const std::string_view end = discovery::kCodeEndSession;
        s.CameraSocket.SendAll(end.data(), static_cast<int>(end.size()));
    }
    s.CameraSocket.CloseConnection();
    context.recording->CloseFile(context.poster, {kEventRecordStopped, kEventRecordClosed});
    context.recording->RecordRequest = 0;
    DebugLine(context.appearance->BKText.get() + "  Close GetImage Thread OK");
    if (base::DebugOutputOn()) {
        // Over this run of the thread: what a developer compares with what
        // the camera sent.
        DebugLine(context.appearance->BKText.get() + "  pictures drawn " +
                  std::to_string(context.frames->drawnFrames() - drawnBefore) + ", dropped " +
                  std::to_string(context.frames->droppedFrames() - droppedBefore));
    }
    DebugLine("Thread Stop!!");
    // Status is 0 before event 0 goes out, and the thread lets go of the
    // session before it, so a Run on event 0 is never refused.
    s.Status = kStatusIdle;
    context.released = true;
    context.poster.PostImageEvent(kEventThreadEnded);
}

}  // namespace pv::imagecontrol
