/*
 * Decodes MS-ADPCM blocks, each on its own, into little-endian PCM bytes. A block's 7-byte header
 * gives the predictor, step and first two samples; its other 249 bytes hold two 4-bit codes each,
 * so 2 + 498 = 500 samples. ChannelState carries the prediction from code to code.
 */
#include "viewercontrol/audio/ms_adpcm.h"

#include <algorithm>
#include <climits>

namespace pv::viewercontrol {

namespace {

// The standard coefficient pairs, divided by four (the predictor divides by
// 64 instead of 256, which gives the same values).
constexpr int kCoefficient1[7] = {64, 128, 0, 48, 60, 115, 98};
constexpr int kCoefficient2[7] = {0, -64, 0, 16, 0, -52, -58};
// Step factors in 256ths, indexed by the raw code: 230 shrinks the step to about 0.9, 768 triples
// it.
constexpr int kAdaptation[16] = {230, 230, 230, 230, 307, 409, 512, 614,
                                 768, 614, 512, 409, 307, 230, 230, 230};
constexpr int kSmallestDelta = 16;
// Keeps the product with the largest factor, 768, within an int.
constexpr int kLargestDelta = INT_MAX / 768;
constexpr std::size_t kBlockHeaderBytes = 7;

int16_t Le16(std::span<const uint8_t> bytes, std::size_t at) {
    return static_cast<int16_t>(bytes[at] | bytes[at + 1] << 8);
}

struct ChannelState {
    int coefficient1, coefficient2;
    int delta;
    int sample1, sample2;

    // With coefficients 64 and 0, sample1 100 and delta 16, code 15 counts as -1: 100 - 16 = 84.
    // The new delta, 230 * 16 >> 8 = 14, is raised to 16.
    int16_t Expand(int nibble) {
        int predictor = (sample1 * coefficient1 + sample2 * coefficient2) / 64;
        predictor += (nibble & 0x08 ? nibble - 0x10 : nibble) * delta;
        sample2 = sample1;
        sample1 = std::clamp(predictor, int{INT16_MIN}, int{INT16_MAX});
        delta = std::clamp((kAdaptation[nibble] * delta) >> 8, kSmallestDelta, kLargestDelta);
        return static_cast<int16_t>(sample1);
    }
};

}  // namespace

std::optional<std::vector<int16_t>> DecodeMsAdpcmBlock(std::span<const uint8_t> block) {
    if (block.size() != kAdpcmBlockBytes || block[0] > 6) {
        return std::nullopt;
    }
    ChannelState state{kCoefficient1[block[0]], kCoefficient2[block[0]], Le16(block, 1),
                       Le16(block, 3), Le16(block, 5)};
    std::vector<int16_t> samples;
    samples.reserve(kAdpcmSamplesPerBlock);
    // The header's second sample is the older one, so it goes out first.
    samples.push_back(static_cast<int16_t>(state.sample2));
    samples.push_back(static_cast<int16_t>(state.sample1));
    for (std::size_t i = kBlockHeaderBytes; i < block.size(); ++i) {
        samples.push_back(state.Expand(block[i] >> 4));
        samples.push_back(state.Expand(block[i] & 0x0F));
    }
    return samples;
}

std::optional<std::vector<uint8_t>> MsAdpcmToPcm(std::span<const uint8_t> adpcm) {
    if (adpcm.empty() || adpcm.size() % kAdpcmBlockBytes != 0) {
        return std::nullopt;
    }
    std::vector<uint8_t> pcm;
    pcm.reserve(adpcm.size() / kAdpcmBlockBytes * kAdpcmSamplesPerBlock * 2);
    for (std::size_t at = 0; at < adpcm.size(); at += kAdpcmBlockBytes) {
        const auto samples = DecodeMsAdpcmBlock(adpcm.subspan(at, kAdpcmBlockBytes));
        if (!samples) {
            // One damaged block discards the whole packet, including blocks already decoded.
            return std::nullopt;
        }
        for (const int16_t s : *samples) {
            pcm.push_back(static_cast<uint8_t>(s & 0xFF));
            pcm.push_back(static_cast<uint8_t>((s >> 8) & 0xFF));
        }
    }
    return pcm;
}

}  // namespace pv::viewercontrol
