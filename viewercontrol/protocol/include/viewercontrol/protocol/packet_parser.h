// The stream packet parser: takes each block received on a channel as it
// arrives, assembles 40-byte headers and their bodies across block
// boundaries, checks them, finds the next header again after damage, and
// hands every complete packet to a handler. It does no input or output of
// its own and never waits, so a table of byte blocks tests it completely.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "pv/base/byte_reader.h"
#include "viewercontrol/protocol/stream_packet.h"
#include "viewercontrol/protocol/video_body.h"

namespace pv::viewercontrol {

// The reconnects a block can ask for; the receive thread knows their delays.
enum class ReconnectRequest {
    kNow,                // broken stream, reconnect and renderer-restart packets
    kLate,               // a late-reconnect packet
    kRendererNotReady,   // the control frame came before a first picture
    kStreamStartFailed,  // the stream channel named by the control frame did not open
};
// The packet counter counts 1 to 65,535 and then starts again at 1.
inline constexpr uint32_t kPacketCounterLimit = 65535;

// Single words that other threads read or write while the parser runs.
struct ParserFlags {
    // While set, complete video packets are dropped; a key frame's header
    // clears it.
    std::atomic<bool> dropUntilKeyFrame{false};
    // Complete video packets, dropped ones included.
    std::atomic<uint32_t> packetCounter{0};
};

class PacketHandler {
public:
    virtual ~PacketHandler() = default;
    // The header of a video packet, before its body is read.
    virtual void OnVideoHeader(const StreamFrameHeader& header) = 0;
    // A complete video packet that passed its checks and is not dropped.
    virtual void OnVideoFrame(const StreamFrameHeader& header,
                              std::shared_ptr<const VideoBody> body) = 0;
    // A complete control frame. A returned request asks for a reconnect;
    // the rest of the block is then dropped.
    virtual std::optional<ReconnectRequest> OnControlFrame(const StreamFrameHeader& header,
                                                           const ControlFrameBody& frame) = 0;
    // A renderer-restart packet, before the reconnect it asks for.
    virtual void OnRendererRestart() = 0;
};

// What a block asked for beyond its packets.
struct FeedOutcome {
    std::optional<ReconnectRequest> reconnect;
    bool endOfReceiving = false;
    bool operator==(const FeedOutcome&) const = default;
};

class PacketParser {
public:
    explicit PacketParser(ParserFlags& flags) : flags_(flags) {}

    // Back to expecting a header with empty buffers: a packet cut by a
    // reconnect is never finished.
    void Reset();
    // The stream channel was started: the next non-key frame must follow
    // sequence number 0.
    void StreamStarted() { lastMatchedSequence_ = 0; }

    FeedOutcome Feed(std::span<const uint8_t> block, PacketHandler& handler);

    bool expectingHeader() const { return state_ == State::kHeader; }
    std::size_t heldHeaderBytes() const { return held_; }
    uint32_t lastMatchedSequence() const { return lastMatchedSequence_; }

private:
    enum class State { kHeader, kVideoBody, kControlBody };

    // A header without the magic, or with an impossible length: moves the
    // cursor to the next magic behind the header's start and returns true,
    // or returns false when the block holds none.
    bool Resync(base::ByteReader& cursor, std::optional<std::size_t> headerStart);
    void CompleteVideo(PacketHandler& handler);
    std::optional<ReconnectRequest> CompleteControl(PacketHandler& handler);

    ParserFlags& flags_;
    State state_ = State::kHeader;
    HeaderBytes header_{};
    std::size_t held_ = 0;
    StreamFrameHeader current_;
    std::shared_ptr<VideoBody> videoBody_;
    std::vector<uint8_t> controlBody_;
    std::size_t received_ = 0;
    uint32_t lastMatchedSequence_ = 0;
};

}  // namespace pv::viewercontrol
