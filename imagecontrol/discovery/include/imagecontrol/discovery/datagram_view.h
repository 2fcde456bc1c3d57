// Fixed-offset access to the bytes of a datagram. A camera's reply may be
// shorter than its layout, longer than expected or missing the terminator of
// a text: every read here is bounded by the bytes that arrived. A field that
// lies (partly) beyond the end reads as zero, and a text stops at its first
// NUL, at the end of its field and at the end of the datagram, whichever
// comes first.
//
// The writers fill a request that was sized for its layout; a write that
// would pass the end of the buffer writes nothing.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pv::discovery {

using Bytes = std::vector<uint8_t>;

class DatagramView {
public:
    explicit DatagramView(std::span<const uint8_t> bytes) : bytes_(bytes) {}

    std::size_t size() const { return bytes_.size(); }
    std::span<const uint8_t> bytes() const { return bytes_; }

    uint8_t U8(std::size_t offset) const;
    uint16_t U16Le(std::size_t offset) const;
    uint16_t U16Be(std::size_t offset) const;
    uint32_t U32Le(std::size_t offset) const;
    int32_t I32Le(std::size_t offset) const { return static_cast<int32_t>(U32Le(offset)); }

    // N bytes from offset; those beyond the end are zero.
    template <std::size_t N>
    std::array<uint8_t, N> Array(std::size_t offset) const {
        std::array<uint8_t, N> out{};
        for (std::size_t i = 0; i < N; ++i) {
            out[i] = U8(offset + i);
        }
        return out;
    }

    // The bytes [offset, offset + length) that arrived; shorter (or empty)
    // when the datagram ends first.
    std::span<const uint8_t> Slice(std::size_t offset, std::size_t length) const;

    // The text of a field of fieldSize bytes at offset.
    std::string Text(std::size_t offset, std::size_t fieldSize) const;

private:
    std::span<const uint8_t> bytes_;
};

void PutU8(std::span<uint8_t> out, std::size_t offset, uint8_t value);
void PutU16Le(std::span<uint8_t> out, std::size_t offset, uint16_t value);
void PutU16Be(std::span<uint8_t> out, std::size_t offset, uint16_t value);
void PutU32Le(std::span<uint8_t> out, std::size_t offset, uint32_t value);
void PutBytes(std::span<uint8_t> out, std::size_t offset, std::span<const uint8_t> bytes);
// The text in a field of fieldSize bytes: cut to fieldSize - 1 bytes, so a
// NUL always follows it inside the field; the rest of the field is zero.
void PutTextField(std::span<uint8_t> out, std::size_t offset, std::size_t fieldSize,
                  std::string_view text);
// The text's bytes without a terminator.
void PutText(std::span<uint8_t> out, std::size_t offset, std::string_view text);

}  // namespace pv::discovery
