/*
 * Holds incoming bytes in one linear buffer with write, read and scan positions. Data goes in at
 * write_; once that passes kLimit, the newest picture can be moved down to offset 0, and writing
 * goes on below read_. Append checks nothing itself, so its callers must have tested the room
 * first.
 */
#include "codec/input_ring.h"

#include <algorithm>
#include <cstring>

namespace pv::codec {

// Made for moving data down within one buffer: the local chunk keeps each memcpy free of overlap,
// and ascending order reads a byte before it is overwritten. An overlapping dst must lie below
// src.
std::size_t CopyBlockForward(uint8_t* dst, const uint8_t* src, std::size_t count) {
    std::size_t done = 0;
    while (count - done >= 64) {
        uint8_t chunk[64];
        std::memcpy(chunk, src + done, 64);
        std::memcpy(dst + done, chunk, 64);
        done += 64;
    }
    while (done < count) {
        dst[done] = src[done];
        ++done;
    }
    return count;
}

bool InputRing::AppendUnsynced(const uint8_t* data, std::size_t length) {
    if (length == 0 || length > kMaxPush || write_ + length > storage_.size())
        return false;
    Append(data, length);
    return true;
}

bool InputRing::HasRoom(std::size_t length, std::optional<std::size_t> newestStart) const {
    if (length == 0 || length > kMaxPush)
        return false;
    const std::size_t end = write_ + length;
    if (end > storage_.size())
        return false;
    if (Wrapped())
        return end <= kLimit && end <= read_;
    if (end <= kLimit)
        return true;
    // Past the limit: the newest picture must fit below the read position
    // when it is moved to the start.
    if (!newestStart || *newestStart > write_)
        return false;
    // With write_ 900, length 100 and the newest picture at 700, 300 bytes would land at the
    // start, so read_ must be at least 300.
    return end - *newestStart <= read_;
}

void InputRing::Append(const uint8_t* data, std::size_t length) {
    std::memcpy(storage_.data() + write_, data, length);
    write_ += length;
}

void InputRing::DropFront(std::size_t offset) {
    offset = std::min(offset, write_);
    if (offset == 0)
        return;
    CopyBlockForward(storage_.data(), storage_.data() + offset, write_ - offset);
    write_ -= offset;
    scan_ = scan_ > offset ? scan_ - offset : 0;
}

// Returns the distance moved, so that offsets held elsewhere can be shifted by it; 0 means nothing
// moved. read_ is left alone.
std::size_t InputRing::WrapIfPastLimit(std::optional<std::size_t> newestStart) {
    if (write_ <= kLimit || !newestStart || *newestStart == 0 || *newestStart > write_)
        return 0;
    const std::size_t distance = *newestStart;
    CopyBlockForward(storage_.data(), storage_.data() + distance, write_ - distance);
    write_ -= distance;
    scan_ = scan_ >= distance ? scan_ - distance : 0;
    return distance;
}

double InputRing::FillMegabytes() const {
    std::size_t bytes = 0;
    if (read_ <= write_) {
        bytes = write_ - read_;
    } else {
        bytes = write_ + kFillSpan - std::min(read_, kLimit);
    }
    return static_cast<double>(bytes) / 1048576.0;
}

}  // namespace pv::codec
