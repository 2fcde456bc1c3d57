/*
 * Connects the camera fetchers with the control's records. A fetcher gets its socket, settings and
 * receive buffer from here and reports back through the same object, which updates the session and
 * picture state and posts messages to the window. FirstImagePending is shared by the connection
 * reports, so that a change of state is announced once, not at each report.
 */
#include "imagecontrol/control/fetch_link.h"

#include <chrono>

#include "imagecontrol/frames/frame_pipeline.h"

namespace pv::imagecontrol {

namespace {

// The tick count in milliseconds (LastFrameTick).
uint32_t TickCount() {
    // The 32-bit count wraps after about 49.7 days, so compare ticks by unsigned subtraction, not
    // by size. The steady clock does not jump when the system time is set.
    return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
}

}  // namespace

FetchLink::FetchLink(const ControlRecords& records, const WindowPoster& poster)
    : connection_(records.connection),
      session_(records.session),
      picture_(records.picture),
      frames_(records.frames),
      panTilt_(records.panTilt),
      authorization_(records.cgi->authorization()),
      poster_(poster) {}

int FetchLink::Run(const fetch::FamilyFetcher& fetcher, std::stop_token stop) {
    net::SocketClient& socket = fetcher.socket == fetch::StreamSocket::kVideo
                                    ? session_->VideoSocket
                                    : session_->CameraSocket;
    // The context lives on this stack frame and refers to this object, so a fetcher must not keep
    // it after run returns. Its end token is built from both the session's EndRun and the thread's
    // stop token.
    fetch::FetchContext context{*this, socket,
                                *this, fetch::EndToken(session_->EndRun, std::move(stop)),
                                *this, *authorization_};
    return fetcher.run(context);
}

// Built anew at each call, so a changed property takes effect when the fetcher next asks.
fetch::StreamRequest FetchLink::Request() const {
    return connection_->Stream();
}

fetch::StreamPacing FetchLink::Pacing() const {
    return connection_->Pacing();
}

std::span<uint8_t> FetchLink::receiveBuffer() {
    return frames_->frameBuffer();
}

void FetchLink::ResetFrameCount() {
    picture_->FrameCount = 0;
}

void FetchLink::NoteFrameTime() {
    picture_->LastFrameTick = TickCount();
}

bool FetchLink::Deliver(std::size_t start, int32_t length) {
    // A picture the recording could not take was still decoded and shown: the
    // camera is fine, so it counts for the fetchers' watchdogs.
    return frames_->Process(start, length) == -1 ||
           frames_->lastDropReason() == frames::DropReason::kRecording;
}

void FetchLink::Streaming() {
    session_->Status = kStatusRunning;
}

void FetchLink::FirstConnection(bool markStreaming) {
    // Reading and clearing in one step lets a single caller through: the first call finds 1 and
    // posts the event, the next finds 0 and returns.
    if (session_->FirstImagePending.exchange(0) == 0) {
        return;
    }
    if (markStreaming) {
        session_->Status = kStatusRunning;
    }
    poster_.PostImageEvent(kEventFirstConnection);
}

void FetchLink::ConnectionLost() {
    // Setting the flag again arms FirstConnection for the next picture. While it is already set,
    // repeated failures post nothing.
    if (session_->FirstImagePending.exchange(1) == 0) {
        poster_.Post(kMsgRepaint);
        poster_.PostImageEvent(kEventConnectionLost);
    }
}

void FetchLink::Connected() {
    session_->FailedPasses = 0;
}

void FetchLink::PanTiltPosition(int32_t x, int32_t y) {
    // A camera may report the same position over and over; the event is posted only when a
    // coordinate differs.
    if (x != panTilt_->PTCoordinatesX.load() || y != panTilt_->PTCoordinatesY.load()) {
        panTilt_->PTCoordinatesX = x;
        panTilt_->PTCoordinatesY = y;
        poster_.PostImageEvent(kEventPanTiltMoved);
    }
}

void FetchLink::NoPictures() {
    poster_.PostImageEvent(kEventNoFirstImage);
}

void FetchLink::PictureArriving() {
    poster_.PostImageEvent(kEventFrameArriving);
}

void FetchLink::Repaint() {
    poster_.Post(kMsgRepaint);
}

void FetchLink::StreamClosed() {
    // Puts back the default path, so a path set for this stream does not carry over into the next
    // request.
    connection_->VideoPath.set(kDefaultVideoPath);
    session_->Status = kStatusIdle;
}

}  // namespace pv::imagecontrol
