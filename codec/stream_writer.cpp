/*
 * Packs bit fields into a caller's buffer, makes the writer for a format code and builds the group
 * time code. Pending bits sit at the top of a 64-bit accumulator: PutBits adds below them and
 * Flush moves whole bytes out, so fewer than 8 stay pending between calls. ResetOutput must supply
 * a buffer before anything can be stored, and AlignAndFlush closes the last partial byte.
 */
#include "codec/stream_writer.h"

#include <new>

#include "codec/writers/h261_writer.h"
#include "codec/writers/h263_writer.h"
#include "codec/writers/jpeg_writer.h"
#include "codec/writers/mpeg12_writer.h"
#include "codec/writers/mpeg4_writer.h"
#include "codec/writers/wrapper_writer.h"

namespace pv::codec {

WriterKind WriterKindForCode(int8_t code) {
    switch (code) {
        case 0:
            return WriterKind::kMpeg1;
        case 1:
            return WriterKind::kMpeg2;
        case 2:
            return WriterKind::kH261;
        case 3:
            return WriterKind::kH263;
        case 4:
            return WriterKind::kMpeg4Visual;
        case 5:
            return WriterKind::kMpeg4Compact;
        case 8:
            return WriterKind::kJpeg;
        default:
            return WriterKind::kWrapper;
    }
}

void StreamWriter::ResetOutput(std::span<uint8_t> output) {
    accumulator_ = 0;
    pendingBits_ = 0;
    output_ = output;
    bitsWritten_ = 0;
    droppedBits_ = 0;
    capacityBits_ = static_cast<int64_t>(output.size()) * 8;
}

void StreamWriter::PutBits(int n, uint32_t v) {
    if (n <= 0) {
        return;
    }
    if (n > 32) {
        n = 32;
    }
    // Stray high bits of v would be ORed over bits already pending, so they are cleared. A 32-bit
    // shift of a 32-bit value is undefined, hence the separate case for n == 32.
    const uint64_t masked = n == 32 ? v : (v & ((uint32_t{1} << n) - 1));
    pendingBits_ += n;  // at most 7 + 32 bits are pending here
    // With 3 bits pending, PutBits(5, 0x1F) raises the count to 8 and shifts by 56, which puts the
    // new bits right below the old three and completes the top byte.
    accumulator_ |= masked << (64 - pendingBits_);
    Flush();
}

void StreamWriter::Flush() {
    while (pendingBits_ >= 8) {
        // Bytes beyond the capacity are dropped, not stored.
        if (bitsWritten_ < capacityBits_) {
            output_[static_cast<size_t>(bitsWritten_ / 8)] =
                static_cast<uint8_t>(accumulator_ >> 56);
            bitsWritten_ += 8;
        } else {
            droppedBits_ += 8;
        }
        accumulator_ <<= 8;
        pendingBits_ -= 8;
    }
}

int64_t StreamWriter::AlignAndFlush() {
    if (pendingBits_ % 8 != 0) {
        // Raising the count is enough to pad: the accumulator is already zero below the pending
        // bits. With 3 pending the count becomes 8 and Flush stores one byte.
        pendingBits_ += 8 - pendingBits_ % 8;
    }
    Flush();
    return bitsWritten_;
}

Result CreateStreamWriter(std::unique_ptr<StreamWriter>* out, SequenceParams* params,
                          PictureInfo* picture, ReaderWorkArea* workArea, int8_t code) {
    if (out == nullptr) {
        return kNeedMoreData;
    }
    // An old writer is released here even if one of the checks below then fails.
    out->reset();
    if (params == nullptr || picture == nullptr || workArea == nullptr) {
        return kNeedMoreData;
    }
    // An allocation failure leaves *out null with the result still kDone.
    switch (WriterKindForCode(code)) {
        case WriterKind::kWrapper:
            out->reset(new (std::nothrow) WrapperStreamWriter(params, picture, workArea, code));
            return kDone;
        case WriterKind::kMpeg4Visual:
        case WriterKind::kMpeg4Compact:
            out->reset(new (std::nothrow) Mpeg4VisualWriter(params, picture, workArea, code));
            return kDone;
        case WriterKind::kMpeg1:
        case WriterKind::kMpeg2:
            out->reset(new (std::nothrow) Mpeg12Writer(params, picture, workArea, code));
            return kDone;
        case WriterKind::kJpeg:
            out->reset(new (std::nothrow) JpegWriter(params, picture, workArea, code));
            return kDone;
        case WriterKind::kH261:
            out->reset(new (std::nothrow) H261Writer(params, picture, workArea, code));
            return kDone;
        case WriterKind::kH263:
            out->reset(new (std::nothrow) H263Writer(params, picture, workArea, code));
            return kDone;
        default:
            // No writer has this code.
            return kNeedMoreData;
    }
}

// H.261 and H.263 are the formats tested for size; a source format of 0 means H.263 has no match
// for it.
bool WriterCarriesSize(int8_t code, int widthMb, int heightMb) {
    switch (WriterKindForCode(code)) {
        case WriterKind::kH261:
            return H261Writer::CarriesSize(widthMb, heightMb);
        case WriterKind::kH263:
            return H263Writer::SourceFormat(widthMb, heightMb) != 0;
        default:
            return true;
    }
}

// Frame 4510 at 29.97 uses a rounded rate of 30: 150 whole seconds and 10 pictures, so 0 h, 2 min,
// 30 s, packed as 16384 + 4096 + 1920 + 10 = 22410.
int32_t PackTimeCode(int32_t frameNumber, double frameRate) {
    int32_t r = static_cast<int32_t>(frameRate + 0.5);
    // Keeps the divisor below from being zero for rates under 0.5.
    if (r <= 0) {
        r = 1;
    }
    if (frameNumber < 0) {
        frameNumber = 0;
    }
    const int32_t pictures = frameNumber % r;
    const int32_t seconds = frameNumber / r;
    const int32_t s = seconds % 60;
    const int32_t minutes = seconds / 60;
    const int32_t m = minutes % 60;
    const int32_t h = (minutes / 60) % 24;
    return h << 19 | m << 13 | 1 << 12 | s << 6 | pictures;
}

}  // namespace pv::codec
