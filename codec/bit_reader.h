// Bounds-checked reader of a bit stream, most significant bit first.
//
// Bits past the end of the buffer read as zeros; the reader never touches a
// byte outside the span it was given. Consuming past the end is recorded:
// Overrun() stays true until the position is set back by Restore().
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

    // The next n bits (0..32) without consuming them.
    uint32_t Peek(int n) const;
    void Skip(int64_t n);
    uint32_t Read(int n) {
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
    void Restore(State s) { position_ = s.position; }

private:
    std::span<const uint8_t> data_;
    int64_t bitLength_ = 0;
    int64_t position_ = 0;
};

}  // namespace pv::codec
