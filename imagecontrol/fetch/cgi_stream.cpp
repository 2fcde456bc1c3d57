// Families 1 and 2: one GET, then picture after picture on the connection,
// each a part with a "Content-length:" line.
#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include "imagecontrol/fetch/camera_family.h"
#include "imagecontrol/fetch/http_fetchers.h"
#include "imagecontrol/fetch/socket_read_ahead.h"
#include "imagecontrol/fetch/stream_dialect.h"

namespace pv::imagecontrol::fetch {

namespace {

constexpr std::size_t kHeaderPart = 1024;
constexpr std::size_t kHalfPart = 512;
constexpr std::size_t kTrailer = 24;  // bytes read past each picture's end
constexpr std::ptrdiff_t kShortestRest = 20;

class CgiStream {
public:
    CgiStream(FetchContext& context, const FetchTiming& timing)
        : c_(context),
          timing_(timing),
          socket_(context.socket),
          incoming_(context.socket),
          buffer_(context.frames.receiveBuffer()),
          request_(context.settings.Request()),
          family_(request_.family),
          watchdog_(timing.pictureWatchdog) {}

    int Run();

private:
    enum class Read { kDone, kEnd, kTimedOut };

    int Fail(int result) {
        socket_.CloseConnection();
        return result;
    }
    std::string_view Held() const { return {reinterpret_cast<const char*>(buffer_.data()), held_}; }
    // Reads the header part of a picture to the start of the frame buffer:
    // until at least 1024 bytes are held. Every read takes from what the
    // socket delivered in one go, in the sizes the dialect reads.
    Read ReadHeaderPart(Clock::time_point deadline);
    // Reads behind what is held until `target` bytes are held.
    Read ReadRest(std::size_t target, Clock::time_point deadline);
    // How much one read asks for, by what is held and the target.
    using ReadSize = std::size_t (*)(std::size_t held, std::size_t target);
    // Reads until `target` bytes are held; the reading behind both of the above.
    Read ReadUntil(std::size_t target, Clock::time_point deadline, ReadSize readSize);
    // After a read that did not complete, the result that ends the stream:
    // an end request closes the connection, a time-out leaves it to the loop.
    std::optional<int> StopAfter(Read read) {
        switch (read) {
            case Read::kEnd:
                return Fail(kFetchEndRequested);
            case Read::kTimedOut:
                return kFetchNoFirstImage;
            case Read::kDone:
                break;
        }
        return std::nullopt;
    }
    void PanTilt();
    void HandOver(std::size_t start, int32_t length);

