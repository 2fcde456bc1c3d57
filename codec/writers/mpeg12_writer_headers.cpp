// Stream-level syntax of the MPEG-1 and MPEG-2 writers: sequence header and
// extensions, group of pictures with the parameter block, picture header
// and picture coding extension, sequence end.
#include <algorithm>
#include <cmath>

#include "codec/writers/mpeg12_writer.h"
#include "codec/writers/parameter_block.h"

namespace pv::codec {
namespace {

// Start codes have to begin on a byte boundary, which is why AlignAndFlush comes before them
// wherever the preceding syntax may end inside a byte.
constexpr uint32_t kPictureStart = 0x00000100;
constexpr uint32_t kUserDataStart = 0x000001B2;
constexpr uint32_t kSequenceHeader = 0x000001B3;
constexpr uint32_t kExtensionStart = 0x000001B5;
constexpr uint32_t kSequenceEnd = 0x000001B7;
constexpr uint32_t kGroupStart = 0x000001B8;

// The position plus one is the frame_rate_code, so the order is fixed by the standard.
constexpr double kFrameRates[] = {23.976, 24.0, 25.0, 29.97, 30.0, 50.0, 59.94, 60.0};

}  // namespace

Mpeg12Writer::Mpeg12Writer(SequenceParams* params, PictureInfo* picture, ReaderWorkArea* workArea,
                           int8_t code)
    : StreamWriter(params, picture, workArea, code), mpeg2_(code == 1) {}

// Compares exactly: 25.0 matches index 2 and returns 3. A rate that equals no entry, such as
// 30000.0 / 1001, returns 4, the code for 29.97.
int Mpeg12Writer::FrameRateCode(double rate) {
    for (int i = 0; i < 8; ++i) {
        if (rate == kFrameRates[i]) {
            return i + 1;
        }
    }
    return 4;
}

// Shared by WriteSequenceHeader and the repeat in WriteGroupHeader, so that both send the same
// values. The fields add up to 96 bits, plus 64 bytes for each matrix, and therefore end on a byte
// boundary.
void Mpeg12Writer::PutSequenceHeaderFields() {
    const SequenceParams& p = *params_;
    PutBits(32, kSequenceHeader);
    PutBits(12, static_cast<uint32_t>(p.widthMb * 16));
    PutBits(12, static_cast<uint32_t>(p.heightMb * 16));
    PutBits(4, Mpeg2() ? 2 : 1);  // aspect ratio: 4:3 display (MPEG-2), square samples
    PutBits(4, static_cast<uint32_t>(FrameRateCode(p.rate)));
    // The unit is 400 bit/s, so 24500 means 9.8 Mbit/s; all ones marks a variable bit rate in
    // MPEG-1.
    PutBits(18, Mpeg2() ? 24500 : 0x3FFFF);  // bit rate
    PutBits(1, 1);
    PutBits(10, Mpeg2() ? 112 : 597);  // vbv_buffer_size
    PutBits(1, 0);                     // constrained_parameters_flag
    // One flag governs both matrices. Without them the decoder uses the default matrices of the
    // standard.
    const bool matrices = p.matricesPresent != 0;
    PutBits(1, matrices ? 1 : 0);
    if (matrices) {
        PutZigzagMatrix(*this, p.intraMatrix);
    }
    PutBits(1, matrices ? 1 : 0);
    if (matrices) {
        PutZigzagMatrix(*this, p.nonIntraMatrix);
    }
}

void Mpeg12Writer::PutSequenceExtension() {
    PutBits(32, kExtensionStart);
    PutBits(4, 1);
    PutBits(8, 0x48);  // Main Profile at Main Level
    // progressive_sequence has to be 0 when field pictures follow.
    PutBits(1, FieldPictures() ? 0 : 1);
    PutBits(2, 1);  // 4:2:0
    PutBits(4, 0);  // size extensions
    PutBits(12, 0);
    PutBits(1, 1);
    PutBits(8, 0);
    PutBits(1, 0);  // low_delay
    PutBits(7, 0);  // frame_rate_extension_n, _d
}

int Mpeg12Writer::WriteSequenceHeader() {
    const SequenceParams& p = *params_;
    PutSequenceHeaderFields();
    if (Mpeg2()) {
        AlignAndFlush();
        PutSequenceExtension();
        // The sequence extension is 80 bits long with its start code, so this one is already byte
        // aligned.
        PutBits(32, kExtensionStart);
        PutBits(4, 2);  // sequence display extension
        // 720 or 704 samples across.
        const bool wide = p.widthMb == 45 || p.widthMb == 44;
        int videoFormat = 0;
        if (p.rate == 29.97 && wide && p.heightMb == 30) {
            videoFormat = 2;  // NTSC
        } else if (p.rate == 25.0 && wide && p.heightMb == 36) {
            videoFormat = 1;  // PAL
        }
        PutBits(3, static_cast<uint32_t>(videoFormat));
        PutBits(1, 1);  // colour description
        PutBits(24, 0x050505);
        PutBits(14, static_cast<uint32_t>(p.widthMb * 16));
        PutBits(1, 1);
        PutBits(14, static_cast<uint32_t>(p.heightMb * 16));
        PutBits(3, 0);
        // WritePictureHeader flips the parity before using it, so the first picture after this
        // header gets 1, the top field.
        fieldParity_ = 2;
    }
    return static_cast<int>(bitsWritten());
}

int Mpeg12Writer::WriteGroupHeader(const char* /*text*/) {
    if (Mpeg2() && repeatSequenceHeader_ && picture_->reorderMode != kCarriedInDisplayOrder) {
        // The repeated header leaves out the display extension and does not touch fieldParity_.
        PutSequenceHeaderFields();
        AlignAndFlush();
        PutSequenceExtension();
    }
    // Negative ticks would not fit the time code, so they count as 0.
    const auto ticks = static_cast<int32_t>(std::max(picture_->ticks, 0.0));
    PutBits(32, kGroupStart);
    PutBits(1, 0);  // drop_frame_flag
    PutBits(24, static_cast<uint32_t>(PackTimeCode(ticks, params_->rate)));
    PutBits(2, 0);  // closed_gop, broken_link
    // Fills the group header up to 64 bits, so that the user data start code is aligned.
    PutBits(5, 0);
    // WritePictureHeader counts its temporal references from here.
    groupStartPicture_ = ticks;
    PutBits(32, kUserDataStart);
    const SequenceParams& p = *params_;
    ParameterBlockForm form;
    form.mode = !(p.pictureTypes == 3 && p.modeDetail == 1);
    form.codingFormat = p.codingFormat != 0;
    form.containerFormat = p.containerFormat != 0;
    PutParameterBlock(*this, p, form);
    return static_cast<int>(bitsWritten());
}

// Also called by WriteMacroblock halfway through a frame, to open the second field. Each call
// flips fieldParity_ in MPEG-2, so an extra call would swap top and bottom.
int Mpeg12Writer::WritePictureHeader() {
    const uint8_t type = picture_->type;
    int t = static_cast<int>(std::trunc(picture_->ticks - groupStartPicture_));
    // An uncoded picture is sent as a P picture whose macroblocks copy the reference.
    int coding = type == kPictureNotCoded ? int{kPictureP} : int{type};
    if (Mpeg2()) {
        fieldParity_ = fieldParity_ == 1 ? 2 : 1;
        if (params_->pictureTypes == 3 && picture_->reorderMode != kCarriedInDisplayOrder) {
            t += 2;
            if (picture_->fieldAdjustment == kAdjustFirstFields) {
                // With ticks 3 below the group start, t is -3 + 2 = -1. It is raised to 0 here
                // because the 10-bit field would turn it into 1023.
                if (picture_->fieldParity == kTopField && t == -1) {
                    t = 0;
                } else if (picture_->fieldParity == kBottomField && t == 0) {
                    t = 1;
                }
            }
        }
        // Must agree with CodingTypeAt, which picks the macroblock type table for the same field.
        if (FieldPictures() && fieldParity_ == 2 && type == kPictureI) {
            coding = kPictureP;  // the bottom field of an intra frame
        }
    }
    // MPEG-1 reads this as full_pel flag 0 and f_code 4. MPEG-2 requires 7 here and takes the real
    // f_codes from the extension below.
    const uint32_t fcode = Mpeg2() ? 7 : 4;
    PutBits(32, kPictureStart);
    PutBits(10, static_cast<uint32_t>(t) & 1023);
    PutBits(3, static_cast<uint32_t>(coding + 1));
    PutBits(16, 0xFFFF);  // vbv_delay
    if (coding == kPictureP || coding == kPictureB) {
        PutBits(4, fcode);
    }
    if (coding == kPictureB) {
        PutBits(4, fcode);
    }
    PutBits(1, 0);  // extra_bit_picture
    AlignAndFlush();
    if (Mpeg2()) {
        PutBits(32, kExtensionStart);
        PutBits(4, 8);  // picture coding extension
        // Four bits each for horizontal and vertical, forward first, then backward. 15 marks a
        // direction that is not used.
        PutBits(8, coding == kPictureI ? 0xFF : 0x44);
        PutBits(8, coding == kPictureB ? 0x44 : 0xFF);
        PutBits(2, 0);  // intra_dc_precision: 8 bits
        PutBits(2, FieldPictures() ? static_cast<uint32_t>(fieldParity_) : 3);
        // Frame pictures: frame_pred_frame_dct, chroma_420_type and
        // progressive_frame; field pictures: all clear.
        PutBits(12, FieldPictures() ? 0 : 0b010000011000);
    }
    if (type == kPictureNotCoded) {
        PutUnchangedMacroblocks();
    }
    return static_cast<int>(bitsWritten());
}

int Mpeg12Writer::FinishPicture() {
    return static_cast<int>(AlignAndFlush());
}

int Mpeg12Writer::WriteSequenceEnd() {
    // The last picture may have left the stream inside a byte.
    AlignAndFlush();
    PutBits(32, kSequenceEnd);
    return static_cast<int>(bitsWritten());
}

}  // namespace pv::codec
