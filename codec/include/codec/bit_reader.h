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

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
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
    // Skips to the next byte boundary, then whole bytes up to the next
    // start-code prefix (00 00 01), or to the end when none follows.
    void SkipToStartCode();

    int64_t Position() const { return position_; }
    int64_t BitLength() const { return bitLength_; }
    int64_t BitsLeft() const { return position_ < bitLength_ ? bitLength_ - position_ : 0; }
    bool AtEnd() const { return position_ >= bitLength_; }
    bool Overrun() const { return position_ > bitLength_; }
    size_t ByteCount() const { return data_.size(); }

    // Sequential reading in hot loops: the cache and position copied into a
    // local cursor that the compiler keeps in registers (the reader's own
    // members live in memory). Begin() takes the state, End() puts it back;
    // in between only the cursor calls may be used.
    struct Cursor {
        uint64_t cache;
        int64_t position;
        int bits;
    };
    Cursor Begin() const { return Cursor{cache_, position_, cacheBits_}; }
    void End(const Cursor& c) {
        cache_ = c.cache;
        position_ = c.position;
        cacheBits_ = c.bits;
    }
    // The next n bits (1..32).
    uint32_t Peek(Cursor& c, int n) const {
        if (c.bits < n) {
            const int64_t byteIndex = c.position >> 3;
            const int offset = static_cast<int>(c.position & 7);
            if (byteIndex + 8 <= static_cast<int64_t>(data_.size())) {
                uint64_t raw;
                std::memcpy(&raw, data_.data() + byteIndex, sizeof raw);
                c.cache = __builtin_bswap64(raw) << offset;
                c.bits = 64 - offset;
            } else {
                const Window w = WindowNearEnd(data_, c.position, bitLength_);
                c.cache = w.bits;
                c.bits = w.valid;
            }
        }
        return static_cast<uint32_t>(c.cache >> (64 - n));
    }
    // Consumes n bits (1..32) that a Peek of at least n bits has looked at.
    void Skip(Cursor& c, int n) const {
        if (n <= c.bits) {
            c.cache <<= n;
            c.bits -= n;
            c.position += n;
        } else {
            // Only at the position's bound: nothing more is cached.
            c.position = std::min(c.position + n, bitLength_ + kPositionSlack);
            c.cache = 0;
            c.bits = 0;
        }
    }
    bool Overrun(const Cursor& c) const { return c.position > bitLength_; }

    State Save() const { return State{position_}; }
    void Restore(State s) {
        position_ = s.position;
        cacheBits_ = 0;
    }

private:
    // How far past the end the position may go, so that it stays finite
    // however hostile the caller's counts are.
    static constexpr int64_t kPositionSlack = int64_t{1} << 32;

    struct Window {
        uint64_t bits;
        int valid;
    };
    // The cache contents at `position` when fewer than eight bytes of the
    // buffer lie ahead (zeros past the end).
    static Window WindowNearEnd(std::span<const uint8_t> data, int64_t position, int64_t bitLength);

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
