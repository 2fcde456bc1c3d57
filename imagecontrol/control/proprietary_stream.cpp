/*
 * Runs one camera session on the calling thread: connect, log in, then ask for one picture at a
 * time until an end request or a failure. Each cycle sends the next-picture code, reads a
 * four-byte length and then that many bytes into the frame pipeline's receive buffer, and delivers
 * the picture if the display delay has passed. The return code tells the caller why the session
 * ended.
 */
#include "imagecontrol/control/proprietary_stream.h"

#include <algorithm>
#include <array>

#include "imagecontrol/discovery/proprietary_session.h"
#include "imagecontrol/fetch/fetch_support.h"

namespace pv::imagecontrol {

namespace {

using Clock = std::chrono::steady_clock;
using discovery::StepResult;
using std::chrono::milliseconds;

class ProprietaryStream {
public:
    ProprietaryStream(fetch::FetchContext& context, const ProprietaryTiming& timing)
        : c_(context),
          timing_(timing),
          socket_(context.socket),
          request_(context.settings.Request()),
          pacing_(context.settings.Pacing()),
          link_{context.socket, [this] { return c_.end.requested(); },
                std::chrono::seconds(std::max(pacing_.timeOutSeconds, 1))} {}

    int Run();

private:
    int Close(int result) {
        socket_.CloseConnection();
        return result;
    }
    // The result after a step that did not complete.
    int After(StepResult step) {
        return Close(step == StepResult::kEnded ? fetch::kFetchEndRequested
                                                : fetch::kFetchNoSession);
    }

    fetch::FetchContext& c_;
    const ProprietaryTiming& timing_;
    net::SocketClient& socket_;
    const fetch::StreamRequest request_;
    const fetch::StreamPacing pacing_;
    // Declared after pacing_ because its initialiser reads the time-out from there. Its callback
    // captures this, so the object must stay in place while the link is used.
    discovery::SessionLink link_;
    std::array<uint8_t, discovery::kGreetingTailSize> greetingTail_{};
};

int ProprietaryStream::Run() {
    const http::HttpSettings& camera = request_.http;
    // Straight to the camera: this family is never reached through a proxy.
    if (socket_.Connect(camera.remotePort, camera.remoteHost.c_str(), pacing_.connTimeOutSeconds) !=
        0) {
        return Close(fetch::kFetchNoSession);
    }
    if (c_.end.requested()) {
        return Close(fetch::kFetchEndRequested);
    }
    switch (discovery::OpenSession(link_, camera.userName, camera.password, greetingTail_)) {
        case discovery::OpenResult::kOpen:
            break;
        case discovery::OpenResult::kRefused:
            return fetch::kFetchLoginRefused;  // the loop closes and reports it
        case discovery::OpenResult::kEnded:
            return Close(fetch::kFetchEndRequested);
        case discovery::OpenResult::kFailed:
            return Close(fetch::kFetchNoSession);
    }

    c_.report.FirstConnection(true);
    c_.report.Connected();
    c_.frames.NoteFrameTime();
    Clock::time_point lastHandOver = Clock::now();
    const std::span<uint8_t> frame = c_.frames.receiveBuffer();
    for (;;) {
        if (c_.end.requested()) {
            // An end seen between pictures returns without closing the socket; one seen inside a
            // step goes through After, which closes it.
            return fetch::kFetchStop;
        }
        if (const StepResult sent = discovery::SendCode(link_, discovery::kCodeNextPicture);
            sent != StepResult::kDone) {
            return After(sent);
        }
        std::array<uint8_t, 4> lengthBytes{};
        if (const StepResult read = discovery::ReadExact(link_, lengthBytes, timing_.lengthWait);
            read != StepResult::kDone) {
            return After(read);
        }
        const uint32_t length = discovery::PictureLength(lengthBytes);
        // The bound keeps frame.first(length) inside the receive buffer.
        if (!discovery::UsablePictureLength(length) || length > frame.size()) {
            return Close(fetch::kFetchSessionEnded);
        }
        c_.report.PictureArriving();
        // A time-out of 0 or less counts as 1 s, so 0 gives 1000 ms. Widening before the
        // multiplication keeps large values from overflowing.
        const auto pictureWait = milliseconds(int64_t{std::max(pacing_.timeOutSeconds, 1)} * 1000);
        if (const StepResult read = discovery::ReadExact(link_, frame.first(length), pictureWait);
            read != StepResult::kDone) {
            return After(read);
        }
        const auto delay = milliseconds(c_.settings.Pacing().displayDelayMs);
        // A picture inside the delay has been read in full, so the next reply starts at its
        // length, but is dropped. With a delay of 100 ms, one arriving 60 ms after the last
        // hand-over is skipped and one at 120 ms is delivered.
        if (Clock::now() - lastHandOver > delay) {
            c_.frames.Deliver(0, static_cast<int32_t>(length));
            // Taken after Deliver returns, so the time spent there does not count towards the
            // delay.
            lastHandOver = Clock::now();
            c_.frames.NoteFrameTime();
        }
        fetch::PauseUnlessEnded(c_.end, timing_.cyclePause);
    }
}

}  // namespace

int FetchProprietaryStream(fetch::FetchContext& context, const ProprietaryTiming& timing) {
    return ProprietaryStream(context, timing).Run();
}

}  // namespace pv::imagecontrol
