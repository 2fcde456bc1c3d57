// The IMA (DVI) ADPCM codec of the cameras' sound: 16-bit samples, one 4-bit
// code each, two codes a byte with the first sample's code in the high
// nibble. The decoder keeps its state (the last sample and the step index)
// from block to block, so a block may continue where the last one ended.
#pragma once

#include <cstdint>
#include <span>

namespace pv::imagecontrol::media {

// The highest step index of the step-size table.
inline constexpr uint8_t kMaxStepIndex = 88;
// A block's start index with this bit set continues from the decoder's state.
inline constexpr uint8_t kContinueState = 0x80;

class TAdpcm {
public:
    // Decodes `codes` into 2 x codes.size() samples at the start of `out`,
    // starting from `stepIndex` and `predictor`, or from the kept state when
    // bit 7 of `stepIndex` is set. False, with nothing decoded and the state
    // unchanged, for a start index above the table or too small an `out`.
    bool Decode(std::span<const uint8_t> codes, uint8_t stepIndex, int16_t predictor,
                std::span<int16_t> out);

    int16_t previousSample() const { return previous_; }
    uint8_t stepIndex() const { return index_; }

private:
    int16_t Expand(uint8_t code);

    int16_t previous_ = 0;
    uint8_t index_ = 0;
};

}  // namespace pv::imagecontrol::media
