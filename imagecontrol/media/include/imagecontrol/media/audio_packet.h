// One audio packet of a camera's sound stream (the body of one reply),
// little-endian:
//
//   0  1  bits per sample of the PCM to play
//   1  1  channels
//   2  1  nonzero: the payload is IMA ADPCM; 0: PCM
//   4  2  sample rate in Hz, signed
//   8  1  ADPCM: start step index 0..88; bit 7 set: continue the last state
//  10  2  ADPCM: start predicted sample
//  12  2  payload length in bytes, signed
//  16     payload
//
// A packet is taken only when it can be played as it claims: its payload
// lies inside the packet, its format is a playable PCM format (for ADPCM
// 16-bit samples, which is what the decoder makes), its ADPCM start index is
// one of the table's, and PCM comes in whole sample frames.
#pragma once

#include <cstdint>
#include <span>

#include "pv/audio/pcm_output.h"

namespace pv::imagecontrol::media {

inline constexpr std::size_t kAudioHeaderBytes = 16;

struct AudioPacket {
    audio::PcmFormat format;  // of the PCM played (for ADPCM the decoded samples)
    bool adpcm = false;
    uint8_t stepIndex = 0;
    int16_t predictor = 0;
    std::span<const uint8_t> payload;
};

enum class AudioPacketError {
    kNone,
    kShort,            // no whole header
    kPayloadMismatch,  // the payload length is not 1.. what the packet holds
    kNoFormat,         // no playable format (bits, channels or rate)
    kBadStepIndex,     // an ADPCM start index above the table
    kPartialFrame,     // PCM that ends inside a sample frame
};

struct ParsedAudioPacket {
    AudioPacketError error = AudioPacketError::kShort;
    AudioPacket packet;
};

ParsedAudioPacket ParseAudioPacket(std::span<const uint8_t> body);

// A short text for the debug output.
const char* AudioPacketErrorText(AudioPacketError error);

}  // namespace pv::imagecontrol::media
