/*
 * Turns a sound file's bytes into interleaved PCM in a format Playable accepts. DecodeSoundFile
 * loads a bounded part of the file and tries DecodeWave first, which walks the RIFF chunks and
 * copies the samples as they stand. If that gives nothing and the first bytes look like MPEG
 * audio, libmpg123 decodes them to 16-bit samples. Both ways cap the result at kMaxDecodedBytes
 * and trim it to whole frames, which the playback loop relies on.
 */
#include "pv/audio/sound_file.h"

#include <mpg123.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>

#include "pv/base/debug_log.h"

namespace pv::audio {

namespace {

// The most bytes of a sound file read at all.
constexpr std::size_t kMaxFileBytes = 64u << 20;

// Assembled byte by byte, so neither the host's byte order nor the alignment matters. No bounds
// are checked here: callers make sure the bytes exist.
uint32_t Le32(std::span<const uint8_t> bytes, std::size_t at) {
    return uint32_t{bytes[at]} | uint32_t{bytes[at + 1]} << 8 | uint32_t{bytes[at + 2]} << 16 |
           uint32_t{bytes[at + 3]} << 24;
}

uint16_t Le16(std::span<const uint8_t> bytes, std::size_t at) {
    return static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

bool Tag(std::span<const uint8_t> bytes, std::size_t at, const char (&tag)[5]) {
    return std::memcmp(bytes.data() + at, tag, 4) == 0;
}

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatExtensible = 0xfffe;

// A WAVE "fmt " chunk: the PCM format it describes, when it is integer PCM.
std::optional<PcmFormat> WaveFormat(std::span<const uint8_t> chunk) {
    // The fields read below end at byte 16; the extensible form needs more and is checked on its
    // own.
    if (chunk.size() < 16) {
        return std::nullopt;
    }
    uint16_t tag = Le16(chunk, 0);
    if (tag == kFormatExtensible) {
        // The sub-format's first two bytes name the real format.
        if (chunk.size() < 26) {
            return std::nullopt;
        }
        tag = Le16(chunk, 24);
    }
    if (tag != kFormatPcm) {
        return std::nullopt;
    }
    PcmFormat format;
    format.channels = Le16(chunk, 2);
    format.rate = Le32(chunk, 4);
    format.bitsPerSample = Le16(chunk, 14);
    if (!Playable(format)) {
        return std::nullopt;
    }
    return format;
}

// A cheap look at the first bytes: FF FB passes, as its version bits (0x18) and layer bits (0x02)
// both name something that exists. An ID3 tag counts too, since it comes ahead of the frames.
bool LooksLikeMpegAudio(std::span<const uint8_t> file) {
    if (file.size() >= 3 && std::memcmp(file.data(), "ID3", 3) == 0) {
        return true;
    }
    // A frame sync: eleven set bits, then a version and layer that exist.
    return file.size() >= 4 && file[0] == 0xff && (file[1] & 0xe0) == 0xe0 &&
           (file[1] & 0x18) != 0x08 && (file[1] & 0x06) != 0;
}

struct Mpg123Free {
    void operator()(mpg123_handle* handle) const {
        mpg123_close(handle);
        mpg123_delete(handle);
    }
};

std::optional<DecodedSound> DecodeMpegAudio(std::span<const uint8_t> file) {
    int error = MPG123_OK;
    std::unique_ptr<mpg123_handle, Mpg123Free> handle(mpg123_new(nullptr, &error));
    if (!handle) {
        return std::nullopt;
    }
    mpg123_param(handle.get(), MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
    // 16-bit signed samples at the stream's own rate and channels.
    mpg123_format_none(handle.get());
    const long* rates = nullptr;
    std::size_t rateCount = 0;
    mpg123_rates(&rates, &rateCount);
    // With all formats cleared, each rate the library knows is allowed again, but as signed 16-bit
    // alone, so it converts to that.
    for (std::size_t i = 0; i < rateCount; ++i) {
        mpg123_format(handle.get(), rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
    }
    if (mpg123_open_feed(handle.get()) != MPG123_OK ||
        mpg123_feed(handle.get(), file.data(), file.size()) != MPG123_OK) {
        return std::nullopt;
    }
    DecodedSound sound;
    bool haveFormat = false;
    std::vector<uint8_t> piece(64 * 1024);
    for (;;) {
        std::size_t done = 0;
        const int result = mpg123_read(handle.get(), piece.data(), piece.size(), &done);
        // Reported ahead of the first samples, so the format is known by the time they are stored.
        if (result == MPG123_NEW_FORMAT) {
            long rate = 0;
            int channels = 0;
            int encoding = 0;
            mpg123_getformat(handle.get(), &rate, &channels, &encoding);
            if (haveFormat || encoding != MPG123_ENC_SIGNED_16) {
                // A stream that changes its format half-way is not an alarm
                // sound this player plays.
                break;
            }
            sound.format = {static_cast<uint32_t>(rate), static_cast<uint16_t>(channels), 16};
            haveFormat = true;
            continue;
        }
        // Samples are stored before the result is judged, since the last piece may arrive together
        // with an end or error code.
        if (done > 0) {
            const std::size_t room = kMaxDecodedBytes - sound.pcm.size();
            sound.pcm.insert(sound.pcm.end(), piece.begin(),
                             piece.begin() + static_cast<long>(std::min(done, room)));
            if (done >= room) {
                break;
            }
        }
        if (result != MPG123_OK) {
            break;  // MPG123_NEED_MORE: all was fed; MPG123_DONE or an error
        }
    }
    // A stream broken off by an error still gives what was decoded before it, as long as there is
    // some.
    if (!haveFormat || !Playable(sound.format) || sound.pcm.empty()) {
        return std::nullopt;
    }
    sound.pcm.resize(sound.pcm.size() / sound.format.bytesPerFrame() *
                     sound.format.bytesPerFrame());
    return sound;
}

}  // namespace

std::optional<DecodedSound> DecodeWave(std::span<const uint8_t> file) {
    if (file.size() < 12 || !Tag(file, 0, "RIFF") || !Tag(file, 8, "WAVE")) {
        return std::nullopt;
    }
    std::optional<PcmFormat> format;
    std::size_t at = 12;
    // The offset stays within the file, so the subtraction can't wrap; eight bytes are needed for
    // a chunk's tag and size.
    while (file.size() - at >= 8) {
        const std::size_t size = Le32(file, at + 4);
        const std::size_t body = at + 8;
        // A chunk that claims more than is left is cut at the file's end (a
        // recording stopped before its header was finished says so).
        const std::size_t available = std::min(size, file.size() - body);
        if (Tag(file, at, "fmt ")) {
            format = WaveFormat(file.subspan(body, available));
            if (!format) {
                return std::nullopt;
            }
        } else if (Tag(file, at, "data")) {
            // Without a format ahead of it the data can't be cut into frames.
            if (!format) {
                return std::nullopt;
            }
            const std::size_t frame = format->bytesPerFrame();
            // Rounded down to whole frames: 1000 bytes of 24-bit stereo, 6 bytes a frame, keep
            // 996.
            const std::size_t kept = std::min(available, kMaxDecodedBytes) / frame * frame;
            DecodedSound sound{*format, {}};
            sound.pcm.assign(file.begin() + static_cast<long>(body),
                             file.begin() + static_cast<long>(body + kept));
            return sound;
        }
        // Chunks are padded to an even size.
        const std::size_t next = body + size + (size & 1);
        // From offset 12 a size of 16 leads to 20 + 16 = 36, and a size of 5 to 20 + 5 + 1 = 26.
        // The walk ends on a wrapped sum or past the end, which keeps the loop's subtraction
        // valid.
        if (next <= at || next > file.size()) {
            break;
        }
        at = next;
    }
    return std::nullopt;
}

std::optional<DecodedSound> DecodeSoundFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(file, error);
    // An unknown size gives an empty buffer, which neither format check accepts.
    std::vector<uint8_t> bytes(error ? 0 : std::min<std::uintmax_t>(size, kMaxFileBytes));
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // The read may come up short, so the buffer is cut to the bytes that really arrived.
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    if (std::optional<DecodedSound> wave = DecodeWave(bytes)) {
        return wave;
    }
    if (LooksLikeMpegAudio(bytes)) {
        if (std::optional<DecodedSound> mpeg = DecodeMpegAudio(bytes)) {
            return mpeg;
        }
    }
    base::DebugLine("audio", "Not a sound file that can be played: " + file.string());
    return std::nullopt;
}

}  // namespace pv::audio
