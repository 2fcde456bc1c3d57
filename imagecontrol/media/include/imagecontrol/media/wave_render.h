// The sound output of one image control: camera packets, PCM or IMA ADPCM
// (decoded here to 16-bit PCM), queued on the sound device in buffers of one
// packet each. At most `count` buffers are with the device at a time; what
// finds them all busy is dropped, so the queued sound stays bounded.
//
// Play answers 0 when all was queued, else an error code (1 the device could
// not be opened, 3 a buffer could not be written, 4 an ADPCM packet longer
// than a buffer) or the part of the packet not queued. Without a sound
// device the output is silent: every packet counts as played, so a
// recording still gets its sound.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "imagecontrol/media/adpcm.h"
#include "pv/audio/pcm_output.h"

namespace pv::imagecontrol::media {

inline constexpr int32_t kRenderDeviceNotOpened = 1;
inline constexpr int32_t kRenderWriteFailed = 3;
inline constexpr int32_t kRenderPacketTooLong = 4;

class TWaveRender {
public:
    using OutputOpener = std::function<std::unique_ptr<audio::PcmOutput>(
        const audio::PcmFormat& format, std::size_t queueBytes, std::size_t pieceBytes)>;

    // 16-bit mono at 8000 Hz, buffers of 4,000 bytes, ADPCM input on.
    explicit TWaveRender(OutputOpener open = &audio::OpenPcmOutput);
    ~TWaveRender();
    TWaveRender(const TWaveRender&) = delete;
    TWaveRender& operator=(const TWaveRender&) = delete;

    // Buffers of `durationMs` of sound each, `count` of them. A change stops
    // the output (queued sound is cut).
    void SetBuffers(int32_t durationMs, int32_t count);
    // A new format stops and closes the output.
    void SetFormat(const audio::PcmFormat& format);
    // ADPCM input on or off; false when no scratch block could be made.
    bool setAdpcm(bool on);
    // Milliseconds of sound in a payload of `bytes`, rounded up so that a
    // buffer of that duration holds the whole packet.
    int32_t Duration(std::size_t bytes) const;
    int32_t Play(std::span<const uint8_t> data, uint8_t stepIndex, int16_t predictor);
    // Stops the output at once and releases its buffers.
    void Stop();
    // Closes the device; the next Play opens it again.
    void Close();

    // The PCM of the last packet played (for ADPCM the decoded samples).
    std::span<const uint8_t> playedPcm() const { return played_; }
    const audio::PcmFormat& format() const { return format_; }
    bool adpcm() const { return adpcmOn_; }
    std::size_t bufferLength() const { return bufferLength_; }
    int32_t bufferCount() const { return count_; }
    // The error of the last Play (0 none), so that a packet partly dropped
    // for busy buffers is told apart from one refused.
    int32_t lastError() const { return lastError_; }
    // Packets refused because every buffer was busy (-1 after a reset).
    int32_t drops() const { return drops_; }
    // True while the output is open without a sound device.
    bool silent() const { return open_ && !output_; }

private:
    std::size_t BufferLengthFor(int32_t durationMs) const;

    OutputOpener opener_;
    TAdpcm adpcm_;
    std::unique_ptr<audio::PcmOutput> output_;
    bool open_ = false;
    audio::PcmFormat format_;
    std::size_t bufferLength_ = 0;
    int32_t count_ = 0;
    int32_t duration_ = 0;
    int32_t lastError_ = 0;
    bool adpcmOn_ = false;
    std::vector<int16_t> samples_;  // the ADPCM scratch block
    std::vector<uint8_t> pcm_;      // the played packet's PCM
    std::span<const uint8_t> played_;
    int32_t drops_ = -1;
};

}  // namespace pv::imagecontrol::media
