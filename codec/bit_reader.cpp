/*
 * Holds the slower paths of the bit reader: loading the cache, skips that use it up, and the jump
 * to a start code. The position is what counts and the cache only mirrors the bits from there on,
 * so code that moves the position here also sets cacheBits_ to 0, and the next Peek() loads again.
 */
#include "codec/bit_reader.h"

#include <algorithm>
#include <cstring>

#include "codec/start_code.h"

namespace pv::codec {

void BitReader::SetInput(std::span<const uint8_t> data) {
    data_ = data;
    bitLength_ = static_cast<int64_t>(data.size()) * 8;
    position_ = 0;
    cache_ = 0;
    cacheBits_ = 0;
}

BitReader::Window BitReader::WindowNearEnd(std::span<const uint8_t> data, int64_t position,
                                           int64_t bitLength) {
    const int64_t byteIndex = position >> 3;
    const int offset = static_cast<int>(position & 7);
    const auto size = static_cast<int64_t>(data.size());
    uint64_t window = 0;
    // The bytes that exist, zeros after them.
    for (int i = 0; i < 8; ++i) {
        const int64_t at = byteIndex + i;
        const uint64_t byte = at < size ? data[static_cast<size_t>(at)] : 0;
        window |= byte << (56 - 8 * i);
    }
    // The cached bits never carry the position past its bound.
    const int64_t room = bitLength + kPositionSlack - position;
    // At the bound no bits count as valid, so further skips go through SkipSlow(), which holds the
    // position there.
    const int valid = static_cast<int>(std::clamp<int64_t>(room, 0, 64 - offset));
    return Window{window << offset, valid};
}

void BitReader::Refill() const {
    const int64_t byteIndex = position_ >> 3;
    const int offset = static_cast<int>(position_ & 7);
    // The fast load copies eight bytes, so all eight must exist. Position 13 gives byte 1 and
    // offset 5, leaving 59 valid bits.
    if (byteIndex + 8 <= static_cast<int64_t>(data_.size())) {
        uint64_t raw;
        std::memcpy(&raw, data_.data() + byteIndex, sizeof raw);
        cache_ = __builtin_bswap64(raw) << offset;
        cacheBits_ = 64 - offset;
        return;
    }
    const Window w = WindowNearEnd(data_, position_, bitLength_);
    cache_ = w.bits;
    cacheBits_ = w.valid;
}

void BitReader::SkipToStartCode() {
    AlignToByte();
    if (AtEnd()) {
        return;
    }
    const std::size_t at = FindStartCode(data_, static_cast<std::size_t>(position_ >> 3));
    position_ = static_cast<int64_t>(at) * 8;
    cacheBits_ = 0;
}

void BitReader::SkipSlow(int64_t n) {
    if (n <= 0) {
        return;
    }
    const int64_t cap = bitLength_ + kPositionSlack;
    // Comparing with cap - n avoids the overflow that position_ + n could have for a huge n.
    position_ = (position_ > cap - n) ? cap : position_ + n;
    cacheBits_ = 0;
}

}  // namespace pv::codec
