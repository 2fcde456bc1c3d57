// The ALSA side of PCM playback: the default PCM in non-blocking mode.
#include <alsa/asoundlib.h>

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>

#include "pv/audio/pcm_output.h"
#include "pv/base/debug_log.h"

namespace pv::audio {

namespace {

constexpr const char* kDevice = "default";

void Debug(const std::string& text) {
    base::DebugLine("audio", text);
}

// ALSA's own complaints go to the debug output, not to the standard error
// stream of the program that hosts us.
void AlsaComplaint(const char* file, int line, const char* function, int error, const char* format,
                   ...) {
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    Debug(std::string("ALSA ") + (function != nullptr ? function : "") + ": " + text +
          (error != 0 ? std::string(" (") + snd_strerror(error) + ")" : std::string()) + " at " +
          (file != nullptr ? file : "") + ":" + std::to_string(line));
}

void QuietAlsa() {
    static std::once_flag once;
    std::call_once(once, [] { snd_lib_error_set_handler(&AlsaComplaint); });
}

// Said once a process: the sound is not played.
void SaySilent(const std::string& why) {
    static std::atomic<bool> said{false};
    // exchange returns the old value, so just one thread sees false, even when several fail at the
    // same time.
    if (!said.exchange(true)) {
        Debug("No sound device (" + why + "): camera sound is not played");
    }
}

snd_pcm_format_t AlsaFormat(uint16_t bits) {
    switch (bits) {
        case 8:
            return SND_PCM_FORMAT_U8;
        case 16:
            return SND_PCM_FORMAT_S16_LE;
        // Packed samples of three bytes, matching bytesPerFrame(); SND_PCM_FORMAT_S24_LE would
        // take four bytes each.
        case 24:
            return SND_PCM_FORMAT_S24_3LE;
        default:
            // Reached for 32 bits only, since OpenPcmOutput has turned away what Playable refuses.
            return SND_PCM_FORMAT_S32_LE;
    }
}

// Owns the open PCM handle and converts between the bytes callers count in and the frames ALSA
// counts in.
class AlsaOutput final : public PcmOutput {
public:
    AlsaOutput(snd_pcm_t* pcm, const PcmFormat& format, std::size_t bufferFrames)
        : pcm_(pcm), frameBytes_(format.bytesPerFrame()), bufferFrames_(bufferFrames) {}
    ~AlsaOutput() override {
        snd_pcm_drop(pcm_);
        snd_pcm_close(pcm_);
    }

    long Write(std::span<const uint8_t> pcm) override {
        // A trailing part of a frame is left out of the count, so it is not reported as taken.
        const snd_pcm_uframes_t frames = pcm.size() / frameBytes_;
        if (frames == 0) {
            return 0;
        }
        // One retry after a recovery; if the second write fails too and is recovered, 0 tells the
        // caller to try later.
        for (int attempt = 0; attempt < 2; ++attempt) {
            const snd_pcm_sframes_t written = snd_pcm_writei(pcm_, pcm.data(), frames);
            if (written >= 0) {
                return static_cast<long>(written) * static_cast<long>(frameBytes_);
            }
            // In non-blocking mode this means the queue is full, not that the device failed.
            if (written == -EAGAIN) {
                return 0;
            }
            // An underrun or a suspend: prepare the device and write again.
            if (snd_pcm_recover(pcm_, static_cast<int>(written), 1) < 0) {
                Debug(std::string("Sound device write failed: ") +
                      snd_strerror(static_cast<int>(written)));
                return -1;
            }
        }
        return 0;
    }

    std::size_t QueuedBytes() override {
        if (snd_pcm_state(pcm_) == SND_PCM_STATE_XRUN) {
            return 0;  // run dry: nothing is queued any more
        }
        const snd_pcm_sframes_t avail = snd_pcm_avail_update(pcm_);
        if (avail < 0) {
            return 0;
        }
        const auto free = static_cast<std::size_t>(avail);
        // What isn't free is queued: with a buffer of 4000 frames, 3000 free and 2 bytes a frame,
        // 2000 bytes are queued. A free count at or above the buffer size gives 0 instead of
        // wrapping below zero.
        return free >= bufferFrames_ ? 0 : (bufferFrames_ - free) * frameBytes_;
    }

