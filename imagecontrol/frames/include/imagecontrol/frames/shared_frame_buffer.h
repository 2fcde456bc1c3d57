// The block through which a reader in the same process takes each raw JPEG
// picture of a control: two buffers written in turn, each with its sequence
// number, length and busy and writing flags. All fields are 32-bit signed
// little-endian integers at fixed offsets; the reader and the writer meet
// only through the busy and writing fields.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>

namespace pv::imagecontrol::frames {

struct SharedFrameBuffer {
    static constexpr std::size_t kSlotSize = 204800;

    int32_t current = 0;  // 1 or 2: the buffer written last (0 before the first)
    int32_t seqA = 0;
    int32_t seqB = 0;
    int32_t busyA = 0;  // written by the reader
    int32_t busyB = 0;
    int32_t lenA = 0;
    int32_t lenB = 0;
    int32_t writingA = 0;
    int32_t writingB = 0;
    uint8_t bufferA[kSlotSize];
    uint8_t bufferB[kSlotSize];
};
static_assert(offsetof(SharedFrameBuffer, bufferA) == 36);
static_assert(offsetof(SharedFrameBuffer, bufferB) == 204836);
static_assert(sizeof(SharedFrameBuffer) == 409636);

// Offers one picture to the block: flips `current`, and copies the picture
// into the chosen buffer when the reader is not holding it and the picture is
// shorter than a buffer, numbering it with the next value of `sequence`
// (which starts again at 0 once it has passed 50,000). True when copied.
bool OfferToSharedBuffer(SharedFrameBuffer& block, std::span<const uint8_t> jpeg,
                         std::atomic<int32_t>& sequence);

}  // namespace pv::imagecontrol::frames
