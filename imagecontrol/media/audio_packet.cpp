/*
 * Reads the fixed header of a sound packet and checks it against the bytes that came with it. The
 * checks run in order and the first that fails sets the error, so the packet's fields may be
 * partly filled and count only with kNone. The payload is a view into `body`, which must outlive
 * the result.
 */
#include "imagecontrol/media/audio_packet.h"

#include "imagecontrol/media/adpcm.h"

namespace pv::imagecontrol::media {

namespace {

// The caller makes sure that both bytes exist; FF FF reads as -1.
int16_t Signed16(std::span<const uint8_t> bytes, std::size_t at) {
    return static_cast<int16_t>(bytes[at] | (bytes[at + 1] << 8));
}

}  // namespace

ParsedAudioPacket ParseAudioPacket(std::span<const uint8_t> body) {
    ParsedAudioPacket parsed;
    if (body.size() < kAudioHeaderBytes) {
        // The error still has its initial value, kShort.
        return parsed;
    }
    AudioPacket& p = parsed.packet;
    p.format.bitsPerSample = body[0];
    p.format.channels = body[1];
    p.adpcm = body[2] != 0;
    const int16_t rate = Signed16(body, 4);
    p.stepIndex = body[8];
    p.predictor = Signed16(body, 10);
    const int16_t length = Signed16(body, 12);
    // The header check above keeps this subtraction from wrapping below zero.
    if (length < 1 || static_cast<std::size_t>(length) > body.size() - kAudioHeaderBytes) {
        parsed.error = AudioPacketError::kPayloadMismatch;
        return parsed;
    }
    p.payload = body.subspan(kAudioHeaderBytes, static_cast<std::size_t>(length));
    // Cast directly, a rate of -1 would become 4294967295.
    p.format.rate = rate > 0 ? static_cast<uint32_t>(rate) : 0;
    if (!audio::Playable(p.format) || (p.adpcm && p.format.bitsPerSample != 16)) {
        parsed.error = AudioPacketError::kNoFormat;
        return parsed;
    }
    // The continue bit is tested first because an index with it set is at least 128, above the
    // table's limit yet valid.
    if (p.adpcm && (p.stepIndex & kContinueState) == 0 && p.stepIndex > kMaxStepIndex) {
        parsed.error = AudioPacketError::kBadStepIndex;
        return parsed;
    }
    // Decoded ADPCM is two samples a byte: whole frames for one or two
    // channels; PCM must bring whole frames itself.
    const std::size_t frameBytes = p.format.bytesPerFrame();
    // Each ADPCM byte becomes two samples of two bytes, hence the 4. For PCM with 4-byte frames, a
    // payload of 102 bytes leaves 2 over and is refused.
    const std::size_t playedBytes = p.adpcm ? p.payload.size() * 4 : p.payload.size();
    if (playedBytes % frameBytes != 0) {
        parsed.error = AudioPacketError::kPartialFrame;
        return parsed;
    }
    parsed.error = AudioPacketError::kNone;
    return parsed;
}

const char* AudioPacketErrorText(AudioPacketError error) {
    switch (error) {
        case AudioPacketError::kNone:
            return "ok";
        case AudioPacketError::kShort:
            return "shorter than its header";
        case AudioPacketError::kPayloadMismatch:
            return "payload length does not fit the packet";
        case AudioPacketError::kNoFormat:
            return "no playable format";
        case AudioPacketError::kBadStepIndex:
            return "step index above the table";
        case AudioPacketError::kPartialFrame:
            return "payload ends inside a sample frame";
    }
    return "?";
}

}  // namespace pv::imagecontrol::media
