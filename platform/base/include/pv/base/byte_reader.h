// Bounded reads of received or stored bytes, the one copy for every layer:
// wire formats, file headers and records are read through these, never by
// indexing a buffer directly.
//
// ByteView reads fields at fixed offsets: a field that lies (partly) beyond
// the end reads as zero, and a text stops at its first NUL, at the end of its
// field and at the end of the bytes, whichever comes first; so a reply that
// is shorter than its layout reads as zeros, never out of bounds.
//
// ByteReader is a cursor: every read is checked against the end; a read past
// it sets a sticky overflow flag and yields nothing (zero for a number), so a
// short or hostile input becomes an error value the caller tests once.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "pv/base/text.h"

namespace pv::base {

// Fields of bytes known to hold them.
constexpr uint16_t LoadU16Le(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
constexpr uint16_t LoadU16Be(const uint8_t* p) {
    return static_cast<uint16_t>((p[0] << 8) | p[1]);
}
constexpr uint32_t LoadU32Le(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
constexpr uint32_t LoadU32Be(const uint8_t* p) {
    return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
           (static_cast<uint32_t>(p[2]) << 8) | static_cast<uint32_t>(p[3]);
}

// Little-endian fields of a fixed record, their offsets checked by the
// compiler against the record's size.
template <std::size_t Offset, std::size_t N>
constexpr uint16_t FieldU16Le(const std::array<uint8_t, N>& record) {
    static_assert(Offset + 2 <= N, "field beyond the record");
    return LoadU16Le(record.data() + Offset);
}
template <std::size_t Offset, std::size_t N>
constexpr uint32_t FieldU32Le(const std::array<uint8_t, N>& record) {
    static_assert(Offset + 4 <= N, "field beyond the record");
    return LoadU32Le(record.data() + Offset);
}

inline std::span<const uint8_t> AsBytes(std::string_view text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}
inline std::string_view AsText(std::span<const uint8_t> bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

class ByteView {
public:
    explicit ByteView(std::span<const uint8_t> bytes) : bytes_(bytes) {}

    std::size_t size() const { return bytes_.size(); }
    std::span<const uint8_t> bytes() const { return bytes_; }

    // Whether [offset, offset + length) lies within the bytes.
    bool Holds(std::size_t offset, std::size_t length) const {
        return offset <= bytes_.size() && length <= bytes_.size() - offset;
    }

    uint8_t U8(std::size_t offset) const { return offset < bytes_.size() ? bytes_[offset] : 0; }
    uint16_t U16Le(std::size_t offset) const {
        return static_cast<uint16_t>(U8(offset) | (U8(offset + 1) << 8));
    }
    uint16_t U16Be(std::size_t offset) const {
        return static_cast<uint16_t>((U8(offset) << 8) | U8(offset + 1));
    }
    uint32_t U32Le(std::size_t offset) const {
        return static_cast<uint32_t>(U16Le(offset)) |
               (static_cast<uint32_t>(U16Le(offset + 2)) << 16);
    }
    uint32_t U32Be(std::size_t offset) const {
        return (static_cast<uint32_t>(U16Be(offset)) << 16) | U16Be(offset + 2);
    }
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

    // The bytes [offset, offset + length) that are there; shorter (or empty)
    // when the bytes end first.
    std::span<const uint8_t> Slice(std::size_t offset, std::size_t length) const {
        if (offset >= bytes_.size()) {
            return {};
        }
        return bytes_.subspan(offset, std::min(length, bytes_.size() - offset));
    }

    // The text of a field of fieldSize bytes at offset.
    std::string Text(std::size_t offset, std::size_t fieldSize) const {
        const std::span<const uint8_t> field = Slice(offset, fieldSize);
        const auto end = std::find(field.begin(), field.end(), uint8_t{0});
        return std::string(field.begin(), end);
    }

private:
    std::span<const uint8_t> bytes_;
};

class ByteReader {
public:
    explicit ByteReader(std::span<const uint8_t> bytes) : bytes_(AsText(bytes)) {}
    explicit ByteReader(std::string_view bytes) : bytes_(bytes) {}

    std::size_t position() const { return pos_; }
    std::size_t remaining() const { return overflow_ ? 0 : bytes_.size() - pos_; }
    bool atEnd() const { return remaining() == 0; }
    bool overflow() const { return overflow_; }

    // The next n bytes; past the end: overflow, nothing.
    std::span<const uint8_t> take(std::size_t n) { return AsBytes(takeText(n)); }
    std::string_view takeText(std::size_t n) {
        if (overflow_ || n > bytes_.size() - pos_) {
            overflow_ = true;
            return {};
        }
        const std::string_view out = bytes_.substr(pos_, n);
        pos_ += n;
        return out;
    }
    bool skip(std::size_t n) {
        takeText(n);
        return !overflow_;
    }
    // The next min(n, remaining()) bytes; never an overflow.
    std::span<const uint8_t> takeUpTo(std::size_t n) { return take(std::min(n, remaining())); }
    // Moves to `position`, at most to the end.
    void seek(std::size_t position) {
        if (!overflow_) {
            pos_ = std::min(position, bytes_.size());
        }
    }

    // The bytes not read yet.
    std::span<const uint8_t> rest() const { return AsBytes(restText()); }
    std::string_view restText() const {
        return overflow_ ? std::string_view() : bytes_.substr(pos_);
    }
    // The bytes from `from` to the end (empty when `from` lies past it).
    std::span<const uint8_t> from(std::size_t from) const {
        return from >= bytes_.size() ? std::span<const uint8_t>() : AsBytes(bytes_.substr(from));
    }

    // The next number; 0 past the end (with the overflow set).
    uint8_t U8() {
        const std::span<const uint8_t> f = take(1);
        return f.size() == 1 ? f[0] : 0;
    }
    uint16_t U16Le() {
        const std::span<const uint8_t> f = take(2);
        return f.size() == 2 ? LoadU16Le(f.data()) : 0;
    }
    uint16_t U16Be() {
        const std::span<const uint8_t> f = take(2);
        return f.size() == 2 ? LoadU16Be(f.data()) : 0;
    }
    uint32_t U32Le() {
        const std::span<const uint8_t> f = take(4);
        return f.size() == 4 ? LoadU32Le(f.data()) : 0;
    }
    uint32_t U32Be() {
        const std::span<const uint8_t> f = take(4);
        return f.size() == 4 ? LoadU32Be(f.data()) : 0;
    }

    // Offset of the next occurrence of `needle` from the current position,
    // relative to that position.
    std::optional<std::size_t> find(std::string_view needle) const {
        if (overflow_) {
            return std::nullopt;
        }
        const std::size_t at = bytes_.find(needle, pos_);
        if (at == std::string_view::npos) {
            return std::nullopt;
        }
        return at - pos_;
    }
    // As find, with letters matched regardless of their case (for HTTP
    // header names).
    std::optional<std::size_t> findIgnoringCase(std::string_view needle) const {
        if (overflow_) {
            return std::nullopt;
        }
        const std::optional<std::size_t> at = FindIgnoreCase(bytes_, needle, pos_);
        if (!at) {
            return std::nullopt;
        }
        return *at - pos_;
    }
    // The bytes up to the next `separator`, which is consumed as well; when
    // there is none, nullopt and nothing is consumed.
    std::optional<std::string_view> takeUntil(std::string_view separator) {
        const std::optional<std::size_t> at = find(separator);
        if (!at) {
            return std::nullopt;
        }
        const std::string_view piece = takeText(*at);
        skip(separator.size());
        return piece;
    }

private:
    std::string_view bytes_;
    std::size_t pos_ = 0;
    bool overflow_ = false;
};

}  // namespace pv::base
