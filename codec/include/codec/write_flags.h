// The re-emit options of the decoder (its SetOption), bit by bit.
#pragma once

#include <cstdint>

namespace pv::codec {

// Named bits of the re-emit options (SetOption).
enum class WriteFlag : int32_t {
    kNoSequenceHeader = 0x01,  // FindSequenceHeader writes no sequence header
    kNoGroupHeader = 0x02,     // no group header before an I picture
    kNoPictureHeaders = 0x04,  // no picture header, neither a picture's nor a filler's
    // The picture's write count is the reader's position in bits instead of
    // the bytes the writer produced (and the writer finishes no picture).
    kCountReaderBits = 0x08,
    kSkipIPictures = 0x20,  // I pictures are not re-emitted
    kSkipPPictures = 0x40,
    kSkipBPictures = 0x80,
};

class WriteFlags {
public:
    constexpr WriteFlags() = default;
    constexpr WriteFlags(WriteFlag flag) : bits_(static_cast<int32_t>(flag)) {}  // NOLINT
    // The option word of the decoder's plain interface.
    static constexpr WriteFlags FromBits(int32_t bits) {
        WriteFlags flags;
        flags.bits_ = bits;
        return flags;
    }
    constexpr bool Has(WriteFlag flag) const { return (bits_ & static_cast<int32_t>(flag)) != 0; }
    constexpr int32_t Bits() const { return bits_; }
    constexpr WriteFlags operator|(WriteFlags other) const { return FromBits(bits_ | other.bits_); }
    constexpr bool operator==(const WriteFlags&) const = default;

private:
    int32_t bits_ = 0;
};
constexpr WriteFlags operator|(WriteFlag a, WriteFlag b) {
    return WriteFlags(a) | WriteFlags(b);
}

}  // namespace pv::codec
