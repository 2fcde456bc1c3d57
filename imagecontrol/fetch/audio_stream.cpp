/*
 * Plays a camera's audio by sending one HTTP request over and over on an open connection, with
 * several awaiting replies at once, and passing each reply body to a sink. Run connects and
 * repeats StreamPass, which sends when due, reads at most one piece and has Parse cut the held
 * bytes into heads and bodies. Whatever goes wrong inside a pass comes back as kReconnect, upon
 * which Run closes, pauses and begins again with fresh counters. It runs on the calling thread
 * until the end is requested, the request can't be built or a proxy keeps refusing.
 */
#include "imagecontrol/fetch/audio_stream.h"

#include <algorithm>
#include <array>
#include <optional>
#include <thread>
#include <vector>

#include "imagecontrol/fetch/fetch_support.h"
#include "imagecontrol/fetch/goform_requests.h"
#include "imagecontrol/http/header_reader.h"
#include "pv/base/debug_log.h"

namespace pv::imagecontrol::fetch {

namespace {

constexpr std::size_t kReadPiece = 250;
constexpr std::size_t kMaxHeadBytes = 1024;

// The Content-Length of a reply head: 1 to the largest body held.
constexpr http::LengthDialect kPacketLength = {
    .number = http::LengthDialect::Number::kDigits,
    .minValue = 1,
    .maxValue = static_cast<int64_t>(kMaxAudioHeld),
    .wholeHeader = true,
};

void DebugLine(std::string_view text) {
    base::DebugLine("Pictavox", text);
}

class AudioStream {
public:
    AudioStream(AudioStreamContext& context, const AudioStreamTiming& timing)
        : c_(context), timing_(timing), socket_(context.socket) {
        // The size limit is checked after a piece has been added, so the room includes one piece
        // more and the buffer needn't be reallocated.
        held_.reserve(kMaxAudioHeld + kReadPiece);
    }

    void Run();

private:
    enum class Pass { kGoOn, kReconnect };

    bool Send();
    Pass StreamPass();
    Pass Parse();
    void EndConnection();

    // The context, its socket and the timing are held by reference and must outlive this object.
    AudioStreamContext& c_;
    const AudioStreamTiming& timing_;
    net::SocketClient& socket_;
    std::string request_;
    // Received bytes not yet consumed. They begin with a body if bodyLength_ is 0 or more, and
    // with a reply head if it is -1.
    std::vector<uint8_t> held_;
    std::array<uint8_t, kReadPiece> scratch_{};

