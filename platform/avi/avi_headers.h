// The header area of an AVI file (the RIFF header, the 'hdrl' list with the
// main header and one stream list per stream, and the head of the 'movi'
// list) and the small encoding helpers of the format.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "pv/avi/avi_writer.h"

namespace pv::avi::detail {

constexpr uint32_t FourCC(std::string_view code) {
    return static_cast<uint32_t>(static_cast<uint8_t>(code[0])) |
           static_cast<uint32_t>(static_cast<uint8_t>(code[1])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(code[2])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(code[3])) << 24;
}

inline constexpr uint32_t kVideoChunk = FourCC("00dc");
inline constexpr uint32_t kAudioChunk = FourCC("01wb");
inline constexpr uint32_t kIndexKeyFrame = 0x10;   // AVIIF_KEYFRAME
inline constexpr uint32_t kHasIndex = 0x10;        // AVIF_HASINDEX
inline constexpr uint32_t kIsInterleaved = 0x100;  // AVIF_ISINTERLEAVED

// What the headers say; zero counts while the file is being written.
struct HeaderValues {
    VideoFormat video;
    std::optional<AudioFormat> audio;
    uint32_t riffSize = 0;  // file size less the first 8 bytes
    uint32_t moviSize = 0;  // the 'movi' list's size field
    uint32_t videoLength = 0;
    uint32_t largestVideoChunk = 0;
    uint32_t audioLength = 0;  // in blocks
    uint32_t largestAudioChunk = 0;
    uint32_t maxBytesPerSecond = 0;
    bool hasIndex = false;
};

// The bytes from the start of the file up to the first chunk of the 'movi'
// list. Its length depends only on whether there is an audio stream.
std::vector<uint8_t> BuildHeaders(const HeaderValues& values);

// Where the 'movi' list's type field lies; index offsets count from there.
uint64_t MoviTypeOffset(bool withAudio);

// Little-endian appends.

}  // namespace pv::avi::detail
