/*
 * Plays packets of PCM or ADPCM sound on an output that is opened by the first Play and reopened
 * after each Stop or Close. The buffer length follows from format and duration, and changing these
 * or the buffer count drops the output, so that the next Play opens one with the new sizes. Play
 * decodes where needed, then writes pieces of at most one buffer while fewer than count_ are busy.
 * It returns 0, the payload bytes it could not place, or an error number.
 */
#include "imagecontrol/media/wave_render.h"

#include <bit>
#include <cstring>

namespace pv::imagecontrol::media {

static_assert(std::endian::native == std::endian::little,
              "decoded samples are handed on as little-endian PCM bytes");

namespace {

constexpr int32_t kStartDuration = 250;
constexpr int32_t kStartCount = 6;

}  // namespace

TWaveRender::TWaveRender(OutputOpener open) : opener_(std::move(open)) {
    // The order matters: setAdpcm refuses to switch on without a buffer length, and SetFormat
    // derives that from the duration stored here.
    SetBuffers(kStartDuration, kStartCount);
    SetFormat({8000, 1, 16});
    setAdpcm(true);
    // The first packet sets the duration it needs.
    duration_ = 0;
    lastError_ = 0;
}

TWaveRender::~TWaveRender() {
    Stop();
}

std::size_t TWaveRender::BufferLengthFor(int32_t durationMs) const {
    if (durationMs <= 0) {
        return 0;
    }
    const uint64_t perSecond = format_.bytesPerSecond();
    const uint64_t frame = format_.bytesPerFrame();
    if (perSecond == 0 || frame == 0) {
        return 0;
    }
    // Rounded up to whole frames, so that a packet of this duration fits.
    const uint64_t bytes = (uint64_t(durationMs) * perSecond + 999) / 1000;
    // At 22050 bytes per second and 2 bytes per frame, 1 ms takes 22.05 bytes, which becomes 23
    // and then 24.
    return static_cast<std::size_t>((bytes + frame - 1) / frame * frame);
}

void TWaveRender::SetBuffers(int32_t durationMs, int32_t count) {
    if (count != count_) {
        Stop();
        count_ = count;
    }
    if (durationMs == duration_ && bufferLength_ > 0) {
        return;
    }
    Stop();
    duration_ = durationMs;
    const std::size_t length = BufferLengthFor(durationMs);
    // The duration is kept but the old bufferLength_ stays. Only positive lengths are stored,
    // because Play divides by it.
    if (length == 0) {
        return;
    }
    bufferLength_ = length;
    if (adpcmOn_) {
        samples_.assign(bufferLength_ / 2, 0);
    }
}

void TWaveRender::SetFormat(const audio::PcmFormat& format) {
    if (format == format_ && bufferLength_ > 0) {
        return;
    }
    Stop();
    Close();
    format_ = format;
    if (const std::size_t length = BufferLengthFor(duration_); length > 0) {
        bufferLength_ = length;
        if (adpcmOn_) {
            samples_.assign(bufferLength_ / 2, 0);
        }
    }
}

bool TWaveRender::setAdpcm(bool on) {
    if (!on) {
        adpcmOn_ = false;
        samples_.clear();
        samples_.shrink_to_fit();
        return true;
    }
    if (!adpcmOn_) {
        if (bufferLength_ < 1) {
            return false;
        }
        // Play takes at most bufferLength_ / 4 payload bytes at two samples each, which fills this
        // exactly.
        samples_.assign(bufferLength_ / 2, 0);
        adpcmOn_ = true;
    }
    return true;
}

int32_t TWaveRender::Duration(std::size_t bytes) const {
    const uint64_t perSecond = format_.bytesPerSecond();
    if (perSecond == 0) {
        return 0;
    }
    // With 16-bit samples the shift by 2 multiplies by 4: 160 ADPCM bytes are 640 PCM bytes, or 40
    // ms at 16000 bytes per second.
    const uint64_t pcm = adpcmOn_ ? uint64_t(bytes) << (format_.bitsPerSample / 8) : bytes;
    return static_cast<int32_t>((pcm * 1000 + perSecond - 1) / perSecond);
}

int32_t TWaveRender::Play(std::span<const uint8_t> data, uint8_t stepIndex, int16_t predictor) {
    played_ = {};
    lastError_ = 0;
    if (!open_) {
        // Without a device the output stays open and silent.
        output_ = opener_(format_, bufferLength_ * static_cast<std::size_t>(count_), bufferLength_);
        open_ = true;
        // The first packet cut short after opening brings this to 0.
        drops_ = -1;
    }
    if (adpcmOn_) {
        if (data.size() > bufferLength_ / 4) {
            lastError_ = kRenderPacketTooLong;
            return kRenderPacketTooLong;
        }
        if (!adpcm_.Decode(data, stepIndex, predictor, samples_)) {
            lastError_ = kRenderPacketTooLong;
            return kRenderPacketTooLong;
        }
        played_ = std::span(reinterpret_cast<const uint8_t*>(samples_.data()), data.size() * 4);
    } else {
        pcm_.assign(data.begin(), data.end());
        // played_ is a view of memory this object owns, so it holds only until the next Play or a
        // resize of samples_. It is set before the device check and so is there without an output
        // too.
        played_ = pcm_;
    }
    if (!output_) {
        return 0;
    }
    const std::size_t unit = adpcmOn_ ? 4 : 1;  // played bytes per payload byte
    // A partly played buffer counts as busy: 4100 bytes queued in buffers of 4000 make 2.
    std::size_t busy = (output_->QueuedBytes() + bufferLength_ - 1) / bufferLength_;
    std::span<const uint8_t> rest = played_;
    while (!rest.empty()) {
        if (busy >= static_cast<std::size_t>(count_)) {
            ++drops_;
            return static_cast<int32_t>(rest.size() / unit);
        }
        const std::size_t piece = std::min(rest.size(), bufferLength_);
        const long taken = output_->Write(rest.first(piece));
        if (taken < 0) {
            lastError_ = kRenderWriteFailed;
            return kRenderWriteFailed;
        }
        rest = rest.subspan(static_cast<std::size_t>(taken));
        if (static_cast<std::size_t>(taken) < piece) {
            // The device holds less than the buffers promise: the rest waits
            // for no one.
            ++drops_;
            // Rounded up because a short write can end inside the 4 bytes of one payload byte: 6
            // bytes left count as 2.
            return static_cast<int32_t>((rest.size() + unit - 1) / unit);
        }
        ++busy;
    }
    return 0;
}

void TWaveRender::Stop() {
    if (output_) {
        output_->Discard();
    }
    output_.reset();
    open_ = false;
}

// Unlike Stop, this does not discard queued sound before letting the output go.
void TWaveRender::Close() {
    output_.reset();
    open_ = false;
}

}  // namespace pv::imagecontrol::media
