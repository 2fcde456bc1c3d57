// Bounded writes of little- and big-endian fields, the one copy for every
// layer: into a buffer sized for its layout (a field that would pass its end
// is not written at all), and appended to a growing buffer.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace pv::base {

// Fields into bytes known to hold them.
constexpr void StoreU16Le(uint8_t* p, uint16_t value) {
    p[0] = static_cast<uint8_t>(value);
    p[1] = static_cast<uint8_t>(value >> 8);
}
constexpr void StoreU16Be(uint8_t* p, uint16_t value) {
    p[0] = static_cast<uint8_t>(value >> 8);
    p[1] = static_cast<uint8_t>(value);
}
constexpr void StoreU32Le(uint8_t* p, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        p[i] = static_cast<uint8_t>(value >> (8 * i));
    }
}
constexpr void StoreU32Be(uint8_t* p, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        p[i] = static_cast<uint8_t>(value >> (24 - 8 * i));
    }
}

// ---- At fixed offsets of a buffer.

inline bool Fits(std::span<uint8_t> out, std::size_t offset, std::size_t length) {
    return offset <= out.size() && length <= out.size() - offset;
}

inline void PutU8(std::span<uint8_t> out, std::size_t offset, uint8_t value) {
    if (offset < out.size()) {
        out[offset] = value;
    }
}
inline void PutU16Le(std::span<uint8_t> out, std::size_t offset, uint16_t value) {
    if (Fits(out, offset, 2)) {
        StoreU16Le(out.data() + offset, value);
    }
}
inline void PutU16Be(std::span<uint8_t> out, std::size_t offset, uint16_t value) {
    if (Fits(out, offset, 2)) {
        StoreU16Be(out.data() + offset, value);
    }
}
inline void PutU32Le(std::span<uint8_t> out, std::size_t offset, uint32_t value) {
    if (Fits(out, offset, 4)) {
        StoreU32Le(out.data() + offset, value);
    }
}
inline void PutU32Be(std::span<uint8_t> out, std::size_t offset, uint32_t value) {
    if (Fits(out, offset, 4)) {
        StoreU32Be(out.data() + offset, value);
    }
}
inline void PutBytes(std::span<uint8_t> out, std::size_t offset, std::span<const uint8_t> bytes) {
    if (Fits(out, offset, bytes.size())) {
        std::copy(bytes.begin(), bytes.end(), out.begin() + static_cast<std::ptrdiff_t>(offset));
    }
}
// The text's bytes without a terminator.
inline void PutText(std::span<uint8_t> out, std::size_t offset, std::string_view text) {
    PutBytes(out, offset,
             std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}
// The text in a field of fieldSize bytes: cut to fieldSize - 1 bytes, so a
// NUL always follows it inside the field; the rest of the field is zero.
inline void PutTextField(std::span<uint8_t> out, std::size_t offset, std::size_t fieldSize,
                         std::string_view text) {
    if (fieldSize == 0 || !Fits(out, offset, fieldSize)) {
        return;
    }
    const std::span<uint8_t> field = out.subspan(offset, fieldSize);
    std::fill(field.begin(), field.end(), uint8_t{0});
    std::copy_n(text.begin(), std::min(text.size(), fieldSize - 1), field.begin());
}

// ---- Appended.

inline void AppendU8(std::vector<uint8_t>& out, uint8_t value) {
    out.push_back(value);
}
inline void AppendU16Le(std::vector<uint8_t>& out, uint16_t value) {
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}
inline void AppendU16Be(std::vector<uint8_t>& out, uint16_t value) {
    out.push_back(static_cast<uint8_t>(value >> 8));
    out.push_back(static_cast<uint8_t>(value));
}
inline void AppendU32Le(std::vector<uint8_t>& out, uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) {
        out.push_back(static_cast<uint8_t>(value >> shift));
    }
}
inline void AppendU32Be(std::vector<uint8_t>& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<uint8_t>(value >> shift));
    }
}
inline void AppendText(std::vector<uint8_t>& out, std::string_view text) {
    out.insert(out.end(), text.begin(), text.end());
}

}  // namespace pv::base
