#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace pv::codec {

// Byte storage of the decoder's ring input. Data is appended at the write
// position; once it runs past the soft limit the newest picture is moved to
// the start and the ring is "wrapped" (read position above write position)
// until the reading catches up. Positions are byte offsets into the storage.
class InputRing {
public:
    static constexpr std::size_t kStorage = 1048608;
    static constexpr std::size_t kLimit = 0xE0000;     // 917,504
    static constexpr std::size_t kMaxPush = 0x20000;   // 131,072
    static constexpr std::size_t kFillSpan = 1048576;  // fill computation of a wrapped ring

    bool Allocated() const { return !storage_.empty(); }
    void Allocate() {
        if (storage_.empty())
            storage_.assign(kStorage, 0);
    }

    const uint8_t* Data() const { return storage_.data(); }
    std::size_t ReadPosition() const { return read_; }
    std::size_t WritePosition() const { return write_; }
    std::size_t ScanPosition() const { return scan_; }
    void SetReadPosition(std::size_t p) { read_ = p; }
    void SetScanPosition(std::size_t p) { scan_ = p; }
    bool Wrapped() const { return read_ > write_; }

    // Not synchronised: append wherever the data fits into the storage.
    bool AppendUnsynced(const uint8_t* data, std::size_t length);

    // Synchronised: the room rules. `newestStart` is the start of the newest
    // queued picture (none when nothing is queued).
    bool HasRoom(std::size_t length, std::optional<std::size_t> newestStart) const;
    void Append(const uint8_t* data, std::size_t length);

    // Drops the bytes before `offset` by moving the rest to the start.
    void DropFront(std::size_t offset);

    // When the data runs past the soft limit, moves [newestStart, write) to
    // the start and returns the distance moved (0 when nothing moved). The
    // read position stays, so the ring is then wrapped.
    std::size_t WrapIfPastLimit(std::optional<std::size_t> newestStart);

    // Back to empty, keeping the storage.
    void Reset() { read_ = write_ = scan_ = 0; }

    // Bytes held, in megabytes (2^20 bytes).
    double FillMegabytes() const;

private:
    std::vector<uint8_t> storage_;
    std::size_t read_ = 0;
    std::size_t write_ = 0;
    std::size_t scan_ = 0;
};

// Forward block copy, 64 bytes per step: safe for overlapping moves towards
// lower addresses. Returns `count`.
std::size_t CopyBlockForward(uint8_t* dst, const uint8_t* src, std::size_t count);

}  // namespace pv::codec
