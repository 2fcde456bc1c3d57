// Bounds-checked reader of a bit stream, most significant bit first.
//
// Bits past the end of the buffer read as zeros; the reader never touches a
// byte outside the span it was given. Consuming past the end is recorded:
// Overrun() stays true until the position is set back by Restore().
//
// The next bits are held in a 64-bit cache that is refilled from the buffer
// eight bytes at a time, so that the common peeks, skips and reads are a few
// shifts; only a refill looks at the buffer's bounds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace pv::codec {

class BitReader {
public:
    // Saved position, to undo a partial read.
    struct State {
        int64_t position = 0;
    };

    BitReader() = default;
    explicit BitReader(std::span<const uint8_t> data) { SetInput(data); }

    void SetInput(std::span<const uint8_t> data);

    // The next n bits (0..32; more count as 32) without consuming them.
    uint32_t Peek(int n) const {
        if (n <= 0) {
            return 0;
        }
        if (n > 32) {
            n = 32;
        }
        if (cacheBits_ < n) {
            Refill();
        }
        return static_cast<uint32_t>(cache_ >> (64 - n));
    }
    void Skip(int64_t n) {
        if (n > 0 && n < cacheBits_) {
            cache_ <<= n;
            cacheBits_ -= static_cast<int>(n);
            position_ += n;
        } else {
            SkipSlow(n);
        }
    }
    uint32_t Read(int n) {
        if (n > 0 && n <= 32 && n < cacheBits_) {
            const auto v = static_cast<uint32_t>(cache_ >> (64 - n));
            cache_ <<= n;
            cacheBits_ -= n;
            position_ += n;
            return v;
        }
        const uint32_t v = Peek(n);
        Skip(n);
        return v;
    }
    bool ReadBit() { return Read(1) != 0; }
    // Skips to the next byte boundary (nothing when already on one).
    void AlignToByte() { Skip((8 - (position_ & 7)) & 7); }

    int64_t Position() const { return position_; }
    int64_t BitLength() const { return bitLength_; }
    int64_t BitsLeft() const { return position_ < bitLength_ ? bitLength_ - position_ : 0; }
    bool AtEnd() const { return position_ >= bitLength_; }
    bool Overrun() const { return position_ > bitLength_; }
    size_t ByteCount() const { return data_.size(); }

    State Save() const { return State{position_}; }
    void Restore(State s) {
        position_ = s.position;
        cacheBits_ = 0;
    }

private:
    // Loads the cache with the bits from the position on (zeros past the end).
    void Refill() const;
    void SkipSlow(int64_t n);

    std::span<const uint8_t> data_;
    int64_t bitLength_ = 0;
    int64_t position_ = 0;
    // The bits from `position_` on, most significant first; `cacheBits_` of
    // them are valid (bits below them are zero).
    mutable uint64_t cache_ = 0;
    mutable int cacheBits_ = 0;
};

}  // namespace pv::codec
