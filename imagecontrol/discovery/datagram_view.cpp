/*
 * Reads and writes numbers, texts and byte runs at offsets in a datagram without going past its
 * end. Numeric reads take missing bytes as 0, and writes drop what does not fit. Wider numbers are
 * put together from single bytes, so neither the host's byte order nor alignment matters.
 */
#include "imagecontrol/discovery/datagram_view.h"

#include <algorithm>

namespace pv::discovery {

uint8_t DatagramView::U8(std::size_t offset) const {
    return offset < bytes_.size() ? bytes_[offset] : 0;
}

// At the last byte of the datagram only the low half exists: 0x34 there reads as 0x0034, while
// U16Be gives 0x3400.
uint16_t DatagramView::U16Le(std::size_t offset) const {
    return static_cast<uint16_t>(U8(offset) | (U8(offset + 1) << 8));
}

uint16_t DatagramView::U16Be(std::size_t offset) const {
    return static_cast<uint16_t>((U8(offset) << 8) | U8(offset + 1));
}

uint32_t DatagramView::U32Le(std::size_t offset) const {
    return static_cast<uint32_t>(U16Le(offset)) | (static_cast<uint32_t>(U16Le(offset + 2)) << 16);
}

std::span<const uint8_t> DatagramView::Slice(std::size_t offset, std::size_t length) const {
    if (offset >= bytes_.size()) {
        return {};
    }
    // The test above keeps this subtraction from wrapping below zero.
    return bytes_.subspan(offset, std::min(length, bytes_.size() - offset));
}

// Stops at the first zero byte, or takes the full field when it has none.
std::string DatagramView::Text(std::size_t offset, std::size_t fieldSize) const {
    const std::span<const uint8_t> field = Slice(offset, fieldSize);
    const auto end = std::find(field.begin(), field.end(), uint8_t{0});
    return std::string(field.begin(), end);
}

void PutU8(std::span<uint8_t> out, std::size_t offset, uint8_t value) {
    if (offset < out.size()) {
        out[offset] = value;
    }
}

void PutU16Le(std::span<uint8_t> out, std::size_t offset, uint16_t value) {
    PutU8(out, offset, static_cast<uint8_t>(value & 0xFF));
    PutU8(out, offset + 1, static_cast<uint8_t>(value >> 8));
}

void PutU16Be(std::span<uint8_t> out, std::size_t offset, uint16_t value) {
    PutU8(out, offset, static_cast<uint8_t>(value >> 8));
    PutU8(out, offset + 1, static_cast<uint8_t>(value & 0xFF));
}

void PutU32Le(std::span<uint8_t> out, std::size_t offset, uint32_t value) {
    PutU16Le(out, offset, static_cast<uint16_t>(value & 0xFFFF));
    PutU16Le(out, offset + 2, static_cast<uint16_t>(value >> 16));
}

// All or nothing, unlike the number writers, which may store just the bytes that fit.
void PutBytes(std::span<uint8_t> out, std::size_t offset, std::span<const uint8_t> bytes) {
    // Compared by subtraction, since offset plus size could overflow.
    if (offset > out.size() || bytes.size() > out.size() - offset) {
        return;
    }
    std::copy(bytes.begin(), bytes.end(), out.begin() + static_cast<std::ptrdiff_t>(offset));
}

void PutTextField(std::span<uint8_t> out, std::size_t offset, std::size_t fieldSize,
                  std::string_view text) {
    if (fieldSize == 0 || offset > out.size() || fieldSize > out.size() - offset) {
        return;
    }
    const std::span<uint8_t> field = out.subspan(offset, fieldSize);
    // Cleared first so that no end of a longer old text remains.
    std::fill(field.begin(), field.end(), uint8_t{0});
    // Keeps room for a closing zero: a field of 8 takes at most 7 characters. The refusal of size
    // 0 above keeps this from wrapping.
    const std::size_t length = std::min(text.size(), fieldSize - 1);
    std::copy_n(text.begin(), length, field.begin());
}

// Adds neither padding nor a closing zero, and a text that does not fit is dropped, not cut.
void PutText(std::span<uint8_t> out, std::size_t offset, std::string_view text) {
    PutBytes(out, offset,
             std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

}  // namespace pv::discovery
