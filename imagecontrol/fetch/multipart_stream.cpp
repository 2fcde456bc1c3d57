// Family 4: requests of VideoPath pipelined on one connection (up to 16 in
// flight), each answered by a reply header and one JPEG picture; the request
// rate follows the camera's measured picture time. Reconnects by itself on an
// overflow, an unusable reply, a stall or the watchdog; a refused login (401)
// ends it.
#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "imagecontrol/fetch/camera_family.h"
#include "imagecontrol/fetch/goform_requests.h"
#include "imagecontrol/fetch/http_fetchers.h"
#include "imagecontrol/fetch/socket_read_ahead.h"
#include "imagecontrol/fetch/stream_dialect.h"
#include "imagecontrol/http/header_reader.h"
#include "pv/base/debug_log.h"

namespace pv::imagecontrol::fetch {

namespace {

constexpr int kMaxOutstanding = kMaxOutstandingRequests;
constexpr int kConnectAttempts = kStreamConnectAttempts;
constexpr std::size_t kAccumulation = 200000;
constexpr std::size_t kOverflow = 150000;
constexpr std::size_t kReadPiece = 1024;
constexpr std::size_t kPassReadLimit = 16000;
constexpr int32_t kMaxBody = 150000;
constexpr int kCount503Wrap = 65530;

// The Content-Length of a reply header: the number at the start of its text
// (an empty text is no length), 1 to 150,000; anything else is no picture.
constexpr http::LengthDialect kReplyLength = {
    .number = http::LengthDialect::Number::kLeadingNumber,
    .minValue = 1,
    .maxValue = kMaxBody,
    .emptyIsAbsent = true,
    .wholeHeader = true,
};
constexpr std::string_view kBoundary = "multipart/x-mixed-replace;boundary=";

void DebugLine(std::string_view text) {
    base::DebugLine("Pictavox", text);
}

class MultipartStream {
public:
    MultipartStream(FetchContext& context, const FetchTiming& timing)
        : c_(context),
          timing_(timing),
          socket_(context.socket),
          incoming_(context.socket),
          watchdog_(timing.pictureWatchdog) {
        buffer_.reserve(kAccumulation);
    }

    int Run();

private:
    enum class Pass { kGoOn, kReconnect, kLoginRefused };

    bool BuildRequest();
    bool Send();
    Pass StreamPass();
    // One parse step over the accumulated bytes; kReconnect for an unusable
    // reply. `again` is set when parsing should go on at once.
    Pass ParseStep(bool& again);
    int GiveUp();
    int End();

    FetchContext& c_;
    const FetchTiming& timing_;
    net::SocketClient& socket_;
    SocketReadAhead incoming_;
    std::string request_;
    std::vector<uint8_t> buffer_;

