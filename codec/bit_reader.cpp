#include "codec/bit_reader.h"

#include <cstring>

namespace pv::codec {

void BitReader::SetInput(std::span<const uint8_t> data) {
    data_ = data;
    bitLength_ = static_cast<int64_t>(data.size()) * 8;
    position_ = 0;
}

uint32_t BitReader::Peek(int n) const {
    if (n <= 0) {
        return 0;
    }
    if (n > 32) {
        n = 32;
    }
    const int64_t byteIndex = position_ >> 3;
    const int offset = static_cast<int>(position_ & 7);
    uint64_t window = 0;
    const auto size = static_cast<int64_t>(data_.size());
    if (byteIndex >= 0 && byteIndex + 8 <= size) {
        uint64_t raw;
        std::memcpy(&raw, data_.data() + byteIndex, sizeof raw);
        window = __builtin_bswap64(raw);
    } else {
        // Near or past the end: take the bytes that exist, zeros after them.
        for (int i = 0; i < 5; ++i) {
            const int64_t at = byteIndex + i;
            const uint64_t byte = (at >= 0 && at < size) ? data_[static_cast<size_t>(at)] : 0;
            window |= byte << (56 - 8 * i);
        }
    }
    // offset <= 7 and n <= 32, so the wanted bits lie within the top 40.
    return static_cast<uint32_t>((window << offset) >> (64 - n));
}

void BitReader::Skip(int64_t n) {
    if (n <= 0) {
        return;
    }
    // Keep the position finite however hostile the caller's counts are.
    const int64_t cap = bitLength_ + (int64_t{1} << 32);
    position_ = (position_ > cap - n) ? cap : position_ + n;
}

}  // namespace pv::codec
