// Macroblock layer of the MPEG-1 and MPEG-2 writers: slices, address
// increments with B-picture skipping, macroblock types, quantiser changes,
// motion vectors, coded block patterns and the DCT blocks.
#include <algorithm>
#include <cstdlib>

#include "codec/writers/macroblock_entry.h"
#include "codec/writers/mpeg12_writer.h"
#include "codec/mpeg1_vlc_tables.h"

namespace pv::codec {
namespace {

// The slice's vertical position, starting at 1, is added to this.
constexpr uint32_t kSliceStartBase = 0x00000100;
// Motion vectors of f_code 4: r = 3, g = 8, half samples in [-128, 127].
constexpr int kResidualBits = 3;
constexpr int kRangeStep = 1 << kResidualBits;
// The limits are -128 and 127; PutMotionDifference wraps differences at the same limits.
constexpr int kVectorLow = -16 * kRangeStep;
constexpr int kVectorHigh = 16 * kRangeStep - 1;

void Put(StreamWriter& out, mpeg1::VlcCode code) {
    out.PutBits(code.length, code.code);
}

}  // namespace

// In field pictures the rows of the first field come first and those of the second follow from
// heightMb / 2 on.
int Mpeg12Writer::CodingTypeAt(int row) const {
    const int type = picture_->type == kPictureNotCoded ? int{kPictureP} : int{picture_->type};
    if (FieldPictures() && row >= params_->heightMb / 2 && type == kPictureI) {
        return kPictureP;  // an intra frame's second field is a P field
    }
    return type;
}

void Mpeg12Writer::StartSlice(int row, int quantiser) {
    AlignAndFlush();
    int position = row + 1;
    if (FieldPictures() && row >= params_->heightMb / 2) {
        // Slice positions restart in the second field: with 36 rows, row 18 is position 1 again.
        position = row - params_->heightMb / 2 + 1;
    }
    // The field has five bits and 0 is forbidden. The value is remembered so that WriteMacroblock
    // sends only changes.
    quantiser_ = std::clamp(quantiser, 1, 31);
    PutBits(32, kSliceStartBase + static_cast<uint32_t>(position));
    PutBits(5, static_cast<uint32_t>(quantiser_));
    PutBits(1, 0);  // extra_bit_slice
    // The decoder resets its predictors at each slice start, and the writer has to do the same or
    // its differences would be applied to other values.
    dcPredictor_ = {128, 128, 128};
    addressIncrement_ = 1;
    forwardPredictor_ = {};
    backwardPredictor_ = {};
}

// An escape adds 33 to the code after it: an increment of 44 is sent as one escape and then 11.
// Afterwards the counter is back at 1, meaning that no macroblock is skipped.
void Mpeg12Writer::PutAddressIncrement() {
    while (addressIncrement_ > 33) {
        Put(*this, mpeg1::kAddressEscape);
        addressIncrement_ -= 33;
    }
    Put(*this, mpeg1::AddressIncrement(addressIncrement_));
    addressIncrement_ = 1;
}

// Differences are coded modulo 256. From predictor -100 to vector 100 the difference 200 is sent
// as -56, and the decoder wraps -156 back to 100.
void Mpeg12Writer::PutMotionDifference(int difference) {
    int d = difference;
    if (d < kVectorLow) {
        d += 32 * kRangeStep;
    } else if (d > kVectorHigh) {
        d -= 32 * kRangeStep;
    }
    const int magnitude = std::abs(d);
    // Splits the magnitude into a code and a 3-bit residual: 9 gives m = 16, code 2 and residual
    // 0, which decodes as (2 - 1) * 8 + 0 + 1.
    const int m = magnitude + kRangeStep - 1;
    const int code = d == 0 ? 0 : m >> kResidualBits;
    const mpeg4::VlcCode c = mpeg4::MotionCodes()[static_cast<std::size_t>(code)];
    PutBits(c.length, c.code);
    // A zero difference is complete with its code and has neither sign nor residual.
    if (code != 0) {
        PutBits(1, d < 0 ? 1 : 0);
        PutBits(kResidualBits, static_cast<uint32_t>(m & (kRangeStep - 1)));
    }
}

void Mpeg12Writer::PutCoefficient(int run, int level) {
    const int magnitude = std::abs(level);
    // Length 0 means that the table has no code for this pair, and the escape form is used.
    if (const mpeg1::VlcCode c = mpeg1::DctCoefficient(run, magnitude); c.length != 0) {
        Put(*this, c);
        PutBits(1, level < 0 ? 1 : 0);
        return;
    }
    Put(*this, mpeg1::kDctEscape);
    PutBits(6, static_cast<uint32_t>(run));
    if (Mpeg2()) {
        // Twelve-bit two's complement; -2048 is not a permitted level.
        PutBits(12, static_cast<uint32_t>(std::clamp(level, -2047, 2047)) & 0xFFF);
        return;
    }
    // MPEG-1: 8 bits for -127..127, else a 0x00 or 0x80 byte and 8 more.
    const int l = std::clamp(level, -255, 255);
    // For example, 200 is sent as 0x00 0xC8 and -200 as 0x80 0x38.
    if (l >= 128) {
        PutBits(8, 0x00);
    } else if (l <= -128) {
        PutBits(8, 0x80);
    }
    PutBits(8, static_cast<uint32_t>(l) & 0xFF);
}

// dc is used for intra blocks only. An intra block is written even without coefficients, while an
// empty non-intra block writes nothing, not even an end of block.
void Mpeg12Writer::PutBlock(bool intra, int dc, int block) {
    const auto b = static_cast<std::size_t>(block);
    const int count = std::clamp(workArea_->counts[b], 0, 64);
    if (intra) {
        const int k = block < 4 ? 0 : block - 3;
        const int diff = dc - dcPredictor_[static_cast<std::size_t>(k)];
        dcPredictor_[static_cast<std::size_t>(k)] = dc;
        const int size = SizeCategory(std::abs(diff));
        Put(*this, k == 0 ? mpeg1::DcSizeLuminance(size) : mpeg1::DcSizeChrominance(size));
        if (size > 0) {
            // A negative difference is moved into the lower half of the range: -5 with size 3
            // becomes 2, or 010.
            PutBits(size, static_cast<uint32_t>(diff > 0 ? diff : diff + (1 << size) - 1));
        }
    } else if (count == 0) {
        return;
    }
    for (int i = 0; i < count; ++i) {
        const int run = workArea_->runs[b][static_cast<std::size_t>(i)] & 63;
        const int level = workArea_->levels[b][static_cast<std::size_t>(i)];
        // The short code would clash with the end of block, which cannot come first in a non-intra
        // block. Intra blocks start with the DC value and so cannot use it.
        if (i == 0 && !intra && run == 0 && std::abs(level) == 1) {
            PutBits(2, level < 0 ? 0b11 : 0b10);  // the first coefficient's short code
        } else {
            PutCoefficient(run, level);
        }
    }
    Put(*this, mpeg1::kEndOfBlock);
}

// Expects the macroblocks of a row from left to right: column 0 opens the slice and the last
// column closes it. Predictors, quantiser_ and previousFlags_ carry over from one call to the
// next.
int Mpeg12Writer::WriteMacroblock(const MacroblockRecord* /*aboveLeft*/,
                                  const MacroblockRecord* /*above*/,
                                  const MacroblockRecord* /*aboveRight*/,
                                  const MacroblockRecord* /*left*/, const MacroblockRecord* record,
                                  MacroblockIndexEntry* info) {
    if (record == nullptr) {
        return static_cast<int>(bitsWritten());
    }
    const MacroblockRecord& mb = *record;
    const int c = CodingTypeAt(mb.row);
    const bool intra = c == kPictureI || (mb.flags & kMbIntra) != 0;
    MacroblockIndexEntry entry = BeginIndexEntry(*this, mb, params_->widthMb, intra);
    if (mb.column == 0) {
        StartSlice(mb.row, mb.quantiser);
    }
    const uint8_t pattern = intra ? uint8_t{0} : CoefficientPattern(mb, *workArea_);

    // The macroblock type follows what is written, not the reader's flags:
    // a pattern flag needs coefficients, every P macroblock is motion
    // compensated (a zero vector when nothing moved), and a B macroblock
    // without a direction of its own (MPEG-4's direct mode) uses both.
    uint8_t flags = 0;
    Vector forward;
    Vector backward;
    if (intra) {
        flags = kMbIntra;
    } else {
        if (c == kPictureP) {
            flags = kMbForward;
        } else {
            flags = mb.flags & (kMbForward | kMbBackward);
            if (flags == 0 || (mb.flags & kMbDirect) != 0) {
                flags = kMbForward | kMbBackward;
            }
        }
        if (pattern != 0) {
            flags |= kMbPatternPresent;
        }
        const bool direct = (mb.flags & kMbDirect) != 0;
        const bool both = (flags & (kMbForward | kMbBackward)) == (kMbForward | kMbBackward);
        if (!direct) {
            forward = {std::clamp(mb.vectorX[0], kVectorLow, kVectorHigh),
                       std::clamp(mb.vectorY[0], kVectorLow, kVectorHigh)};
            // A macroblock predicted backward only has its vector in vectorX and vectorY; the
            // separate backward fields count only when both directions are used.
            const int bx = both ? mb.backwardX[0] : mb.vectorX[0];
            const int by = both ? mb.backwardY[0] : mb.vectorY[0];
            backward = {std::clamp(bx, kVectorLow, kVectorHigh),
                        std::clamp(by, kVectorLow, kVectorHigh)};
        }
    }
    // The syntax has no quantiser change without coefficients. In that case quantiser_ keeps its
    // old value and the change is sent with the next macroblock that has some.
    if ((intra || pattern != 0) && mb.quantiser != quantiser_ && mb.quantiser >= 1 &&
        mb.quantiser <= 31) {
        flags |= kMbQuantChange;
    }

    // B macroblocks inside a row that repeat the one before are skipped.
    const bool inside = mb.column != 0 && mb.column != params_->widthMb - 1;
    // The first and last macroblock of a slice must be coded. previousFlags_ also holds the
    // pattern and quantiser bits, so a macroblock that follows one with coefficients is not
    // skipped.
    if (c == kPictureB && inside && !intra && pattern == 0 && flags == previousFlags_ &&
        ((flags & kMbForward) == 0 ||
         (forward.x == forwardPredictor_.x && forward.y == forwardPredictor_.y)) &&
        ((flags & kMbBackward) == 0 ||
         (backward.x == backwardPredictor_.x && backward.y == backwardPredictor_.y))) {
        ++addressIncrement_;
        FinishIndexEntry(*this, entry, info);
        return static_cast<int>(bitsWritten());
    }

    PutAddressIncrement();
    Put(*this, mpeg1::MacroblockType(c + 1, flags));
    const bool predicted = (flags & (kMbForward | kMbBackward)) != 0;
    if (FieldPictures() && predicted) {
        PutBits(2, 0b01);  // field-based prediction
    }
    if ((flags & kMbQuantChange) != 0) {
        quantiser_ = mb.quantiser;
        PutBits(5, static_cast<uint32_t>(quantiser_));
    }
    if ((flags & kMbForward) != 0) {
        if (FieldPictures()) {
            // Selects the reference field of the same parity: 0 for top, 1 for bottom.
            PutBits(1, static_cast<uint32_t>(fieldParity_ - 1));
        }
        entry.predictorX = static_cast<int16_t>(forwardPredictor_.x);
        entry.predictorY = static_cast<int16_t>(forwardPredictor_.y);
        PutMotionDifference(forward.x - forwardPredictor_.x);
        PutMotionDifference(forward.y - forwardPredictor_.y);
        forwardPredictor_ = forward;
    }
    if ((flags & kMbBackward) != 0) {
        if (FieldPictures()) {
            PutBits(1, static_cast<uint32_t>(fieldParity_ - 1));
        }
        PutMotionDifference(backward.x - backwardPredictor_.x);
        PutMotionDifference(backward.y - backwardPredictor_.y);
        backwardPredictor_ = backward;
    }
    if (pattern != 0) {
        Put(*this, mpeg1::CodedBlockPattern(pattern));
    }
    for (int k = 0; k < 6; ++k) {
        // Bit 5 of the pattern belongs to block 0 and bit 0 to block 5. Intra macroblocks have no
        // pattern and send all six blocks.
        if (intra || ((pattern >> (5 - k)) & 1) != 0) {
            PutBlock(intra, std::clamp(DcInEighths(mb, k), 0, 255), k);
        }
    }
    // Mirrors the decoder: an intra macroblock clears the vector predictors, any other resets the
    // DC predictors. Skipped ones returned earlier but follow a non-intra macroblock, so the DC
    // reset is already done.
    if (intra) {
        forwardPredictor_ = {};
        backwardPredictor_ = {};
    } else {
        dcPredictor_ = {128, 128, 128};
    }
    previousFlags_ = flags;
    FinishIndexEntry(*this, entry, info);

    if (mb.column == params_->widthMb - 1) {
        AlignAndFlush();
        // The first field ends here, after row 17 of 36, and the header of the second must come
        // before its first slice.
        if (FieldPictures() && mb.row == params_->heightMb / 2 - 1) {
            WritePictureHeader();
        }
    }
    return static_cast<int>(bitsWritten());
}

void Mpeg12Writer::PutUnchangedMacroblocks() {
    const int quantiser = std::clamp(static_cast<int>(picture_->quantSum), 1, 31);
    for (int row = 0; row < params_->heightMb; ++row) {
        StartSlice(row, quantiser);
        // The first and the last macroblock of the slice: motion
        // compensated with a zero vector and no coefficients; the skipped
        // ones between copy the reference in a P picture.
        for (int increment : {1, params_->widthMb - 1}) {
            if (increment < 1) {
                continue;
            }
            addressIncrement_ = increment;
            PutAddressIncrement();
            Put(*this, mpeg1::MacroblockType(kPictureP + 1, kMbForward));
            // StartSlice cleared the predictors and nothing here changes them, so a zero
            // difference means a zero vector.
            PutMotionDifference(0);
            PutMotionDifference(0);
        }
        AlignAndFlush();
    }
}

}  // namespace pv::codec
