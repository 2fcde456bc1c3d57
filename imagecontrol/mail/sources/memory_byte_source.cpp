/*
 * Serves reads and writes from a fixed-size byte vector that never grows. Open only recomputes the
 * data length and position, and no method checks for an open state, so a new source can be read at
 * once. Writes stop at the capacity, and the one spare byte behind it takes the terminating zero.
 */
#include "imagecontrol/mail/memory_byte_source.h"

#include <algorithm>
#include <cstring>

#include "imagecontrol/mail/text_tokens.h"
#include "memory_lines.h"

namespace pv::mail {
namespace {

// Longer names are cut to this length, not refused.
constexpr size_t kMaxName = 260;
constexpr std::string_view kCrLf = "\r\n";

}  // namespace

MemoryByteSource::MemoryByteSource(std::string_view data, std::string_view name)
    : bytes_(data.size() + 1, '\0'),
      capacity_(data.size()),
      dataLength_(data.size()),
      name_(name.substr(0, kMaxName)) {
    std::copy(data.begin(), data.end(), bytes_.begin());
}

// Until Open is called, the whole zero-filled capacity counts as data.
MemoryByteSource::MemoryByteSource(size_t capacity, std::string_view name)
    : bytes_(capacity + 1, '\0'),
      capacity_(capacity),
      dataLength_(capacity),
      name_(name.substr(0, kMaxName)) {}

std::unique_ptr<ByteSource> MemoryByteSource::Clone() const {
    // Passing all capacity bytes keeps the copy's capacity equal; the constructor then sets the
    // data length to that capacity, so it is corrected afterwards.
    auto copy =
        std::make_unique<MemoryByteSource>(std::string_view(bytes_.data(), capacity_), name_);
    copy->dataLength_ = dataLength_;
    return copy;
}

int MemoryByteSource::Open(int mode) {
    if (mode == kSourceRead || mode == kSourceAppend) {
        dataLength_ = ::strnlen(bytes_.data(), capacity_);
    } else {
        // The bytes stay in place: reopening for reading without a write in between finds the
        // former text again.
        dataLength_ = 0;
    }
    position_ = mode == kSourceAppend ? static_cast<int64_t>(dataLength_) : 0;
    return 0;
}

int MemoryByteSource::ReadLine(std::span<char> buffer) {
    return detail::ReadTextLine(std::span<const char>(bytes_.data(), dataLength_), position_,
                                buffer);
}

int MemoryByteSource::WriteLine(std::string_view text) {
    const int written = Write(text);
    // The line end is subject to the capacity too: with 5 bytes free, "abcd" is followed by CR
    // alone and the result is 4.
    if (!EndsWithLineEnd(text)) {
        Write(kCrLf);
    }
    return written;
}

int MemoryByteSource::Read(std::span<char> buffer) {
    const size_t start = static_cast<size_t>(position_);
    // The comparison guards the unsigned subtraction, which would wrap if the position lay past
    // the data.
    const size_t n = std::min(buffer.size(), dataLength_ > start ? dataLength_ - start : 0);
    if (n > 0) {
        std::memcpy(buffer.data(), bytes_.data() + start, n);
    }
    position_ += static_cast<int64_t>(n);
    return static_cast<int>(n);
}

int MemoryByteSource::Write(std::span<const char> data) {
    const size_t start = static_cast<size_t>(position_);
    // Relies on position_ never exceeding capacity_; otherwise the subtraction would wrap and lift
    // the limit.
    const size_t n = std::min(data.size(), capacity_ - start);
    if (n > 0) {
        std::memcpy(bytes_.data() + start, data.data(), n);
    }
    position_ += static_cast<int64_t>(n);
    // A write in the middle drops what followed: writing "XY" at position 2 of "abcdef" leaves
    // "abXY" with length 4.
    dataLength_ = static_cast<size_t>(position_);
    bytes_[dataLength_] = '\0';
    return static_cast<int>(n);
}

int64_t MemoryByteSource::Seek(int64_t offset, int origin) {
    const int64_t target = SeekTarget(position_, static_cast<int64_t>(dataLength_), offset, origin);
    if (target >= 0) {
        position_ = target;
    }
    return target;
}

}  // namespace pv::mail
