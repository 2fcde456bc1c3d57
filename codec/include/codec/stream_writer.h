// Base of the codec's stream writers: the bit packer every writer shares, the
// writer format codes and the group-of-pictures time code.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>

#include "codec/records.h"
#include "codec/stream_reader.h"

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

    // Drops pending bits; output restarts at the first byte of `output`, and
    // at most its size is stored (an empty span stores nothing). Bits that do
    // not fit are dropped, and Overflowed() reports it.
    void ResetOutput(std::span<uint8_t> output);
    void SetOutput(std::span<uint8_t> output) { ResetOutput(output); }

    // How the picture about to be written was coded, beyond PictureInfo (set
    // before its group and picture header): its exact display time and its
    // rounding type.
    void SetCoding(const PictureCoding& coding) {
        coding_ = coding;
        codedTicks_ = picture_ != nullptr ? picture_->ticks : 0.0;
    }

    // The buffer the reader of the pictures being written reads from: a
    // writer that copies coded data unchanged finds it there by the offsets
    // the reader left in the work area.
    void SetReaderInput(std::span<const uint8_t> input) { readerInput_ = input; }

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

    // Bits stored in the output so far.
    int64_t bitsWritten() const { return bitsWritten_; }
    // Every bit put since the output was reset: stored, dropped or pending.
    int64_t BitCount() const { return bitsWritten_ + droppedBits_ + pendingBits_; }
    // True when bytes were dropped because the output was full.
    bool Overflowed() const { return droppedBits_ != 0; }
    int pendingBits() const { return pendingBits_; }
    int64_t capacityBits() const { return capacityBits_; }
    int formatCode() const { return formatCode_; }

protected:
    void Flush();

    // Staging table the derived writers fill with (bit count, value) pairs.
    std::array<int32_t, 128> stagedCounts_{};
    std::array<int32_t, 128> stagedValues_{};

    int formatCode_;
    PictureCoding coding_;
    double codedTicks_ = 0.0;  // ticks of the picture `coding_` describes
    SequenceParams* params_;
    PictureInfo* picture_;
    ReaderWorkArea* workArea_;
    std::span<const uint8_t> readerInput_;

private:
    uint64_t accumulator_ = 0;  // pending bits, most significant first at bit 63
    int pendingBits_ = 0;
    int64_t bitsWritten_ = 0;
    int64_t droppedBits_ = 0;
    int64_t capacityBits_ = 0;
    std::span<uint8_t> output_;
};

// Makes the writer for `code`: the wrapper stream writer for the codes
// without a writer of their own, the MPEG-1/2 (0, 1), H.261 (2), H.263 (3),
// MPEG-4 visual (4) and JPEG (8) writers. Returns
// kNeedMoreData with nothing made when an argument is null or no writer for
// the code is built in.
Result CreateStreamWriter(std::unique_ptr<StreamWriter>* out, SequenceParams* params,
                          PictureInfo* picture, ReaderWorkArea* workArea, int8_t code);

// False when the writer of `code` cannot carry pictures of this size (the
// fixed picture formats of H.261 and H.263); such a writer writes nothing.
bool WriterCarriesSize(int8_t code, int widthMb, int heightMb);

// Group-of-pictures time code: hours << 19 | minutes << 13 | marker << 12 |
// seconds << 6 | pictures, from a picture number and rate.
int32_t PackTimeCode(int32_t frameNumber, double frameRate);

}  // namespace pv::codec
