// MS-ADPCM sound as the camera sends it (mono, 8000 samples a second,
// blocks of 256 bytes holding 500 samples) turned into 16-bit PCM. Pure
// functions over the received bytes.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace pv::viewercontrol {

inline constexpr std::size_t kAdpcmBlockBytes = 256;
inline constexpr std::size_t kAdpcmSamplesPerBlock = 500;
// One audio packet: four blocks, 2000 samples, 250 ms.
inline constexpr std::size_t kAudioPacketBytes = 1024;
inline constexpr std::size_t kPcmPacketBytes = 4000;

// The 500 samples of one block; nothing when its predictor is not one of
// the seven.
std::optional<std::vector<int16_t>> DecodeMsAdpcmBlock(std::span<const uint8_t> block);

// Little-endian 16-bit PCM of whole blocks (a packet's 1024 bytes give 4000
// bytes); nothing when the length is no multiple of a block or a block is
// damaged.
std::optional<std::vector<uint8_t>> MsAdpcmToPcm(std::span<const uint8_t> adpcm);

}  // namespace pv::viewercontrol
