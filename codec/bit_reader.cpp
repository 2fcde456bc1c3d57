#include "codec/bit_reader.h"

#include <algorithm>
#include <cstring>

namespace pv::codec {

namespace {

// How far past the end the position may go, so that it stays finite however
// hostile the caller's counts are.
constexpr int64_t kPositionSlack = int64_t{1} << 32;

}  // namespace

void BitReader::SetInput(std::span<const uint8_t> data) {
    data_ = data;
    bitLength_ = static_cast<int64_t>(data.size()) * 8;
    position_ = 0;
    cache_ = 0;
    cacheBits_ = 0;
}

void BitReader::Refill() const {
    const int64_t byteIndex = position_ >> 3;
    const int offset = static_cast<int>(position_ & 7);
    const auto size = static_cast<int64_t>(data_.size());
    uint64_t window = 0;
    int valid = 64 - offset;
    if (byteIndex + 8 <= size) {
        uint64_t raw;
        std::memcpy(&raw, data_.data() + byteIndex, sizeof raw);
        window = __builtin_bswap64(raw);
    } else {
        // Near or past the end: the bytes that exist, zeros after them.
        for (int i = 0; i < 8; ++i) {
            const int64_t at = byteIndex + i;
            const uint64_t byte = at < size ? data_[static_cast<size_t>(at)] : 0;
            window |= byte << (56 - 8 * i);
        }
        // The cached bits never carry the position past its bound.
        const int64_t room = bitLength_ + kPositionSlack - position_;
        valid = static_cast<int>(std::clamp<int64_t>(room, 0, valid));
    }
    cache_ = window << offset;
    cacheBits_ = valid;
}

void BitReader::SkipSlow(int64_t n) {
    if (n <= 0) {
        return;
    }
    const int64_t cap = bitLength_ + kPositionSlack;
    position_ = (position_ > cap - n) ? cap : position_ + n;
    cacheBits_ = 0;
}

}  // namespace pv::codec
