// Family 50: the pictures that another viewer's picture server offers under
// "GET /N.cgi", one reply header per picture on one connection; when they
// stop, a new connection with a new request (event 21). A header part is
// awaited as a whole: it must be complete within its wait of its first
// byte, so a server that trickles it in byte by byte is cut off as one that
// sends nothing, as families 1 and 2 bound a picture from its start.
#include <string>
#include <string_view>

#include "imagecontrol/fetch/http_fetchers.h"
#include "imagecontrol/fetch/socket_read_ahead.h"
#include "imagecontrol/fetch/stream_dialect.h"
#include "pv/base/debug_log.h"

namespace pv::imagecontrol::fetch {

namespace {

constexpr std::size_t kHeaderPart = 1024;
constexpr std::size_t kTrailer = 24;
constexpr std::ptrdiff_t kShortestRest = 20;

class PeerStream {
public:
    PeerStream(FetchContext& context, const FetchTiming& timing)
        : c_(context),
          timing_(timing),
          socket_(context.socket),
          incoming_(context.socket),
          buffer_(context.frames.receiveBuffer()),
          watchdog_(timing.pictureWatchdog) {}

    int Run();

private:
    enum class Read { kDone, kEnd, kTimedOut, kClosed };
    // How ReadTo's wait counts: for every read, or for the whole part from
    // its first byte (and for that byte from the call).
    enum class Bound { kEachRead, kWholePart };
    // What one connection came to.
    enum class Next { kReturn, kReconnect };

    int Fail(int result) {
        socket_.CloseConnection();
        return result;
    }
    std::string_view Held() const { return {reinterpret_cast<const char*>(buffer_.data()), held_}; }
    // Reads until `target` bytes are held, within `wait` as `bound` counts.
    Read ReadTo(std::size_t target, milliseconds wait, milliseconds poll,
                Bound bound = Bound::kEachRead);
    // One connection: its result, or kReconnect through `next`.
    int Connection(Next& next);
    void HandOver(std::size_t start, int32_t length) {
        if (c_.frames.Deliver(start, length)) {
            watchdog_.Restart();
        }
        lastHandOver_ = Clock::now();
        c_.frames.NoteFrameTime();
    }
    // The pictures stopped: a new connection with a new request follows.
    int Reconnect(Next& next) {
        socket_.CloseConnection();
        c_.report.NoPictures();
        next = Next::kReconnect;
        return kFetchNoSession;
    }

