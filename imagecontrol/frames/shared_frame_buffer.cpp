/*
 * Fills two buffers in turn and reaches the shared flags and numbers through atomic references,
 * which leaves the block's fields plain integers at their fixed offsets.
 */
#include "imagecontrol/frames/shared_frame_buffer.h"

#include <cstring>

namespace pv::imagecontrol::frames {

namespace {

int32_t Load(int32_t& field) {
    return std::atomic_ref<int32_t>(field).load();
}

void Store(int32_t& field, int32_t value) {
    std::atomic_ref<int32_t>(field).store(value);
}

}  // namespace

bool OfferToSharedBuffer(SharedFrameBuffer& block, std::span<const uint8_t> jpeg,
                         std::atomic<int32_t>& sequence) {
    // From 1 the writer moves to 2 and fills buffer A; from anything else
    // to 1 and fills buffer B.
    const bool toA = Load(block.current) == 1;
    Store(block.current, toA ? 2 : 1);
    int32_t& busy = toA ? block.busyA : block.busyB;
    int32_t& writing = toA ? block.writingA : block.writingB;
    int32_t& seq = toA ? block.seqA : block.seqB;
    int32_t& len = toA ? block.lenA : block.lenB;
    uint8_t* buffer = toA ? block.bufferA : block.bufferB;
    if (Load(busy) != 0) {
        // The buffer choice has already flipped, so after this skipped picture the next one goes
        // to the other buffer.
        return false;
    }
    Store(writing, 1);
    bool copied = false;
    if (jpeg.size() < SharedFrameBuffer::kSlotSize) {
        const int32_t number = sequence.fetch_add(1) + 1;
        Store(seq, number);
        std::memcpy(buffer, jpeg.data(), jpeg.size());
        Store(len, static_cast<int32_t>(jpeg.size()));
        // The number 50,001 is still given out; the counter then returns to 0 and the next copied
        // picture gets 1.
        if (number > 50000) {
            sequence = 0;
        }
        copied = true;
    }
    Store(writing, 0);
    return copied;
}

}  // namespace pv::imagecontrol::frames
