// Base of the codec's stream writers: the bit packer every writer shares, the
// writer format codes and the group-of-pictures time code.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>

#include "codec/records.h"

namespace pv::codec {

// Which writer a format code selects.
enum class WriterKind {
    kMpeg1,         // 0
    kMpeg2,         // 1
    kH261,          // 2
    kH263,          // 3
    kMpeg4Visual,   // 4: standard simple-object stream
    kMpeg4Compact,  // 5: the codec's compact variant
    kJpeg,          // 8
    kWrapper,       // 6, 7, 9..127 and negative codes
};

WriterKind WriterKindForCode(int8_t code);

class StreamWriter {
public:
    StreamWriter(SequenceParams* params, PictureInfo* picture, ReaderWorkArea* workArea,
                 int8_t code)
        : formatCode_(code), params_(params), picture_(picture), workArea_(workArea) {}
    virtual ~StreamWriter() = default;
    StreamWriter(const StreamWriter&) = delete;
    StreamWriter& operator=(const StreamWriter&) = delete;

    // Drops pending bits; with a buffer, output restarts at its first byte and
    // at most its size is stored.
    void ResetOutput(std::span<uint8_t> output);
    void SetOutput(std::span<uint8_t> output) { ResetOutput(output); }

    virtual int WriteSequenceHeader() { return 0; }
    virtual int WriteGroupHeader(const char* /*text*/) { return 0; }
    virtual int WritePictureHeader() = 0;
    virtual int FinishPicture() { return 0; }
    virtual int WriteSequenceEnd() { return 0; }
    virtual int WriteMacroblock(const MacroblockRecord* /*aboveLeft*/,
                                const MacroblockRecord* /*above*/,
                                const MacroblockRecord* /*aboveRight*/,
                                const MacroblockRecord* /*left*/, const MacroblockRecord* /*mb*/,
                                MacroblockIndexEntry* /*info*/) {
        return 0;
    }

    // Appends the low n bits (0..32) of v.
    void PutBits(int n, uint32_t v);
    // Pads the pending bits with zeros to a whole byte and stores it; returns
    // the bits written.
    int64_t AlignAndFlush();

    int64_t bitsWritten() const { return bitsWritten_; }
    int pendingBits() const { return pendingBits_; }
    int64_t capacityBits() const { return capacityBits_; }
    int formatCode() const { return formatCode_; }

protected:
    void Flush();

    // Staging table the derived writers fill with (bit count, value) pairs.
    std::array<int32_t, 128> stagedCounts_{};
    std::array<int32_t, 128> stagedValues_{};

    int formatCode_;
    SequenceParams* params_;
    PictureInfo* picture_;
    ReaderWorkArea* workArea_;

private:
    uint64_t accumulator_ = 0;  // pending bits, most significant first at bit 63
    int pendingBits_ = 0;
    int64_t bitsWritten_ = 0;
    int64_t capacityBits_ = 0;
    std::span<uint8_t> output_;
};

// Makes the writer for `code`. Returns kNeedMoreData with nothing made when
// `out` is null or no writer for the code is built in.
int CreateStreamWriter(std::unique_ptr<StreamWriter>* out, SequenceParams* params,
                       PictureInfo* picture, ReaderWorkArea* workArea, int8_t code);

// Group-of-pictures time code: hours << 19 | minutes << 13 | marker << 12 |
// seconds << 6 | pictures, from a picture number and rate.
int32_t PackTimeCode(int32_t frameNumber, double frameRate);

}  // namespace pv::codec
