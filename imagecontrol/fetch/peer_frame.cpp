// Family 50: the pictures that another viewer's picture server offers under
// "GET /N.cgi", one reply header per picture on one connection; when they
// stop, a new connection with a new request (event 21).
#include <string>
#include <string_view>

#include "imagecontrol/control/debug_output.h"
#include "imagecontrol/fetch/http_fetchers.h"
#include "imagecontrol/fetch/stream_dialect.h"
#include "imagecontrol/frames/frame_pipeline.h"

namespace pv::imagecontrol::fetch {

namespace {

constexpr std::size_t kHeaderPart = 1024;
constexpr std::size_t kTrailer = 24;
constexpr std::ptrdiff_t kShortestRest = 20;

class PeerStream {
public:
    PeerStream(ServerState& s, std::stop_token stop, const FetchTiming& timing)
        : s_(s),
          stop_(std::move(stop)),
          timing_(timing),
          socket_(s.CameraSocket),
          frames_(*s.Frames),
          buffer_(frames_.frameBuffer()) {}

    int Run();

private:
    enum class Read { kDone, kEnd, kTimedOut, kClosed };
    // What one connection came to.
    enum class Next { kReturn, kReconnect };

    int Fail(int result) {
        socket_.CloseConnection();
        return result;
    }
    std::string_view Held() const { return {reinterpret_cast<const char*>(buffer_.data()), held_}; }
    // Reads until `target` bytes are held; each read waits at most `wait`.
    Read ReadTo(std::size_t target, milliseconds wait, milliseconds poll);
    // One connection: its result, or kReconnect through `next`.
    int Connection(Next& next);
    void HandOver(int32_t length) {
        frames::ProcessFrame(s_, length);
        lastHandOver_ = Clock::now();
        s_.LastFrameTick = TickCount();
    }