    // Requests sent whose reply head has not been seen yet; a busy reply counts as an answer as
    // well.
    int outstanding_ = 0;
    bool sendNow_ = true;
    Clock::time_point lastSend_{};
    Clock::time_point lastPlayed_{};
    Clock::time_point headTime_{};
    int64_t extraDelay_ = 0;
    // Milliseconds from a reply's head to its complete body, not from the request. It starts at
    // 1000, until a first packet has been measured.
    int64_t answerTime_ = 1000;
    int64_t bodyLength_ = -1;
};

bool AudioStream::Send() {
    if (socket_.SendAll(request_.data(), static_cast<int>(request_.size())) <= 0) {
        return false;
    }
    ++outstanding_;
    lastSend_ = Clock::now();
    return true;
}

// Handles everything complete in held_, since one read can finish a head and bring the start of
// its body. Each step is erased only after the switch, because the sink is given a view into held_
// that the erase would invalidate.
AudioStream::Pass AudioStream::Parse() {
    for (;;) {
        const std::string_view held(reinterpret_cast<const char*>(held_.data()), held_.size());
        const AudioReplyStep step = NextAudioReplyStep(held, bodyLength_);
        switch (step.kind) {
            case AudioReplyStep::kNeedMore:
                return Pass::kGoOn;
            case AudioReplyStep::kRefused:
                return Pass::kReconnect;
            case AudioReplyStep::kBusy:
                // Kept at 0 or above, so an unexpected extra reply can't make the count negative
                // and allow too many requests.
                outstanding_ = std::max(0, outstanding_ - 1);
                break;
            case AudioReplyStep::kHead:
                outstanding_ = std::max(0, outstanding_ - 1);
                bodyLength_ = static_cast<int64_t>(step.length);
                headTime_ = Clock::now();
                break;
            case AudioReplyStep::kPacket: {
                answerTime_ =
                    std::chrono::duration_cast<milliseconds>(Clock::now() - headTime_).count();
                // From here on the bytes after this body are read as a new head.
                bodyLength_ = -1;
                if (c_.end.requested()) {
                    // The packet stays unconsumed, which does no harm because Run leaves its loop
                    // on the same request.
                    return Pass::kGoOn;
                }
                const PacketOutcome outcome =
                    c_.sink.Packet(std::span<const uint8_t>(held_.data(), step.length));
                if (outcome == PacketOutcome::kDeviceFailed) {
                    return Pass::kReconnect;
                }
                // Other outcomes don't move lastPlayed_, so a sink that takes packets without
                // playing them still runs into noPacketLimit.
                if (outcome == PacketOutcome::kPlayed) {
                    lastPlayed_ = Clock::now();
                }
                break;
            }
        }
        held_.erase(held_.begin(), held_.begin() + static_cast<std::ptrdiff_t>(step.consumed));
    }
}

AudioStream::Pass AudioStream::StreamPass() {
    // Send: one at the start, then while fewer than the most are in flight
    // and the interval with its extra delay has passed.
    if (sendNow_) {
        if (!Send()) {
            return Pass::kReconnect;
        }
        sendNow_ = false;
    } else if (outstanding_ < kMaxOutstandingRequests &&
               Clock::now() - lastSend_ > timing_.baseInterval + milliseconds(extraDelay_)) {
        // Fills up to two requests in flight but sends at least one: with none outstanding it
        // sends two, with one or two it sends one.
        do {
            if (!Send()) {
                return Pass::kReconnect;
            }
        } while (outstanding_ < 2);
    }
    extraDelay_ = RequestExtraDelay(outstanding_, answerTime_);

    // Receive: one read a pass, no further than the current body's end.
    bool readAny = false;
    if (socket_.DataWaiting() != 0) {
        std::size_t want = kReadPiece;
        // Stopping at the body's end lets the parser see an exact length and release the packet at
        // once. With a 1000-byte body and 900 bytes held, 100 are read instead of 250.
        if (bodyLength_ > 0 && static_cast<std::size_t>(bodyLength_) > held_.size()) {
            want = std::min(want, static_cast<std::size_t>(bodyLength_) - held_.size());
        }
        const int n = ReadSome(socket_, std::span<uint8_t>(scratch_.data(), want));
        if (n == 0) {
            return Pass::kReconnect;  // the camera closed the connection
        }
        // A negative result isn't treated as a failure here; the pass goes on to the time checks.
        if (n > 0) {
            readAny = true;
            held_.insert(held_.end(), scratch_.begin(), scratch_.begin() + n);
            if (held_.size() > kMaxAudioHeld) {
                return Pass::kReconnect;
            }
            if (Parse() == Pass::kReconnect) {
                return Pass::kReconnect;
            }
        }
    }

    const Clock::time_point now = Clock::now();
    if (now - lastPlayed_ > timing_.noPacketLimit) {
        DebugLine("No audio packet played for 15 s: reconnect");
        return Pass::kReconnect;
    }
    // Twice the timeout, as the factor 2000 turns seconds into milliseconds: 5 s gives 10000 ms
    // plus the extra delay. It is tested only at full load, when no further request may go out and
    // lastSend_ stands still.
    const auto stallAfter =
        milliseconds(int64_t{c_.settings.Pacing().timeOutSeconds} * 2000 + extraDelay_);
    if (outstanding_ >= kMaxOutstandingRequests && now - lastSend_ > stallAfter) {
        return Pass::kReconnect;
    }
    // Waits only when nothing was read, so a backlog is drained without pauses and an idle
    // connection doesn't spin.
    if (!readAny) {
        if (socket_.WaitForReceive(0, static_cast<long>(timing_.idlePause.count() * 1000)) == 0 &&
            socket_.DataWaiting() == 0) {
            return Pass::kReconnect;  // readable without data: closed
        }
    }
    return Pass::kGoOn;
}

// The sink hears of the end after the pause, which an end request cuts short. The remaining
// per-connection state is reset by Run after the next connect.
void AudioStream::EndConnection() {
    socket_.CloseConnection();
    PauseUnlessEnded(c_.end, milliseconds(c_.settings.Pacing().reconnectDelayMs));
    c_.sink.ConnectionEnded();
    socket_.ResetWinsock();
    outstanding_ = 0;
}

void AudioStream::Run() {
    // The request is taken from the settings once and serves all later connections, whereas the
    // pacing is read again for each attempt.
    const StreamRequest request = c_.settings.Request();
    const std::optional<std::string> text =
        GoformStreamRequest(request.http, c_.path, c_.authorization);
    if (!text) {
        DebugLine("Audio request not built: the account holds a line break");
        return;
    }
    request_ = *text;
    const http::Route route = http::ChooseRoute(request.http);
    int failedConnects = 0;
    while (!c_.end.requested()) {
        const StreamPacing pacing = c_.settings.Pacing();
        if (socket_.Connect(route.port, route.host.c_str(), pacing.connTimeOutSeconds) != 0) {
            ++failedConnects;
            if (!PauseUnlessEnded(c_.end, milliseconds(pacing.reconnectDelayMs))) {
                break;
            }
            socket_.ResetWinsock();
            // Only a proxy route gives up after this many failures in a row; a direct connection
            // is tried until the end is requested.
            if (failedConnects >= kStreamConnectAttempts && route.viaProxy) {
                DebugLine("Audio: the proxy refused four connections");
                break;
            }
            continue;
        }
        failedConnects = 0;
        // Bytes, counts and delays from the previous connection mean nothing on this one. Both
        // clocks start at the connect, so the time spent reconnecting doesn't count against the
        // limits.
        sendNow_ = true;
        outstanding_ = 0;
        bodyLength_ = -1;
        held_.clear();
        answerTime_ = 1000;
        extraDelay_ = 0;
        lastPlayed_ = lastSend_ = Clock::now();
        while (!c_.end.requested() && StreamPass() == Pass::kGoOn) {
        }
        if (c_.end.requested()) {
            break;
        }
        EndConnection();
    }
    socket_.CloseConnection();
    // This call can directly follow the one in EndConnection, so the sink must accept being told
    // twice.
    c_.sink.ConnectionEnded();
}

}  // namespace

// Decides the next step from its arguments alone and changes nothing; the caller drops the
// consumed bytes and remembers the body length.
AudioReplyStep NextAudioReplyStep(std::string_view held, int64_t bodyLength) {
    AudioReplyStep step;
    if (bodyLength >= 0) {
        const auto length = static_cast<std::size_t>(bodyLength);
        if (held.size() == length) {
            return {AudioReplyStep::kPacket, length, length};
        }
        if (held.size() > length) {
            // With bytes beyond the body, the packet is released only when the next reply's start
            // is seen, and what lies between is dropped. For length 100 and "HTTP" at 102, 102
            // bytes are consumed and 100 played.
            const std::size_t next = held.find("HTTP", length);
            if (next != std::string_view::npos) {
                return {AudioReplyStep::kPacket, next, length};
            }
        }
        return step;
    }
    const std::size_t end = held.find("\r\n\r\n");
    if (end == std::string_view::npos) {
        // A head that never ends is no reply.
        if (held.size() > kMaxHeadBytes) {
            step.kind = AudioReplyStep::kRefused;
        }
        return step;
    }
    const std::string_view head = held.substr(0, end);
    // The four added bytes are the blank line that ends the head.
    step.consumed = end + 4;
    if (!head.starts_with("HTTP") || end > kMaxHeadBytes) {
        step.kind = AudioReplyStep::kRefused;
        return step;
    }
    // Tested before the length, so a busy reply needs no valid Content-Length and doesn't cost the
    // connection.
    if (head.find(" 503 ") != std::string_view::npos) {
        step.kind = AudioReplyStep::kBusy;
        return step;
    }
    const http::ContentLength length = http::ReadContentLength(head, kPacketLength);
    if (head.find(" 200 ") == std::string_view::npos ||
        length.status != http::ContentLength::kValid) {
        step.kind = AudioReplyStep::kRefused;
        return step;
    }
    step.kind = AudioReplyStep::kHead;
    step.length = static_cast<std::size_t>(length.value);
    return step;
}

void RunAudioStream(AudioStreamContext& context, const AudioStreamTiming& timing) {
    AudioStream(context, timing).Run();
}

}  // namespace pv::imagecontrol::fetch
