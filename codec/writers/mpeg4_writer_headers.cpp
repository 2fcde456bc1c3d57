// Stream-level syntax of the MPEG-4 visual writer: the sequence headers, the
// group of VOPs with the codec's user data, the VOP header and the stuffing.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>

#include "codec/block_tables.h"
#include "codec/writers/mpeg4_writer.h"
#include "codec/writers/parameter_block.h"

namespace pv::codec {
namespace {

constexpr uint32_t kVisualObjectSequenceStart = 0x000001B0;
constexpr uint32_t kVisualObjectSequenceEnd = 0x000001B1;
constexpr uint32_t kUserDataStart = 0x000001B2;
constexpr uint32_t kGroupOfVopStart = 0x000001B3;
constexpr uint32_t kVisualObjectStart = 0x000001B5;
constexpr uint32_t kVopStart = 0x000001B6;
constexpr uint32_t kVideoObjectStart = 0x00000100;
constexpr uint32_t kVideoObjectLayerStart = 0x00000120;
constexpr int kTimeResolution = 30000;
constexpr std::size_t kTextRecordBytes = 128;

// Simple profile, the lowest level whose picture size covers the stream's.
uint8_t SimpleProfileLevel(int widthMb, int heightMb) {
    const int macroblocks = widthMb * heightMb;
    if (macroblocks <= 99) {
        return 0x01;  // QCIF
    }
    if (macroblocks <= 396) {
        return 0x03;  // CIF
    }
    if (macroblocks <= 1200) {
        return 0x04;  // VGA
    }
    if (macroblocks <= 1620) {
        return 0x05;  // D1
    }
    return 0x06;
}

}  // namespace

Mpeg4VisualWriter::Mpeg4VisualWriter(SequenceParams* params, PictureInfo* picture,
                                     ReaderWorkArea* workArea, int8_t code)
    : StreamWriter(params, picture, workArea, code),
      compactFormat_(WriterKindForCode(code) == WriterKind::kMpeg4Compact) {}

int Mpeg4VisualWriter::TimeIncrementPerPicture(double rate) {
    if (!(rate > 0.0)) {
        return 1;
    }
    const double increment = std::trunc((kTimeResolution + 0.1) / rate);
    return static_cast<int>(std::clamp(increment, 1.0, 32767.0));
}

Mpeg4VisualWriter::TimeScale Mpeg4VisualWriter::TimeScaleFor(double rate) {
    TimeScale scale;
    const int increment = TimeIncrementPerPicture(rate);
    // Readers that take the rate as resolution / increment in lowest terms
    // count their times in those terms: the fraction is written reduced.
    const int common = std::gcd(kTimeResolution, increment);
    scale.resolution = kTimeResolution / common;
    scale.increment = increment / common;
    scale.bits = 1;
    while (scale.bits < 16 && (1 << scale.bits) < scale.resolution) {
        ++scale.bits;
    }
    return scale;
}

Mpeg4VisualWriter::TimeScale Mpeg4VisualWriter::StreamTimeScale(double rate) const {
    if (compactFormat_) {
        return {kTimeResolution, TimeIncrementPerPicture(rate), 15};
    }
    return TimeScaleFor(rate);
}

void Mpeg4VisualWriter::PutCompactSequenceHeader() {
    const SequenceParams& p = *params_;
    // Only what the compact reader needs: time scale, rate and size.
    PutBits(32, kVideoObjectStart);
    PutBits(32, kVideoObjectLayerStart);
    PutBits(1, 1);
    PutBits(16, kTimeResolution);
    PutBits(1, 1);
    PutBits(1, 1);  // fixed_vop_rate
    PutBits(15, static_cast<uint32_t>(time_.increment));
    PutBits(1, 1);
    PutBits(13, static_cast<uint32_t>(p.widthMb * 16));
    PutBits(1, 1);
    PutBits(13, static_cast<uint32_t>(p.heightMb * 16));
    PutBits(2, 0b01);
}

int64_t Mpeg4VisualWriter::TimeOf(double ticks) const {
    // The source's own display time where it is known: picture numbers are
    // whole periods at the sequence rate, which a stream without a fixed
    // rate only approximates, and B pictures predict from the exact time
    // distances. Filler pictures count periods from the last coded picture.
    double base = codedTicks_ * time_.increment;
    if (coding_.timeResolution > 0) {
        base = coding_.displayTime * time_.resolution / coding_.timeResolution;
    }
    return std::llround(std::max(base + (ticks - codedTicks_) * time_.increment, 0.0));
}

int Mpeg4VisualWriter::WriteSequenceHeader() {
    const SequenceParams& p = *params_;
    time_ = StreamTimeScale(p.rate);
    // A new sequence starts the time bases again.
    referenceSeconds_ = previousSeconds_ = 0;
    colocated_.assign(static_cast<std::size_t>(std::max(p.widthMb, 0)) * std::max(p.heightMb, 0),
                      1);
    colocatedHeight_ = std::max(p.heightMb, 0);
    sourceIntra_.Reset(p.widthMb, p.heightMb);
    outputIntra_.Reset(p.widthMb, p.heightMb);
    if (compactFormat_) {
        PutCompactSequenceHeader();
        return static_cast<int>(bitsWritten());
    }
    // Visual object sequence (the profile) and visual object (video, no
    // signal type): a standard reader takes the profile from them.
    PutBits(32, kVisualObjectSequenceStart);
    PutBits(8, SimpleProfileLevel(p.widthMb, p.heightMb));
    PutBits(32, kVisualObjectStart);
    PutBits(1, 0);  // is_visual_object_identifier
    PutBits(4, 1);  // visual_object_type: video
    PutBits(1, 0);  // video_signal_type
    PutBits(2, 0b01);
    // Video object and video object layer.
    PutBits(32, kVideoObjectStart);
    PutBits(32, kVideoObjectLayerStart);
    PutBits(1, 0);  // random_accessible_vol
    PutBits(8, 1);  // video_object_type_indication: simple
    PutBits(1, 1);  // is_object_layer_identifier
    PutBits(4, 2);  // video_object_layer_verid
    PutBits(3, 1);  // video_object_layer_priority
    PutBits(4, 1);  // aspect_ratio_info: square samples
    if (p.pictureTypes == 3) {
        // B pictures may follow: a reader must hold each reference picture
        // back (low_delay 0) rather than find out at the first B picture.
        PutBits(1, 1);  // vol_control_parameters
        PutBits(2, 1);  // chroma_format 4:2:0
        PutBits(1, 0);  // low_delay
        PutBits(1, 0);  // vbv_parameters
    } else {
        PutBits(1, 0);  // vol_control_parameters
    }
    PutBits(2, 0);  // rectangular
    PutBits(1, 1);
    PutBits(16, static_cast<uint32_t>(time_.resolution));
    PutBits(1, 1);
    PutBits(1, 1);  // fixed_vop_rate
    PutBits(time_.bits, static_cast<uint32_t>(time_.increment));
    PutBits(1, 1);
    PutBits(13, static_cast<uint32_t>(p.widthMb * 16));
    PutBits(1, 1);
    PutBits(13, static_cast<uint32_t>(p.heightMb * 16));
    PutBits(1, 1);
    PutBits(1, 0);  // interlaced
    PutBits(1, 1);  // obmc_disable
    PutBits(2, 0);  // sprite_enable
    PutBits(1, 0);  // not_8_bit
    const bool matrices = p.matricesPresent != 0;
    PutBits(1, matrices ? 1 : 0);  // quant_type
    if (matrices) {
        PutBits(1, 1);
        for (uint8_t position : kZigzagScan) {
            PutBits(8, p.intraMatrix[position]);
        }
        PutBits(1, 1);
        for (uint8_t position : kZigzagScan) {
            PutBits(8, p.nonIntraMatrix[position]);
        }
    }
    PutBits(1, 0);  // quarter_sample
    PutBits(1, 1);  // complexity_estimation_disable
    // Video packets may start where the quantiser jumps.
    PutBits(1, 0);  // resync_marker_disable
    PutBits(4, 0);  // data_partitioned, newpred, reduced resolution, scalability
    PutStuffing();
    return static_cast<int>(bitsWritten());
}

int Mpeg4VisualWriter::WriteGroupHeader(const char* text) {
    const SequenceParams& p = *params_;
    time_ = StreamTimeScale(p.rate);
    // The time code is that of the picture that follows, in the same time
    // base as its VOP header, so that modulo_time_base never goes back.
    const int64_t seconds = TimeOf(picture_->ticks) / time_.resolution;
    PutBits(32, kGroupOfVopStart);
    PutBits(5, static_cast<uint32_t>((seconds / 3600) % 24));
    PutBits(6, static_cast<uint32_t>((seconds / 60) % 60));
    PutBits(1, 1);
    PutBits(6, static_cast<uint32_t>(seconds % 60));
    PutBits(1, compactFormat_ ? 0 : 1);  // closed_gov
    PutBits(1, 0);                       // broken_link
    PutStuffing();
    referenceSeconds_ = seconds;

    PutBits(32, kUserDataStart);
    // The compact variant carries no text.
    if (!compactFormat_ && text != nullptr && text[0] != 0) {
        PutBits(8, 0xF1);
        std::size_t i = 0;
        if (static_cast<uint8_t>(text[0]) == 0xFF) {
            for (; i < 10; ++i) {
                PutBits(8, static_cast<uint8_t>(text[i]));
            }
        }
        for (; i < kTextRecordBytes - 1 && text[i] != 0; ++i) {
            PutBits(8, static_cast<uint8_t>(text[i]));
        }
        PutBits(8, 0);
    }
    ParameterBlockForm form;
    form.mode = !(p.pictureTypes == (compactFormat_ ? 2 : 3) && p.modeDetail == 1);
    form.codingFormat = p.codingFormat != 4;
    form.containerFormat = p.containerFormat != 4;
    const bool compactFlag =
        compactFormat_ || (p.compactMacroblocks != 0 && p.compactMacroblocks != kByteNotGiven);
    form.durationFlag = compactFlag ? 0x8000u : 0;
    PutParameterBlock(*this, p, form);
    return static_cast<int>(bitsWritten());
}

int Mpeg4VisualWriter::WritePictureHeader() {
    const uint8_t type = picture_->type;
    const bool coded = type != kPictureNotCoded;
    // A not-coded picture is a P VOP without data: coding type 3 would be a
    // sprite VOP, which the sequence header rules out.
    const uint8_t codingType = coded ? type : uint8_t{kPictureP};
    const int64_t time = TimeOf(picture_->ticks);
    const int64_t seconds = time / time_.resolution;
    const int64_t base = codingType == kPictureB ? previousSeconds_ : referenceSeconds_;
    // A picture before its base (times going back) keeps the base's second.
    const int64_t ones = std::clamp<int64_t>(seconds - base, 0, 3600);
    PutBits(32, kVopStart);
    PutBits(2, codingType);
    for (int64_t i = 0; i < ones; ++i) {
        PutBits(1, 1);
    }
    PutBits(1, 0);  // modulo_time_base ends
    PutBits(1, 1);
    PutBits(time_.bits, static_cast<uint32_t>(time % time_.resolution));
    PutBits(1, 1);
    PutBits(1, coded ? 1 : 0);
    if (codingType != kPictureB) {
        previousSeconds_ = referenceSeconds_;
        referenceSeconds_ = base + ones;
    }
    forwardPredictor_ = {};
    backwardPredictor_ = {};
    if (!coded) {
        // Every macroblock of a not-coded P VOP counts as not coded.
        std::fill(colocated_.begin(), colocated_.end(), 0);
        return static_cast<int>(bitsWritten());
    }
    if (type == kPictureP) {
        PutBits(1, static_cast<uint32_t>(coding_.roundingType & 1));
    }
    PutBits(3, 0);  // intra_dc_vlc_thr: DC always coded separately
    // The first macroblock's quantiser when the header follows its reading.
    vopQuantiser_ = std::clamp(static_cast<int>(picture_->quantSum), 1, 31);
    runningQuantiser_ = vopQuantiser_;
    packetStart_ = 0;
    sourceIntra_.NewPicture();
    outputIntra_.NewPicture();
    PutBits(5, static_cast<uint32_t>(vopQuantiser_));
    if (type != kPictureI) {
        PutBits(3, 4);
    }
    if (type == kPictureB) {
        PutBits(3, 4);
    }
    if (type == kPictureI) {
        std::fill(colocated_.begin(), colocated_.end(), 1);
    }
    return static_cast<int>(bitsWritten());
}

void Mpeg4VisualWriter::PutStuffing() {
    // next_start_code: a 0 bit and 1 bits up to the byte boundary, a whole
    // byte when already on one.
    const int used = pendingBits() % 8;
    PutBits(8 - used, (1u << (7 - used)) - 1);
}

void Mpeg4VisualWriter::PutAlignment() {
    const int used = pendingBits() % 8;
    if (used != 0) {
        PutBits(8 - used, 1);
    }
}

int Mpeg4VisualWriter::FinishPicture() {
    if (compactFormat_) {
        // Macroblocks end on a byte boundary there, except a last one
        // that was not coded.
        PutAlignment();
        return static_cast<int>(bitsWritten());
    }
    // The standard's stuffing, which readers look for to find the end of
    // the last macroblock: 0 and then 1 bits, a whole 0x7F when aligned.
    PutStuffing();
    return static_cast<int>(bitsWritten());
}

int Mpeg4VisualWriter::WriteSequenceEnd() {
    AlignAndFlush();
    PutBits(32, kVisualObjectSequenceEnd);
    return static_cast<int>(bitsWritten());
}

}  // namespace pv::codec
