// Sound files decoded to PCM for playback: RIFF WAVE with integer PCM
// samples (8, 16, 24 or 32 bits) and MPEG audio layers 1 to 3 (through
// libmpg123, decoded to 16-bit samples). A file that is neither, or damaged,
// gives nothing; decoding stops at a bound so that a huge file cannot take
// the memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

#include "pv/audio/pcm_output.h"

namespace pv::audio {

struct DecodedSound {
    PcmFormat format;
    std::vector<uint8_t> pcm;  // interleaved little-endian frames
};

// The most PCM bytes a decoded sound keeps (about six minutes of CD-quality
// stereo); the rest of a longer file is left out.
inline constexpr std::size_t kMaxDecodedBytes = 64u << 20;

// A WAVE file's PCM, or nothing when the bytes are not a WAVE file with
// integer PCM samples of a playable format.
std::optional<DecodedSound> DecodeWave(std::span<const uint8_t> file);

// The sound of a WAVE or MPEG audio file, chosen by its content (not its
// name); nothing when it cannot be read or decoded.
std::optional<DecodedSound> DecodeSoundFile(const std::filesystem::path& file);

}  // namespace pv::audio
