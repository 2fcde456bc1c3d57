// A cursor over bytes received from a camera. Every read is checked against
// the end; a read past it sets a sticky overflow flag and yields nothing, so
// a short or hostile reply becomes an error value, never an out-of-bounds
// access.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "pv/base/text.h"

namespace pv::http {

class ByteReader {
public:
    explicit ByteReader(std::string_view bytes) : bytes_(bytes) {}

    size_t position() const { return pos_; }
    size_t remaining() const { return overflow_ ? 0 : bytes_.size() - pos_; }
    bool atEnd() const { return remaining() == 0; }
    bool overflow() const { return overflow_; }
    // The bytes not read yet.
    std::string_view rest() const { return overflow_ ? std::string_view() : bytes_.substr(pos_); }

    // The next n bytes; past the end: overflow, empty result.
    std::string_view take(size_t n) {
        if (overflow_ || n > bytes_.size() - pos_) {
            overflow_ = true;
            return {};
        }
        std::string_view out = bytes_.substr(pos_, n);
        pos_ += n;
        return out;
    }
    bool skip(size_t n) {
        take(n);
        return !overflow_;
    }
    // Offset of the next occurrence of `needle` from the current position,
    // relative to that position.
    std::optional<size_t> find(std::string_view needle) const {
        if (overflow_) {
            return std::nullopt;
        }
        size_t at = bytes_.find(needle, pos_);
        if (at == std::string_view::npos) {
            return std::nullopt;
        }
        return at - pos_;
    }
    // As find, with letters matched regardless of their case (for HTTP
    // header names).
    std::optional<size_t> findIgnoringCase(std::string_view needle) const {
        if (overflow_) {
            return std::nullopt;
        }
        const std::optional<size_t> at = base::FindIgnoreCase(bytes_, needle, pos_);
        if (!at) {
            return std::nullopt;
        }
        return *at - pos_;
    }
    // The bytes up to the next `separator`, which is consumed as well; when
    // there is none, nullopt and nothing is consumed.
    std::optional<std::string_view> takeUntil(std::string_view separator) {
        std::optional<size_t> at = find(separator);
        if (!at) {
            return std::nullopt;
        }
        std::string_view piece = take(*at);
        skip(separator.size());
        return piece;
    }

private:
    std::string_view bytes_;
    size_t pos_ = 0;
    bool overflow_ = false;
};

}  // namespace pv::http