    ServerState& s_;
    std::stop_token stop_;
    const FetchTiming& timing_;
    net::SocketClient& socket_;
    frames::FramePipeline& frames_;
    std::span<uint8_t> buffer_;
    std::size_t held_ = 0;
    Clock::time_point lastHandOver_{};
};

PeerStream::Read PeerStream::ReadTo(std::size_t target, milliseconds wait, milliseconds poll) {
    while (held_ < target) {
        const WaitResult w = WaitForData(socket_, s_, stop_, Clock::now() + wait, poll);
        if (w == WaitResult::kEnd) {
            return Read::kEnd;
        }
        if (w == WaitResult::kTimedOut) {
            return Read::kTimedOut;
        }
        if (w == WaitResult::kClosed) {
            return Read::kClosed;
        }
        const int n = ReadSome(socket_, buffer_.subspan(held_, target - held_));
        if (n > 0) {
            held_ += static_cast<std::size_t>(n);
        }
    }
    return Read::kDone;
}

int PeerStream::Connection(Next& next) {
    next = Next::kReturn;
    socket_.CloseConnection();
    socket_.ClearReceiveBuffer();
    s_.FrameCount = 0;
    const std::string host = s_.RemoteHost.get();
    const std::string user = s_.UserName.get();
    if (EndRequested(s_, stop_)) {
        return Fail(kFetchEndRequested);
    }
    if (socket_.Connect(s_.RemotePort.load(), host.c_str(), s_.ConnTimeOut.load()) != 0) {
        return Fail(kFetchNoSession);
    }
    if (http::HasLineBreak(user)) {
        return Fail(kFetchNoSession);
    }
    const std::string request = "GET /" + std::to_string(s_.ConnectCameraNoForServer.load()) +
                                ".cgi HTTP/1.0\r\n" + "User-Agent: " + user + "\r\n" +
                                "Authorization: Basic " +
                                http::PlainAuthorizationValue(user, s_.Password.get()) + "\r\n\r\n";
    if (EndRequested(s_, stop_)) {
        return Fail(kFetchEndRequested);
    }
    if (socket_.SendAll(request.data(), static_cast<int>(request.size())) <= 0) {
        return Fail(kFetchNoSession);
    }

    // The first reply.
    held_ = 0;
    switch (ReadTo(kHeaderPart, timing_.peerFirstReplyWait, timing_.peerFirstPoll)) {
        case Read::kEnd:
            return Fail(kFetchEndRequested);
        case Read::kTimedOut:
        case Read::kClosed:
            if (const std::optional<int> refusal = ShortReplyRefusal(Held())) {
                return Fail(*refusal);
            }
            DebugOutput("first Image1 Point1 time out,Data=");
            return Fail(kFetchNoFirstImage);
        case Read::kDone:
            break;
    }
    const FirstReply first = CheckFirstReply(Held());
    if (first.failure) {
        return Fail(*first.failure);
    }
    const LengthLine& line = first.line;
    s_.FrameLength = line.length;
    const std::optional<std::size_t> start = PeerPictureStart(Held(), line.lineEnd);
    if (!start) {
        return Fail(kFetchNoSession);
    }
    const std::size_t end = *start + static_cast<std::size_t>(line.length);
    if (static_cast<std::ptrdiff_t>(end) - static_cast<std::ptrdiff_t>(kHeaderPart) <
        kShortestRest) {
        return Fail(kFetchSessionEnded);
    }
    frames_.setFrameStart(*start);
    if (s_.FirstImagePending.exchange(0) != 0) {
        s_.Status = kStatusRunning;
        s_.PostImageEvent(kEventFirstConnection);
    }
    s_.FailedPasses = 0;
    switch (ReadTo(end, timing_.peerFirstRestWait, timing_.peerPoll)) {
        case Read::kEnd:
            return Fail(kFetchEndRequested);
        case Read::kTimedOut:
        case Read::kClosed:
            DebugOutput("first Image1 Point3 time out,Data=");
            return Fail(kFetchNoFirstImage);
        case Read::kDone:
            break;
    }
    HandOver(line.length);

    for (;;) {
        if (EndRequested(s_, stop_)) {
            return Fail(kFetchStop);
        }
        // The next picture's header part. While none of it has come, a stall
        // starts a new connection; once some has, the rest is waited for.
        held_ = 0;
        for (;;) {
            const Read r = ReadTo(kHeaderPart, timing_.peerNextHeaderWait, timing_.peerPoll);
            if (r == Read::kDone) {
                break;
            }
            if (r == Read::kEnd) {
                return Fail(kFetchEndRequested);
            }
            DebugOutput("first Image2 Point5 time out,Data=");
            if (held_ == 0 || r == Read::kClosed) {
                socket_.CloseConnection();
                s_.PostImageEvent(kEventNoFirstImage);
                next = Next::kReconnect;
                return kFetchNoSession;
            }
        }
        const LengthLine nextLine = FindLengthLine(Held());
        if (nextLine.status != LengthLine::kOk) {
            continue;  // no usable length line: the part is dropped
        }
        const std::optional<std::size_t> nextStart = HeaderEndFrom(Held(), nextLine.lineEnd);
        if (!nextStart) {
            continue;
        }
        s_.FrameLength = nextLine.length;
        frames_.setFrameStart(*nextStart);
        const std::size_t nextEnd =
            *nextStart + static_cast<std::size_t>(nextLine.length) + kTrailer;
        if (static_cast<std::ptrdiff_t>(nextEnd) - static_cast<std::ptrdiff_t>(held_) >=
            kShortestRest) {
            const Read r = ReadTo(nextEnd, timing_.peerNextRestWait, timing_.peerPoll);
            if (r == Read::kEnd) {
                return Fail(kFetchEndRequested);
            }
            if (r != Read::kDone) {
                socket_.CloseConnection();
                s_.PostImageEvent(kEventNoFirstImage);
                next = Next::kReconnect;
                return kFetchNoSession;
            }
        }
        const auto delay = milliseconds(s_.DisplayDelay.load());
        if (Clock::now() - lastHandOver_ > delay) {
            HandOver(nextLine.length);
        }
    }
}

int PeerStream::Run() {
    for (;;) {
        Next next = Next::kReturn;
        const int result = Connection(next);
        if (next == Next::kReturn) {
            return result;
        }
    }
}

}  // namespace

int FetchPeerFrame(ServerState& s, std::stop_token stop, const FetchTiming& timing) {
    return PeerStream(s, std::move(stop), timing).Run();
}

}  // namespace pv::imagecontrol::fetch
