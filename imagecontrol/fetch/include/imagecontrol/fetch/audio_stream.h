// The sound stream of family 4: requests of the audio path kept in flight on
// one keep-alive connection, each answered by a reply whose body is one
// audio packet. The stream cuts the packets out and hands each to a sink,
// which plays (and records) it; it never looks inside a packet.
//
// It reconnects by itself when the camera refuses (a reply without " 200 "),
// the received bytes overflow, the sink's device fails, no packet could be
// played for 15 seconds or every request is outstanding for too long, and
// returns only when it is asked to end or when four connects in a row
// through the proxy failed.
#pragma once

#include <chrono>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "imagecontrol/fetch/fetch_context.h"
#include "imagecontrol/http/authorization_cache.h"
#include "pv/net/socket_client.h"

namespace pv::imagecontrol::fetch {

enum class PacketOutcome {
    kPlayed,
    kDropped,       // not played; the stream goes on
    kDeviceFailed,  // the sound device failed: the connection ends
};

class AudioPacketSink {
public:
    virtual ~AudioPacketSink() = default;
    // One packet, the whole body of a reply.
    virtual PacketOutcome Packet(std::span<const uint8_t> body) = 0;
    // A connection ended (and at the end of the stream): the sound output
    // stops and closes.
    virtual void ConnectionEnded() = 0;
};

struct AudioStreamTiming {
    std::chrono::milliseconds noPacketLimit{15000};
    std::chrono::milliseconds baseInterval{29};
    std::chrono::milliseconds idlePause{30};
};

struct AudioStreamContext {
    const RequestSource& settings;
    std::string path;  // the audio path
    net::SocketClient& socket;
    AudioPacketSink& sink;
    EndToken end;
    http::AuthorizationCache& authorization;
};

void RunAudioStream(AudioStreamContext& context, const AudioStreamTiming& timing = {});

// The largest reply body taken; the received bytes may hold up to this
// much before the connection is taken as broken.
inline constexpr std::size_t kMaxAudioHeld = 150000;

// One step of cutting the replies out of the received bytes.
struct AudioReplyStep {
    enum Kind {
        kNeedMore,  // nothing complete yet
        kHead,      // a " 200 " reply head: its body is `length` bytes
        kBusy,      // a " 503 " reply: dropped, the stream goes on
        kRefused,   // another reply, or no usable length: the connection ends
        kPacket,    // a body of `length` bytes at the start
    } kind = kNeedMore;
    std::size_t consumed = 0;  // bytes to remove from the start
    std::size_t length = 0;
};

// `bodyLength` is the body expected after the last head, or -1 for none.
// A body is complete when exactly it is held, or when the next reply's
// "HTTP" follows it (anything between them is passed over).
AudioReplyStep NextAudioReplyStep(std::string_view held, int64_t bodyLength);

}  // namespace pv::imagecontrol::fetch