    int outstanding_ = 0;
    bool sendNow_ = true;
    Clock::time_point lastSend_{};
    int64_t extraDelay_ = 0;
    int64_t pictureTime_ = 1000;
    bool measured_ = false;
    PictureWatchdog watchdog_;
    Clock::time_point headerTime_{};
    int64_t contentLength_ = -1;
    int64_t expected_ = 0;
    std::size_t boundaryLength_ = 0;
    int idlePasses_ = 0;
    int count503_ = 0;
};

bool MultipartStream::BuildRequest() {
    const StreamRequest request = c_.settings.Request();
    std::optional<std::string> text =
        GoformStreamRequest(request.http, request.videoPath, c_.authorization);
    if (!text) {
        return false;
    }
    request_ = std::move(*text);
    return true;
}

bool MultipartStream::Send() {
    if (socket_.SendAll(request_.data(), static_cast<int>(request_.size())) <= 0) {
        return false;
    }
    ++outstanding_;
    lastSend_ = Clock::now();
    idlePasses_ = 0;
    return true;
}

MultipartStream::Pass MultipartStream::ParseStep(bool& again) {
    again = false;
    const std::string_view held(reinterpret_cast<const char*>(buffer_.data()), buffer_.size());
    // While a picture's body is expected the bytes are picture data, which
    // may hold any byte sequence.
    const std::size_t end = contentLength_ >= 0 ? std::string_view::npos : held.find("\r\n\r\n");
    if (end != std::string_view::npos && end < 10) {
        // A short block (a boundary line) before an empty line: passed over.
        buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(end + 4));
        again = buffer_.size() > 2;
        return Pass::kGoOn;
    }
    const std::string_view block =
        end == std::string_view::npos ? std::string_view() : held.substr(0, end);
    const std::size_t replyAt = block.find("HTTP");
    if (end != std::string_view::npos && end < 1024 && replyAt != std::string_view::npos) {
        // A reply header.
        --outstanding_;
        if (outstanding_ < 0) {
            outstanding_ = 0;
        }
        const std::string_view text = block.substr(replyAt);
        if (text.find(" 503 ") != std::string_view::npos) {
            count503_ = count503_ + 1 >= kCount503Wrap ? 0 : count503_ + 1;
            buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(end + 4));
            again = buffer_.size() > 16;
            return Pass::kGoOn;
        }
        if (ReplyStatusCode(text) == 401) {
            return Pass::kLoginRefused;  // the account is wrong: asking again changes nothing
        }
        if (text.find(" 200 ") == std::string_view::npos) {
            return Pass::kReconnect;
        }
        headerTime_ = Clock::now();
        const http::ContentLength length = http::ReadContentLength(text, kReplyLength);
        if (length.status == http::ContentLength::kValid) {
            contentLength_ = length.value;
            expected_ = length.value;
        } else if (length.status != http::ContentLength::kAbsent) {
            // A length the frame buffer cannot take whole is no picture.
            DebugLine("unusable Content-Length " + std::to_string(length.value));
            return Pass::kReconnect;
        }
        if (const std::optional<http::HeaderField> type =
                http::FindHeaderField(text, "Content-Type")) {
            const std::size_t b = type->value.find(kBoundary);
            if (b != std::string_view::npos) {
                boundaryLength_ = type->value.size() - (b + kBoundary.size());
            }
        }
        buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(end + 4));
        expected_ = std::max<int64_t>(0, expected_ - static_cast<int64_t>(buffer_.size()));
        lastSend_ = Clock::now();
        return Pass::kGoOn;
    }

    // Body data of the current reply.
    if (contentLength_ < 0) {
        return Pass::kGoOn;
    }
    const auto length = static_cast<std::size_t>(contentLength_);
    const auto hand = [&] {
        std::memcpy(c_.frames.receiveBuffer().data(), buffer_.data(), length);
        pictureTime_ = std::chrono::duration_cast<milliseconds>(Clock::now() - headerTime_).count();
        measured_ = true;
        c_.frames.NoteFrameTime();
        if (c_.frames.Deliver(0, static_cast<int32_t>(length))) {
            watchdog_.Restart();
            c_.report.FirstConnection(true);
        }
    };
    if (buffer_.size() >= length + boundaryLength_ + 6) {
        const std::size_t next = held.find("HTTP", length);
        if (next != std::string_view::npos) {
            hand();
            // Up to the next reply: the picture and the boundary behind it.
            buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(next));
            contentLength_ = -1;
            again = buffer_.size() > 2;
            return Pass::kGoOn;
        }
    }
    if (buffer_.size() == length) {
        hand();
        buffer_.clear();
        contentLength_ = -1;
    }
    return Pass::kGoOn;
}

MultipartStream::Pass MultipartStream::StreamPass() {
    // Send.
    const Clock::time_point now = Clock::now();
    if (sendNow_ && outstanding_ < kMaxOutstanding) {
        if (!Send()) {
            return Pass::kReconnect;
        }
        std::this_thread::sleep_for(milliseconds(15));
        sendNow_ = false;
    } else if (now - lastSend_ > timing_.multipartBaseInterval + milliseconds(extraDelay_) &&
               outstanding_ < kMaxOutstanding) {
        do {
            if (!Send()) {
                return Pass::kReconnect;
            }
        } while (outstanding_ < 2);
    }
    if (measured_) {
        extraDelay_ = RequestExtraDelay(outstanding_, pictureTime_);
    }

    // Receive.
    bool busy = false;
    bool readAny = false;
    // The pieces are taken from what the socket delivered in one read.
    SocketReadAhead::Ready ready = incoming_.Poll(std::chrono::microseconds(0));
    if (ready == SocketReadAhead::Ready::kClosed) {
        return Pass::kReconnect;  // the camera closed the connection
    }
    if (expected_ > 0 || ready == SocketReadAhead::Ready::kHeld) {
        const Clock::time_point first = Clock::now();
        for (;;) {
            if (ready != SocketReadAhead::Ready::kHeld) {
                break;
            }
            std::size_t want = kReadPiece;
            if (expected_ > 0 && static_cast<std::size_t>(expected_) < want) {
                want = static_cast<std::size_t>(expected_);
            }
            want = std::min(want, kAccumulation - buffer_.size());
            const std::size_t at = buffer_.size();
            buffer_.resize(at + want);
            const std::size_t n = incoming_.Take(std::span<uint8_t>(buffer_).subspan(at));
            buffer_.resize(at + n);
            if (n == 0) {
                break;
            }
            readAny = true;
            busy = busy || n >= 512;
            expected_ = std::max<int64_t>(0, expected_ - static_cast<int64_t>(n));
            if (!(expected_ > 0 && outstanding_ == 0 && buffer_.size() <= kPassReadLimit &&
                  Clock::now() - first <= milliseconds(10))) {
                break;
            }
            ready = incoming_.Poll(std::chrono::microseconds(0));
            if (ready == SocketReadAhead::Ready::kClosed) {
                return Pass::kReconnect;
            }
        }
        if (buffer_.size() > kOverflow) {
            return Pass::kReconnect;
        }
        if (buffer_.size() > 2) {
            bool again = true;
            while (again) {
                if (const Pass parsed = ParseStep(again); parsed != Pass::kGoOn) {
                    return parsed;
                }
            }
        }
    }

    // Stall: every request outstanding and nothing for a long time.
    if (!readAny) {
        const auto stallAfter =
            milliseconds(int64_t{c_.settings.Pacing().timeOutSeconds} * 2000 + extraDelay_);
        if (outstanding_ >= kMaxOutstanding && Clock::now() - lastSend_ > stallAfter) {
            DebugLine("1");
            return Pass::kReconnect;
        }
    }
    // Watchdog: no usable picture for too long.
    if (watchdog_.Expired()) {
        DebugLine("2");
        return Pass::kReconnect;
    }
    if (!busy) {
        // The pass's pause; it ends early when data comes in.
        const milliseconds pause =
            !readAny && idlePasses_++ <= 100 ? milliseconds(1) : timing_.multipartPause;
        if (pause == timing_.multipartPause) {
            idlePasses_ = 0;
        }
        if (incoming_.Poll(pause) == SocketReadAhead::Ready::kClosed) {
            // Readable without data: the camera closed the connection, which
            // brings no more replies.
            return Pass::kReconnect;
        }
    }
    return Pass::kGoOn;
}

