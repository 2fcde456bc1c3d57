#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace pv::codec {

// Queue of the picture starts found in the input ring: 64 entries, a read
// index and a write index (-1 while nothing was queued since the last
// synchronisation). Starts are byte offsets into the ring storage.
class PictureQueue {
public:
    static constexpr int kEntries = 64;

    struct Entry {
        std::size_t start = 0;
        uint8_t type = 0;  // 0 I, 1 P, 2 B, 3 not coded
    };

    // Queued pictures: 0 when nothing was queued; else write - read + 1,
    // plus 64 when that is 0 or less (1..64).
    int Count() const;

    // Empties the queue after a synchronisation: the read index becomes 0,
    // the write index -1, and entry 0 holds where decoding will begin.
    void Restart(std::size_t firstStart);
    // Back to the first entry for decoding (Configure).
    void Rewind() { read_ = 0; }

    void Push(std::size_t start, uint8_t type);
    // Moves to the next entry after a picture was decoded.
    void Advance() { read_ = (read_ + 1) % kEntries; }

    int ReadIndex() const { return read_; }
    int WriteIndex() const { return write_; }
    const Entry& Oldest() const { return entries_[read_]; }
    // The most recently queued entry (only meaningful when Count() > 0).
    Entry& Newest() { return entries_[write_ < 0 ? 0 : write_]; }
    const Entry& At(int index) const { return entries_[index % kEntries]; }

private:
    int read_ = 0;
    int write_ = -1;
    std::array<Entry, kEntries> entries_{};
};

}  // namespace pv::codec
