// Bounded access to received bytes: a cursor that hands out at most what is
// left of a block, and little-endian fields at offsets that the compiler
// checks against the size of a fixed record.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace pv::viewercontrol {

class ByteCursor {
public:
    explicit ByteCursor(std::span<const uint8_t> bytes) : bytes_(bytes) {}

    std::size_t position() const { return pos_; }
    std::size_t remaining() const { return bytes_.size() - pos_; }
    bool atEnd() const { return pos_ == bytes_.size(); }
    // The next min(n, remaining()) bytes.
    std::span<const uint8_t> takeUpTo(std::size_t n) {
        const std::size_t count = std::min(n, remaining());
        const std::span<const uint8_t> out = bytes_.subspan(pos_, count);
        pos_ += count;
        return out;
    }
    // Moves to `position`, at most to the end.
    void seek(std::size_t position) { pos_ = std::min(position, bytes_.size()); }
    // The bytes from `from` to the end (empty when `from` lies past it).
    std::span<const uint8_t> from(std::size_t from) const {
        return from >= bytes_.size() ? std::span<const uint8_t>() : bytes_.subspan(from);
    }

private:
    std::span<const uint8_t> bytes_;
    std::size_t pos_ = 0;
};

// Little-endian fields of a fixed record.
template <std::size_t Offset, std::size_t N>
uint16_t LoadU16(const std::array<uint8_t, N>& record) {
    static_assert(Offset + 2 <= N, "field beyond the record");
    return static_cast<uint16_t>(record[Offset] | (record[Offset + 1] << 8));
}

template <std::size_t Offset, std::size_t N>
uint32_t LoadU32(const std::array<uint8_t, N>& record) {
    static_assert(Offset + 4 <= N, "field beyond the record");
    return static_cast<uint32_t>(record[Offset]) |
           (static_cast<uint32_t>(record[Offset + 1]) << 8) |
           (static_cast<uint32_t>(record[Offset + 2]) << 16) |
           (static_cast<uint32_t>(record[Offset + 3]) << 24);
}

}  // namespace pv::viewercontrol