    FetchContext& c_;
    const FetchTiming& timing_;
    net::SocketClient& socket_;
    SocketReadAhead incoming_;
    std::span<uint8_t> buffer_;
    const StreamRequest request_;
    const int32_t family_;
    std::size_t held_ = 0;
    int32_t lastX_ = 0, lastY_ = 0;
    Clock::time_point lastHandOver_{};
    PictureWatchdog watchdog_;
};

CgiStream::Read CgiStream::ReadHeaderPart(Clock::time_point deadline) {
    held_ = 0;
    // Up to the whole header part while less than half of it is held, then
    // half a part at a time (the last read may reach past the header part).
    return ReadUntil(kHeaderPart, deadline, [](std::size_t held, std::size_t) {
        return held < kHalfPart ? kHeaderPart - held : kHalfPart;
    });
}

CgiStream::Read CgiStream::ReadRest(std::size_t target, Clock::time_point deadline) {
    return ReadUntil(target, deadline, [](std::size_t held, std::size_t until) {
        return std::min(kHalfPart, until - held);
    });
}

CgiStream::Read CgiStream::ReadUntil(std::size_t target, Clock::time_point deadline,
                                     ReadSize readSize) {
    while (held_ < target) {
        const WaitResult w = incoming_.Wait(c_.end, deadline, timing_.cgiPoll);
        if (w == WaitResult::kEnd) {
            return Read::kEnd;
        }
        if (w != WaitResult::kData) {
            return Read::kTimedOut;
        }
        held_ += incoming_.Take(buffer_.subspan(held_, readSize(held_, target)));
    }
    return Read::kDone;
}

void CgiStream::PanTilt() {
    if (family_ != kFamilyHttpMjpeg) {
        return;
    }
    const PanTiltText pt = ParsePanTilt(Held().substr(0, kHeaderPart));
    if (pt.status == PanTiltText::kNone) {
        return;
    }
    if (pt.status == PanTiltText::kOk) {
        lastX_ = pt.x;
        lastY_ = pt.y;
    }
    c_.report.PanTiltPosition(lastX_, lastY_);
}

void CgiStream::HandOver(std::size_t start, int32_t length) {
    if (c_.frames.Deliver(start, length)) {
        watchdog_.Restart();
    }
    lastHandOver_ = Clock::now();
    c_.frames.NoteFrameTime();
}

int CgiStream::Run() {
    socket_.CloseConnection();
    socket_.ClearReceiveBuffer();
    c_.frames.ResetFrameCount();
    c_.report.Streaming();

    const http::HttpSettings& settings = request_.http;
    const http::Route route = http::ChooseRoute(settings);
    if (c_.end.requested()) {
        return Fail(kFetchEndRequested);
    }
    if (http::HasLineBreak(settings.userName)) {
        // An account that would add header lines is refused before anything
        // is sent; asking again changes nothing, so the host hears of it.
        return Fail(kFetchLoginRefused);
    }
    if (socket_.Connect(route.port, route.host.c_str(), settings.connTimeOut) != 0) {
        return Fail(kFetchNoSession);
    }
    const std::string_view path = family_ == kFamilyHttpJpeg ? "/VIDEO.CGI" : "/mjpeg.cgi";
    std::optional<std::string> request =
        http::RequestHead("GET", path, settings, route.viaProxy, false);
    if (!request) {
        return Fail(kFetchNoSession);  // a text that would add header lines
    }
    *request += "User-Agent: " + settings.userName + "\r\n";
    *request += "Authorization: Basic " +
                http::PlainAuthorizationValue(settings.userName, settings.password) + "\r\n\r\n";
    if (c_.end.requested()) {
        return Fail(kFetchEndRequested);
    }
    if (socket_.SendAll(request->data(), static_cast<int>(request->size())) <= 0) {
        return Fail(kFetchNoSession);
    }
    watchdog_.Restart();

    // The first reply with the first picture's header.
    switch (ReadHeaderPart(Clock::now() + timing_.cgiPictureWait)) {
        case Read::kEnd:
            return Fail(kFetchEndRequested);
        case Read::kTimedOut:
            // What came before the camera went quiet or closed may be a
            // complete refusal page shorter than the header part.
            if (const std::optional<int> refusal = ShortReplyRefusal(Held())) {
                return Fail(*refusal);
            }
            return kFetchNoFirstImage;
        case Read::kDone:
            break;
    }
    const FirstReply first = CheckFirstReply(Held());
    if (first.failure) {
        return Fail(*first.failure);
    }
    const LengthLine& line = first.line;
    PanTilt();
    const std::optional<std::size_t> start = CgiPictureStart(Held(), line.lineEnd);
    if (!start) {
        return Fail(kFetchNoSession);
    }
    std::size_t end = *start + static_cast<std::size_t>(line.length) + kTrailer;
    if (static_cast<std::ptrdiff_t>(end) - static_cast<std::ptrdiff_t>(kHeaderPart) <
        kShortestRest) {
        return Fail(kFetchSessionEnded);
    }
    c_.report.FirstConnection(false);
    c_.report.Connected();
    if (const std::optional<int> result =
            StopAfter(ReadRest(end, Clock::now() + timing_.cgiPictureWait))) {
        return *result;
    }
    HandOver(*start, line.length);

    // Picture after picture.
    bool afterPicture = true;
    for (;;) {
        if (afterPicture && c_.end.requested()) {
            return Fail(kFetchStop);
        }
        afterPicture = false;
        // A camera that keeps sending parts that are no usable pictures
        // gets a new connection, with event 21 from the loop.
        if (watchdog_.Expired(milliseconds(c_.settings.Pacing().displayDelayMs))) {
            return Fail(kFetchNoFirstImage);
        }
        const Clock::time_point deadline = Clock::now() + timing_.cgiPictureWait;
        if (const std::optional<int> result = StopAfter(ReadHeaderPart(deadline))) {
            return *result;
        }
        const LengthLine next = FindLengthLine(Held());
        if (next.status != LengthLine::kOk) {
            continue;  // no usable length line: the part is dropped
        }
        PanTilt();
        const std::optional<std::size_t> nextStart = HeaderEndFrom(Held(), next.lineEnd);
        if (!nextStart) {
            continue;
        }
        end = *nextStart + static_cast<std::size_t>(next.length) + kTrailer;
        if (const std::optional<int> result = StopAfter(ReadRest(end, deadline))) {
            return *result;
        }
        const auto delay = milliseconds(c_.settings.Pacing().displayDelayMs);
        if (Clock::now() - lastHandOver_ > delay) {
            HandOver(*nextStart, next.length);
        }
        afterPicture = true;
    }
}

}  // namespace

int FetchCgiStream(FetchContext& context, const FetchTiming& timing) {
    return CgiStream(context, timing).Run();
}

}  // namespace pv::imagecontrol::fetch
