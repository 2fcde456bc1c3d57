// fuzz-libs: dravix_protocol dravix_render dravix_audio pv_codec
//
// Fuzzes what the viewer control makes of its camera's stream packets
// beyond their framing (the packet parser alone is viewer_packet_fuzz): the
// video bodies of the stream channel as the renderer takes them (the first
// picture that opens a sequence sizes and configures the decoder, every
// later MPEG-4 picture is decoded into a surface of that size), and the
// audio datagrams of the stream port (the init answer, the 1056-byte sound
// packets and their MS-ADPCM sound).
//
// Input: byte 0 bit 7 set: the rest is audio datagrams, each behind its
// length in two bytes; else bits 0 to 2 pick the surface format and the rest
// is the stream channel's bytes, cut into blocks of 1 to 64 bytes by bits 3
// to 6 (0: one block). Pictures that announce more than 396 macroblocks (352 x
// 288) are not decoded: a real camera's size keeps each input quick. Besides
// crashes and sanitizer reports, a finding is sound of the wrong length.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "check.h"
#include "codec/surface_conversion.h"
#include "reply_peer.h"
#include "viewercontrol/audio/audio_channel.h"
#include "viewercontrol/audio/ms_adpcm.h"
#include "viewercontrol/protocol/packet_parser.h"
#include "viewercontrol/render/picture_decoder.h"

namespace {

using namespace pv::viewercontrol;

using pv::fuzzing::Check;

constexpr uint8_t kFormats[] = {1, 2, 3, 4, 19, 20, 5, 4};
constexpr int kMaxMacroblocks = 22 * 18;

// The renderer's side of the stream: its decoder and the surface it draws
// into.
class Renderer final : public PacketHandler {
public:
    explicit Renderer(uint8_t format) : format_(format), decoder_(MakeMpeg4Decoder()) {}

    void OnVideoHeader(const StreamFrameHeader&) override {}
    void OnVideoFrame(const StreamFrameHeader& header,
                      std::shared_ptr<const VideoBody> body) override {
        if (!decoder_ || header.codec != 0) {
            return;
        }
        // The body's spare bytes lie behind the picture, for the decoder's
        // look-ahead.
        const std::span<const uint8_t> picture = body->data();
        if (!StartsWithStartCode(picture)) {
            return;
        }
        if (surface_.empty()) {
            if (!OpensSequence(picture)) {
                return;
            }
            const std::optional<SequenceSize> size = decoder_->FindSequenceHeader(picture);
            if (!size || size->widthMb < 1 || size->heightMb < 1 ||
                size->widthMb * size->heightMb > kMaxMacroblocks) {
                return;
            }
            decoder_->Configure(format_);
            pitch_ = size->widthMb * 16 * pv::codec::BytesPerPixel(format_);
            surface_.assign(static_cast<std::size_t>(pitch_) * size->heightMb * 16, 0);
        }
        (void)decoder_->DecodePicture(picture, surface_.data(), pitch_);
    }
    std::optional<ReconnectRequest> OnControlFrame(const StreamFrameHeader&,
                                                   const ControlFrameBody&) override {
        return std::nullopt;
    }
    void OnRendererRestart() override {}

private:
    uint8_t format_;
    std::unique_ptr<PictureDecoder> decoder_;
    std::vector<uint8_t> surface_;
    int32_t pitch_ = 0;
};

void TakeAudio(std::string_view datagrams) {
    for (const std::string_view datagram : pv::fuzzing::SplitReplies(datagrams, 64)) {
        if (datagram.size() == kAudioInitComplete.size()) {
            (void)(datagram == kAudioInitComplete);
            continue;
        }
        if (datagram.size() != kAudioDatagramBytes) {
            continue;
        }
        const auto sound =
            std::span(reinterpret_cast<const uint8_t*>(datagram.data()), datagram.size())
                .subspan(kAudioSoundOffset, kAudioPacketBytes);
        if (const auto pcm = MsAdpcmToPcm(sound)) {
            Check(pcm->size() == kPcmPacketBytes);
        }
        for (std::size_t at = 0; at < sound.size(); at += kAdpcmBlockBytes) {
            if (const auto samples = DecodeMsAdpcmBlock(sound.subspan(at, kAdpcmBlockBytes))) {
                Check(samples->size() == kAdpcmSamplesPerBlock);
            }
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    if ((data[0] & 0x80) != 0) {
        TakeAudio(rest);
        return 0;
    }
    Renderer renderer(kFormats[data[0] & 7]);
    const std::size_t blockSize =
        ((data[0] >> 3) & 0x0F) == 0 ? rest.size() + 1 : ((data[0] >> 3) & 0x0F) * 4;
    ParserFlags flags;
    PacketParser parser(flags);
    parser.StreamStarted();
    const std::span<const uint8_t> stream(data + 1, size - 1);
    for (std::size_t at = 0; at < stream.size(); at += blockSize) {
        const FeedOutcome outcome =
            parser.Feed(stream.subspan(at, std::min(blockSize, stream.size() - at)), renderer);
        if (outcome.reconnect || outcome.endOfReceiving) {
            parser.Reset();
            parser.StreamStarted();
        }
    }
    return 0;
}
