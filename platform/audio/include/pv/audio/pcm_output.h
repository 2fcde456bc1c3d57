// PCM playback: interleaved little-endian samples of any common format are
// queued on the default sound device and played in the background. Writes
// never wait: a caller learns how much the device took and how much it still
// holds, and decides itself what to drop.
//
// Without a sound device (no card, no configuration) OpenPcmOutput gives
// nothing and says so once in the debug output; the caller goes on silent.
// The device is ALSA's "default" PCM, so an ALSA configuration (for example
// one named by ALSA_CONFIG_PATH) may point it anywhere, a file included.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace pv::audio {

struct PcmFormat {
    uint32_t rate = 8000;  // frames a second
    uint16_t channels = 1;
    uint16_t bitsPerSample = 16;  // 8 (unsigned), 16, 24 or 32 (signed)

    uint32_t bytesPerFrame() const { return uint32_t{channels} * bitsPerSample / 8; }
    uint32_t bytesPerSecond() const { return bytesPerFrame() * rate; }
    bool operator==(const PcmFormat&) const = default;
};

// True for the formats a sound device is asked to play: 8, 16, 24 or 32 bits,
// 1 to 8 channels, 1 Hz to 384 kHz.
bool Playable(const PcmFormat& format);

class PcmOutput {
public:
    virtual ~PcmOutput() = default;
    // Queues whole frames of `pcm` without waiting: the bytes taken (fewer
    // when the device's queue is full), or -1 when the device failed.
    virtual long Write(std::span<const uint8_t> pcm) = 0;
    // Bytes queued and not yet played.
    virtual std::size_t QueuedBytes() = 0;
    // Stops at once; what was queued is dropped.
    virtual void Discard() = 0;
};

// Opens the default sound device for `format`, with room for about
// `queueBytes` queued, played in pieces of about `pieceBytes`. Null when the
// format is not playable or there is no sound device.
std::unique_ptr<PcmOutput> OpenPcmOutput(const PcmFormat& format, std::size_t queueBytes,
                                         std::size_t pieceBytes);

}  // namespace pv::audio
