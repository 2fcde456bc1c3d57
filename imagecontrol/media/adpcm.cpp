/*
 * Turns 4-bit codes into 16-bit samples. Decode checks its arguments, loads the start state or
 * keeps the old one, and passes the two halves of each byte to Expand, which moves the state on by
 * one sample. Each sample builds on the one before, so blocks that continue must arrive in order,
 * with a separate decoder for each stream.
 */
#include "imagecontrol/media/adpcm.h"

#include <algorithm>
#include <array>

namespace pv::imagecontrol::media {

namespace {

constexpr std::array<int16_t, kMaxStepIndex + 1> kStepSizes = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,   21,    23,
    25,    28,    31,    34,    37,    41,    45,    50,    55,    60,    66,   73,    80,
    88,    97,    107,   118,   130,   143,   157,   173,   190,   209,   230,  253,   279,
    307,   337,   371,   408,   449,   494,   544,   598,   658,   724,   796,  876,   963,
    1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,  2272,  2499,  2749, 3024,  3327,
    3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,  9493, 10442, 11487,
    12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};

// The halves are equal because the sign bit, 8, does not affect the step: small differences lower
// the index, large ones raise it.
constexpr std::array<int8_t, 16> kIndexSteps = {-1, -1, -1, -1, 2, 4, 6, 8,
                                                -1, -1, -1, -1, 2, 4, 6, 8};

}  // namespace

int16_t TAdpcm::Expand(uint8_t code) {
    const int step = kStepSizes[index_];
    // The difference by shifts and adds, as the standard's reference does.
    int difference = step >> 3;
    if ((code & 4) != 0) {
        difference += step;
    }
    if ((code & 2) != 0) {
        difference += step >> 1;
    }
    if ((code & 1) != 0) {
        difference += step >> 2;
    }
    const int sample = (code & 8) != 0 ? previous_ - difference : previous_ + difference;
    previous_ = static_cast<int16_t>(std::clamp(sample, -32768, 32767));
    // The clamp keeps the next table lookup in range.
    index_ = static_cast<uint8_t>(std::clamp(index_ + kIndexSteps[code], 0, int{kMaxStepIndex}));
    return previous_;
}

bool TAdpcm::Decode(std::span<const uint8_t> codes, uint8_t stepIndex, int16_t predictor,
                    std::span<int16_t> out) {
    const bool continues = (stepIndex & kContinueState) != 0;
    // Halving `out` avoids overflow from doubling the code count.
    if ((!continues && stepIndex > kMaxStepIndex) || out.size() / 2 < codes.size()) {
        return false;
    }
    if (!continues) {
        index_ = stepIndex;
        previous_ = predictor;
    }
    std::size_t at = 0;
    for (const uint8_t byte : codes) {
        out[at++] = Expand(static_cast<uint8_t>(byte >> 4));
        out[at++] = Expand(static_cast<uint8_t>(byte & 0x0F));
    }
    return true;
}

}  // namespace pv::imagecontrol::media
