// What one call of an image fetcher works with, and nothing more: a copy of
// the request settings, its socket, the sink that takes its pictures, the
// token that tells it to end, and the report through which it tells the
// control what happened. The fetcher never sees the control.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <stop_token>
#include <string>

#include "imagecontrol/http/authorization_cache.h"
#include "imagecontrol/http/http_request.h"
#include "pv/net/socket_client.h"

namespace pv::imagecontrol::fetch {

// Result codes of a fetcher, as the acquisition loop reacts to them.
enum FetchResult : int {
    kFetchStop = -1,         // leave the loop; also "no fetcher for the family"
    kFetchNoSession = 0,     // connect or request failed: retry at once
    kFetchEndRequested = 1,  // the end was requested
    kFetchSessionEnded = 2,  // a session ended normally: next pass at once
    kFetchLoginRefused = 5,
    kFetchNoFirstImage = 6,
};

// Values of the acquisition's end flag (EndRun).
enum EndRunValue : int32_t {
    kEndRunGo = 0,
    kEndRunRequested = 1,
    kEndRunGaveUp = 2,    // family 4 gave up its connect attempts
    kEndRunFirmware = 5,  // a firmware upload runs
};

// The request texts of a fetch, copied when the fetcher asks (at the start of
// a call, and for family 50 at each new connection).
struct StreamRequest {
    http::HttpSettings http;  // host, port, proxy, account, time-outs
    int32_t family = 0;
    std::string videoPath;     // family 4
    int32_t cameraNumber = 1;  // family 50: N of "GET /N.cgi"
};

// The timing values a fetcher reads while it streams; the host may change
// them at any time.
struct StreamPacing {
    int32_t displayDelayMs = 65;  // families 1, 2, 50: least time between hand-overs
    int32_t timeOutSeconds = 3;
    int32_t connTimeOutSeconds = 3;
    int32_t reconnectDelayMs = 4000;  // family 4
};

class RequestSource {
public:
    virtual ~RequestSource() = default;
    virtual StreamRequest Request() const = 0;
    virtual StreamPacing Pacing() const = 0;
};

// Where a fetcher puts its pictures.
class FrameSink {
public:
    virtual ~FrameSink() = default;
    // The receive buffer; a picture handed over lies inside it.
    virtual std::span<uint8_t> receiveBuffer() = 0;
    // A new connection of families 1, 2 and 50: the frame count starts again.
    virtual void ResetFrameCount() = 0;
    // Notes now as the time of the last frame.
    virtual void NoteFrameTime() = 0;
    // Hands the picture of `length` bytes at `start` in the receive buffer to
    // the frame pipeline; true when it was a usable picture (decoded, even if
    // the recording could not take it).
    virtual bool Deliver(std::size_t start, int32_t length) = 0;
};

// What a fetcher tells the control.
class SessionReport {
public:
    virtual ~SessionReport() = default;
    // The acquisition runs (Status 2).
    virtual void Streaming() = 0;
    // A connection got through; the first one of the acquisition thread is
    // reported to the host (event 2), after Status 2 when `markStreaming`.
    virtual void FirstConnection(bool markStreaming) = 0;
    // A picture of a new connection arrived: the failed passes start again.
    virtual void Connected() = 0;
    // The connection that brought pictures is gone and a new one follows:
    // reported to the host once (event 3), and the next first picture is
    // reported as a first connection again.
    virtual void ConnectionLost() = 0;
    // The pan/tilt position in the stream, reported when it changed.
    virtual void PanTiltPosition(int32_t x, int32_t y) = 0;
    // The pictures stopped and a new connection follows (event 21).
    virtual void NoPictures() = 0;
    // A picture's bytes are on their way (event 26; family 0).
    virtual void PictureArriving() = 0;
    // The control's drawing target should be repainted.
    virtual void Repaint() = 0;
    // Family 4 ended on request: its path and Status are back to their start
    // values.
    virtual void StreamClosed() = 0;
};

// Tells a fetcher to end: the acquisition's end flag or the control's stop.
class EndToken {
public:
    EndToken(std::atomic<int32_t>& endRun, std::stop_token stop)
        : endRun_(endRun), stop_(std::move(stop)) {}

    bool requested() const { return endRun_.load() == kEndRunRequested || stop_.stop_requested(); }
    // Gave up connecting: EndRun 2, unless an end request came meanwhile,
    // which must stay or the thread would never end.
    void GaveUp();
    // Ended on request: EndRun 2 (the end request is answered).
    void Ended() { endRun_ = kEndRunGaveUp; }

private:
    std::atomic<int32_t>& endRun_;
    std::stop_token stop_;
};

struct FetchContext {
    const RequestSource& settings;
    net::SocketClient& socket;
    FrameSink& frames;
    EndToken end;
    SessionReport& report;
    http::AuthorizationCache& authorization;  // family 4 shares the CGI requests' cache
};

// A family's fetcher: connects, hands pictures to the sink until its session
// ends, and returns a FetchResult.
using Fetcher = std::function<int(FetchContext& context)>;

// Which of the control's sockets a family streams on.
enum class StreamSocket { kCamera, kVideo };

struct FamilyFetcher {
    Fetcher run;
    StreamSocket socket = StreamSocket::kCamera;
    explicit operator bool() const { return static_cast<bool>(run); }
};

}  // namespace pv::imagecontrol::fetch