    FetchContext& c_;
    const FetchTiming& timing_;
    net::SocketClient& socket_;
    SocketReadAhead incoming_;
    std::span<uint8_t> buffer_;
    std::size_t held_ = 0;
    Clock::time_point lastHandOver_{};
    PictureWatchdog watchdog_;
};

PeerStream::Read PeerStream::ReadTo(std::size_t target, milliseconds wait, milliseconds poll,
                                    Bound bound) {
    const std::size_t before = held_;
    Clock::time_point deadline = Clock::now() + wait;
    while (held_ < target) {
        if (bound == Bound::kEachRead) {
            deadline = Clock::now() + wait;
        }
        const WaitResult w = incoming_.Wait(c_.end, deadline, poll);
        if (w == WaitResult::kEnd) {
            return Read::kEnd;
        }
        if (w == WaitResult::kTimedOut) {
            return Read::kTimedOut;
        }
        if (w == WaitResult::kClosed) {
            return Read::kClosed;
        }
        const std::size_t n = incoming_.Take(buffer_.subspan(held_, target - held_));
        if (n > 0 && bound == Bound::kWholePart && held_ == before) {
            deadline = Clock::now() + wait;  // the part's first byte
        }
        held_ += n;
    }
    return Read::kDone;
}

int PeerStream::Connection(Next& next) {
    next = Next::kReturn;
    socket_.CloseConnection();
    socket_.ClearReceiveBuffer();
    incoming_.Clear();  // nothing of the last connection is parsed again
    c_.frames.ResetFrameCount();
    // The request settings as they are now, at every new connection.
    const StreamRequest settings = c_.settings.Request();
    const http::HttpSettings& account = settings.http;
    const std::string& user = account.userName;
    if (c_.end.requested()) {
        return Fail(kFetchEndRequested);
    }
    if (http::HasLineBreak(user)) {
        // An account that would add header lines is refused before anything
        // is sent; asking again changes nothing, so the host hears of it.
        return Fail(kFetchLoginRefused);
    }
    if (socket_.Connect(account.remotePort, account.remoteHost.c_str(), account.connTimeOut) != 0) {
        return Fail(kFetchNoSession);
    }
    const std::string request = "GET /" + std::to_string(settings.cameraNumber) +
                                ".cgi HTTP/1.0\r\n" + "User-Agent: " + user + "\r\n" +
                                "Authorization: Basic " +
                                http::PlainAuthorizationValue(user, account.password) + "\r\n\r\n";
    if (c_.end.requested()) {
        return Fail(kFetchEndRequested);
    }
    if (socket_.SendAll(request.data(), static_cast<int>(request.size())) <= 0) {
        return Fail(kFetchNoSession);
    }
    watchdog_.Restart();

    // The first reply.
    held_ = 0;
    switch (
        ReadTo(kHeaderPart, timing_.peerFirstReplyWait, timing_.peerFirstPoll, Bound::kWholePart)) {
        case Read::kEnd:
            return Fail(kFetchEndRequested);
        case Read::kTimedOut:
        case Read::kClosed:
            if (const std::optional<int> refusal = ShortReplyRefusal(Held())) {
                return Fail(*refusal);
            }
            base::DebugLine("Pictavox", "first Image1 Point1 time out,Data=");
            return Fail(kFetchNoFirstImage);
        case Read::kDone:
            break;
    }
    const FirstReply first = CheckFirstReply(Held());
    if (first.failure) {
        return Fail(*first.failure);
    }
    const LengthLine& line = first.line;
    const std::optional<std::size_t> start = PeerPictureStart(Held(), line.lineEnd);
    if (!start) {
        return Fail(kFetchNoSession);
    }
    const std::size_t end = *start + static_cast<std::size_t>(line.length);
    if (static_cast<std::ptrdiff_t>(end) - static_cast<std::ptrdiff_t>(kHeaderPart) <
        kShortestRest) {
        return Fail(kFetchSessionEnded);
    }
    c_.report.FirstConnection(true);
    c_.report.Connected();
    switch (ReadTo(end, timing_.peerFirstRestWait, timing_.peerPoll)) {
        case Read::kEnd:
            return Fail(kFetchEndRequested);
        case Read::kTimedOut:
        case Read::kClosed:
            base::DebugLine("Pictavox", "first Image1 Point3 time out,Data=");
            return Fail(kFetchNoFirstImage);
        case Read::kDone:
            break;
    }
    HandOver(*start, line.length);

    for (;;) {
        if (c_.end.requested()) {
            return Fail(kFetchStop);
        }
        // A server that keeps sending parts that are no usable pictures
        // gets a new connection.
        if (watchdog_.Expired(milliseconds(c_.settings.Pacing().displayDelayMs))) {
            return Reconnect(next);
        }
        // The next picture's header part. A stall, before any of it or in
        // the middle of it, starts a new connection.
        held_ = 0;
        switch (
            ReadTo(kHeaderPart, timing_.peerNextHeaderWait, timing_.peerPoll, Bound::kWholePart)) {
            case Read::kDone:
                break;
            case Read::kEnd:
                return Fail(kFetchEndRequested);
            case Read::kTimedOut:
            case Read::kClosed:
                base::DebugLine("Pictavox", "first Image2 Point5 time out,Data=");
                return Reconnect(next);
        }
        const LengthLine nextLine = FindLengthLine(Held());
        if (nextLine.status != LengthLine::kOk) {
            continue;  // no usable length line: the part is dropped
        }
        const std::optional<std::size_t> nextStart = HeaderEndFrom(Held(), nextLine.lineEnd);
        if (!nextStart) {
            continue;
        }
        const std::size_t nextEnd =
            *nextStart + static_cast<std::size_t>(nextLine.length) + kTrailer;
        if (static_cast<std::ptrdiff_t>(nextEnd) - static_cast<std::ptrdiff_t>(held_) >=
            kShortestRest) {
            const Read r = ReadTo(nextEnd, timing_.peerNextRestWait, timing_.peerPoll);
            if (r == Read::kEnd) {
                return Fail(kFetchEndRequested);
            }
            if (r != Read::kDone) {
                return Reconnect(next);
            }
        }
        const auto delay = milliseconds(c_.settings.Pacing().displayDelayMs);
        if (Clock::now() - lastHandOver_ > delay) {
            HandOver(*nextStart, nextLine.length);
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

int FetchPeerFrame(FetchContext& context, const FetchTiming& timing) {
    return PeerStream(context, timing).Run();
}

}  // namespace pv::imagecontrol::fetch