int MultipartStream::GiveUp() {
    // EndRun 2 tells that the connect attempts were given up.
    c_.end.GaveUp();
    return kFetchNoSession;
}

int MultipartStream::End() {
    socket_.CloseConnection();
    c_.report.Repaint();
    c_.end.Ended();
    c_.report.StreamClosed();
    return kFetchStop;
}

int MultipartStream::Run() {
    const StreamRequest settings = c_.settings.Request();
    if (GoformAccountHasLineBreak(settings.http, c_.authorization)) {
        // An account that would add header lines is refused before anything
        // is sent; asking again changes nothing, so the host hears of it.
        return kFetchLoginRefused;
    }
    if (!BuildRequest()) {
        return GiveUp();
    }
    const http::Route route = http::ChooseRoute(c_.settings.Request().http);
    for (;;) {
        // Connect: up to four attempts, ReconnectDelay apart.
        bool connected = false;
        for (int attempt = 0; attempt < kConnectAttempts && !connected; ++attempt) {
            lastSend_ = Clock::now();
            if (c_.end.requested()) {
                return End();
            }
            const StreamPacing pacing = c_.settings.Pacing();
            if (socket_.Connect(route.port, route.host.c_str(), pacing.connTimeOutSeconds) == 0) {
                // The acquisition runs once the camera takes the connection;
                // it is reported connected only with its first picture, so
                // that a camera that is down, or one that takes connections
                // and never sends, is never shown connected.
                c_.report.Streaming();
                connected = true;
                break;
            }
            if (!PauseUnlessEnded(c_.end, milliseconds(pacing.reconnectDelayMs))) {
                return End();
            }
            socket_.ResetWinsock();
        }
        if (!connected) {
            return GiveUp();
        }
        // Stream start.
        sendNow_ = true;
        outstanding_ = 0;
        contentLength_ = -1;
        expected_ = 0;
        boundaryLength_ = 0;
        buffer_.clear();
        incoming_.Clear();
        measured_ = false;
        pictureTime_ = 1000;
        extraDelay_ = 0;
        watchdog_.Restart();
        c_.frames.NoteFrameTime();
        Pass pass = Pass::kGoOn;
        while (pass == Pass::kGoOn) {
            if (c_.end.requested()) {
                return End();
            }
            pass = StreamPass();
        }
        if (pass == Pass::kLoginRefused) {
            // The loop reports the refusal (event 22) and ends the thread.
            socket_.CloseConnection();
            c_.report.Repaint();
            return kFetchLoginRefused;
        }
        // Reconnect: a camera that had sent pictures is lost until its next
        // picture.
        c_.report.ConnectionLost();
        sendNow_ = true;
        socket_.CloseConnection();
        if (!PauseUnlessEnded(c_.end, milliseconds(c_.settings.Pacing().reconnectDelayMs))) {
            return End();
        }
        lastSend_ = Clock::now();
        c_.report.Repaint();
        socket_.ResetWinsock();
    }
}

}  // namespace

int FetchMultipartStream(FetchContext& context, const FetchTiming& timing) {
    return MultipartStream(context, timing).Run();
}

FamilyFetcher HttpFetcherFor(int32_t family, const FetchTiming& timing) {
    switch (family) {
        case kFamilyHttpJpeg:
        case kFamilyHttpMjpeg:
            return {[timing](FetchContext& c) { return FetchCgiStream(c, timing); },
                    StreamSocket::kCamera};
        case kFamilyGoform:
            return {[timing](FetchContext& c) { return FetchMultipartStream(c, timing); },
                    StreamSocket::kVideo};
        case kFamilyPeerServer:
            return {[timing](FetchContext& c) { return FetchPeerFrame(c, timing); },
                    StreamSocket::kCamera};
        default:
            return {};
    }
}

}  // namespace pv::imagecontrol::fetch
