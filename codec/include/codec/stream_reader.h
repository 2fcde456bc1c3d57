// Base of the codec's stream readers: turns a byte stream into header records
// (SequenceParams, PictureInfo) and per-macroblock records (MacroblockRecord,
// ReaderWorkArea). The records belong to the caller; the reader keeps
// pointers to them.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "codec/bit_reader.h"
#include "codec/records.h"

namespace pv::codec {

// How the macroblocks of the picture whose header was read last are
// reconstructed, beyond what PictureInfo and SequenceParams say.
struct PictureCoding {
    // Display time in the stream's own units, exact where picture periods
    // are rounded: direct mode scales vectors by the ratio of these times.
    double displayTime = 0.0;
    int roundingType = 0;            // half-sample rounding of a P picture (0 or 1)
    bool weightingMatrices = false;  // the MPEG quantiser with the matrices of SequenceParams
    // Display time units per second; 0 when the display time counts picture
    // periods.
    double timeResolution = 0.0;
};

class StreamReader {
public:
    StreamReader(SequenceParams* params, PictureInfo* picture, ReaderWorkArea* workArea)
        : params_(params), picture_(picture), workArea_(workArea) {}
    virtual ~StreamReader() = default;
    StreamReader(const StreamReader&) = delete;
    StreamReader& operator=(const StreamReader&) = delete;

    // Attaches a buffer; the position restarts at its first bit. The reader
    // never reads outside it.
    void SetInput(std::span<const uint8_t> data) {
        input_ = data;
        bits_.SetInput(data);
    }

    // Header operations return kDone, kNeedMoreData (the buffer ends inside
    // the header; the position at entry is restored and reported) or
    // kStartCodeNotFound (the expected start code is not at the position;
    // restored). `position` (may be null) receives the bit position.
    virtual Result ReadSequenceHeader(int64_t* position) {
        GetPosition(position);
        return kDone;
    }
    // `text` is the 128-byte user text buffer, or empty.
    virtual Result ReadGroupHeader(int64_t* position, std::span<char> text) {
        if (!text.empty()) {
            text[0] = 0;
        }
        GetPosition(position);
        return kDone;
    }
    virtual Result ReadPictureHeader(int64_t* position) = 0;
    virtual Result AlignToByte(int64_t* position) {
        GetPosition(position);
        return kDone;
    }
    // Reads one macroblock into `mb` (column and row set by the caller; the
    // rest of the record is overwritten). The neighbours are the records of
    // the same picture, null outside it; the reader itself ignores those of
    // an earlier video packet. Returns the bit position after the macroblock;
    // a macroblock left `damaged` ends the picture.
    virtual int64_t ReadMacroblock(const MacroblockRecord* aboveLeft, const MacroblockRecord* above,
                                   const MacroblockRecord* aboveRight, const MacroblockRecord* left,
                                   MacroblockRecord* mb) = 0;

    // The reconstruction details of the last picture header read. A reader
    // without its own: display time in picture periods, rounding type 0,
    // the weighting matrices when the sequence record carries them.
    virtual PictureCoding Coding() const {
        return {picture_->ticks, 0, params_->matricesPresent != 0};
    }

    Result GetPosition(int64_t* position) const {
        if (position != nullptr) {
            *position = bits_.Position();
        }
        return kDone;
    }
    int64_t Position() const { return bits_.Position(); }
    // Bits of the attached buffer.
    int64_t BitLength() const { return bits_.BitLength(); }
    // True when a read consumed bits beyond the attached buffer.
    bool Overrun() const { return bits_.Overrun(); }

    SequenceParams* params() const { return params_; }
    // The attached buffer (the byte offsets a reader reports count from its
    // first byte).
    std::span<const uint8_t> Input() const { return input_; }

protected:
    // The attached buffer.
    std::span<const uint8_t> input_;
    BitReader bits_;
    SequenceParams* params_;
    PictureInfo* picture_;
    ReaderWorkArea* workArea_;
};

// Makes the reader for the `format` of `params`: format 4 gives the MPEG-4
// visual stream reader, every other format the wrapper stream reader.
// Returns kNeedMoreData with nothing made when an argument is null; else
// kDone.
Result CreateStreamReader(std::unique_ptr<StreamReader>* out, SequenceParams* params,
                          PictureInfo* picture, ReaderWorkArea* workArea);

}  // namespace pv::codec
