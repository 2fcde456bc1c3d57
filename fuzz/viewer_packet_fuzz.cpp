// fuzz-libs: dravix_protocol
//
// Fuzzes the viewer control's stream packet parser with what a camera might
// send. Input: byte 0 chooses how the rest is cut into received blocks (its
// low five bits give a block size of 1 to 32 bytes, 0 means one block per
// 4096 bytes) and whether control frames ask for a reconnect (bit 5); the rest
// is the byte stream. A reconnect or the end of receiving resets the parser,
// as the receive thread does. Besides crashes and sanitizer reports, a
// finding is a broken promise of the parser: a body that is not as long as
// its header says or longer than the limit, a packet counter out of range,
// or more than a header's bytes held.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "viewercontrol/protocol/packet_parser.h"

namespace {

using namespace pv::viewercontrol;

void Check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

class Handler : public PacketHandler {
public:
    explicit Handler(bool reconnectOnControl) : reconnectOnControl_(reconnectOnControl) {}

    void OnVideoHeader(const StreamFrameHeader& header) override {
        Check(header.type == 0 && header.bodyLength <= kMaxBodyLength);
    }
    void OnVideoFrame(const StreamFrameHeader& header,
                      std::shared_ptr<const VideoBody> body) override {
        Check(body->length() == header.bodyLength && body->length() <= kMaxBodyLength);
        Check(body->withSpare().size() == body->length() + kVideoBodySpare);
        unsigned sum = 0;
        for (const uint8_t b : body->withSpare()) {
            sum += b;
        }
        sink_ += sum;
    }
    std::optional<ReconnectRequest> OnControlFrame(const StreamFrameHeader& header,
                                                   const ControlFrameBody& frame) override {
        Check(header.bodyLength >= kControlFrameSize && frame.cameraName.size() <= 16);
        if (reconnectOnControl_) {
            return ReconnectRequest::kRendererNotReady;
        }
        return std::nullopt;
    }
    void OnRendererRestart() override {}

private:
    bool reconnectOnControl_;
    unsigned sink_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::size_t blockSize = (data[0] & 0x1F) == 0 ? 4096 : (data[0] & 0x1F);
    Handler handler((data[0] & 0x20) != 0);
    ParserFlags flags;
    PacketParser parser(flags);
    const std::span<const uint8_t> stream(data + 1, size - 1);
    for (std::size_t at = 0; at < stream.size(); at += blockSize) {
        const FeedOutcome outcome =
            parser.Feed(stream.subspan(at, std::min(blockSize, stream.size() - at)), handler);
        Check(parser.heldHeaderBytes() < kHeaderSize);
        Check(flags.packetCounter.load() <= kPacketCounterLimit);
        if (outcome.reconnect || outcome.endOfReceiving) {
            parser.Reset();
            parser.StreamStarted();
        }
    }
    return 0;
}