    void Discard() override {
        snd_pcm_drop(pcm_);
        // Dropping leaves the device stopped; preparing makes it ready for a further Write.
        snd_pcm_prepare(pcm_);
    }

private:
    snd_pcm_t* pcm_;
    std::size_t frameBytes_;
    std::size_t bufferFrames_;
};

}  // namespace

std::unique_ptr<PcmOutput> OpenPcmOutput(const PcmFormat& format, std::size_t queueBytes,
                                         std::size_t pieceBytes) {
    if (!Playable(format)) {
        return nullptr;
    }
    QuietAlsa();
    snd_pcm_t* pcm = nullptr;
    int rc = snd_pcm_open(&pcm, kDevice, SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK);
    if (rc < 0) {
        SaySilent(snd_strerror(rc));
        return nullptr;
    }
    const std::size_t frameBytes = format.bytesPerFrame();
    // At least one frame, which also keeps the clamp's upper bound from falling below its lower
    // one. With 2-byte frames, 8000 and 800 bytes become 4000 and 400 frames.
    snd_pcm_uframes_t bufferFrames = std::max<std::size_t>(queueBytes / frameBytes, 1);
    snd_pcm_uframes_t periodFrames =
        std::clamp<std::size_t>(pieceBytes / frameBytes, 1, bufferFrames);
    snd_pcm_hw_params_t* hw = nullptr;
    snd_pcm_hw_params_alloca(&hw);
    unsigned rate = format.rate;
    // Each setter narrows the same set of parameters, and the chain stops at the first refusal;
    // the last call installs them on the device. The "near" setters write back what they chose.
    const bool configured =
        snd_pcm_hw_params_any(pcm, hw) >= 0 &&
        snd_pcm_hw_params_set_access(pcm, hw, SND_PCM_ACCESS_RW_INTERLEAVED) >= 0 &&
        snd_pcm_hw_params_set_format(pcm, hw, AlsaFormat(format.bitsPerSample)) >= 0 &&
        snd_pcm_hw_params_set_channels(pcm, hw, format.channels) >= 0 &&
        snd_pcm_hw_params_set_rate_near(pcm, hw, &rate, nullptr) >= 0 &&
        snd_pcm_hw_params_set_buffer_size_near(pcm, hw, &bufferFrames) >= 0 &&
        snd_pcm_hw_params_set_period_size_near(pcm, hw, &periodFrames, nullptr) >= 0 &&
        (rc = snd_pcm_hw_params(pcm, hw)) >= 0;
    if (!configured) {
        Debug("Sound device refused " + std::to_string(format.rate) + " Hz, " +
              std::to_string(format.channels) + " channel(s), " +
              std::to_string(format.bitsPerSample) + " bits");
        snd_pcm_close(pcm);
        return nullptr;
    }
    // The device may have settled on another size, and QueuedBytes subtracts the free frames from
    // the real one.
    snd_pcm_hw_params_get_buffer_size(hw, &bufferFrames);
    // Playback starts once a piece is queued.
    snd_pcm_sw_params_t* sw = nullptr;
    snd_pcm_sw_params_alloca(&sw);
    // Failing here is not fatal: the device keeps the start threshold it has.
    if (snd_pcm_sw_params_current(pcm, sw) >= 0) {
        snd_pcm_sw_params_set_start_threshold(pcm, sw, periodFrames);
        snd_pcm_sw_params(pcm, sw);
    }
    // From here the object closes the handle; until now a refusal had to close it by hand.
    return std::make_unique<AlsaOutput>(pcm, format, bufferFrames);
}

}  // namespace pv::audio
