// Header layer of the MPEG-4 visual reader; the macroblock layer is in
// mpeg4_reader_macroblocks.cpp.
#include "codec/mpeg4_reader.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "codec/block_tables.h"

namespace pv::codec {
namespace {

constexpr uint32_t kVisualObjectSequenceStart = 0x1B0;
constexpr uint32_t kUserDataStart = 0x1B2;
constexpr uint32_t kGroupOfVopStart = 0x1B3;
constexpr uint32_t kVisualObjectStart = 0x1B5;
constexpr uint32_t kVopStart = 0x1B6;
constexpr uint32_t kVideoObjectStart = 0x100;
constexpr uint32_t kFixedRateFallback = 0;  // marker: fixed_vop_rate 0
constexpr double kFallbackRate = 29.97;

// Reads 64 matrix values sent in zigzag order into row-major positions. A 0
// ends the list early; the remaining positions repeat the last value.
void ReadMatrix(BitReader& bits, std::array<uint8_t, 64>& matrix) {
    uint8_t last = 16;
    int i = 0;
    for (; i < 64; ++i) {
        const auto v = static_cast<uint8_t>(bits.Read(8));
        if (v == 0) {
            break;
        }
        matrix[kZigzagScan[i]] = v;
        last = v;
    }
    for (; i < 64; ++i) {
        matrix[kZigzagScan[i]] = last;
    }
}

// Like ReadMatrix for the parameter block: exactly 64 bytes.
void ReadFullMatrix(BitReader& bits, std::array<uint8_t, 64>& matrix) {
    for (int i = 0; i < 64; ++i) {
        matrix[kZigzagScan[i]] = static_cast<uint8_t>(bits.Read(8));
    }
}

int TimeIncrementBitsFor(int resolution) {
    int bits = 1;
    while (bits < 16 && (1 << bits) < resolution) {
        ++bits;
    }
    return bits;
}

}  // namespace

Mpeg4VisualReader::Mpeg4VisualReader(SequenceParams* params, PictureInfo* picture,
                                     ReaderWorkArea* workArea)
    : StreamReader(params, picture, workArea) {
    // Build the shared code tables now rather than inside the first picture.
    (void)mpeg4::IntraCoefficients();
    (void)mpeg4::InterCoefficients();
    SequenceParams& p = *params_;
    auto fill = [](uint8_t& field, uint8_t value) {
        if (field == kByteNotGiven) {
            field = value;
        }
    };
    fill(p.interlaced, 0);
    fill(p.carriedFlag, 0);
    fill(p.pictureTypes, 3);
    fill(p.modeDetail, 1);
    fill(p.codingFormat, 4);
    fill(p.containerFormat, 4);
    fill(p.matricesPresent, 0);
    fill(p.compactMacroblocks, 1);
    picture_->ticks = 0;
}

void Mpeg4VisualReader::SkipStuffingAndUserData() {
    bits_.AlignToByte();
    // A stuffing byte in front of the next start code.
    if (bits_.Peek(8) == 0x7F) {
        const auto saved = bits_.Save();
        bits_.Skip(8);
        if (bits_.Peek(24) != 0x000001) {
            bits_.Restore(saved);
        }
    }
    while (bits_.Peek(32) == kUserDataStart) {
        bits_.Skip(32);
        bits_.SkipToStartCode();
    }
}

Result Mpeg4VisualReader::Undo(BitReader::State entry, int64_t* position, Result result) {
    bits_.Restore(entry);
    GetPosition(position);
    return result;
}

Result Mpeg4VisualReader::ReadStartCode(uint32_t code) {
    const uint32_t read = bits_.Read(32);
    if (bits_.Overrun()) {
        return kNeedMoreData;
    }
    return read == code ? kDone : kStartCodeNotFound;
}

Result Mpeg4VisualReader::ReadSequenceHeader(int64_t* position) {
    const auto entry = bits_.Save();
    const auto undo = [&](Result result) { return Undo(entry, position, result); };

    uint32_t code = bits_.Read(32);
    if (bits_.Overrun()) {
        return undo(kNeedMoreData);
    }
    if (code == kVisualObjectSequenceStart) {
        bits_.Skip(8);  // profile_and_level_indication
        SkipStuffingAndUserData();
        code = bits_.Read(32);
        if (code == kVisualObjectStart) {
            if (bits_.ReadBit()) {  // is_visual_object_identifier
                bits_.Skip(4 + 3);  // verid, priority
            }
            const uint32_t objectType = bits_.Read(4);
            if ((objectType == 1 || objectType == 2) && bits_.ReadBit()) {  // video_signal_type
                bits_.Skip(3 + 1);                                          // format, range
                if (bits_.ReadBit()) {                                      // colour_description
                    bits_.Skip(24);
                }
            }
            bits_.SkipToStartCode();
            code = bits_.Read(32);
        }
    } else if (code == kVisualObjectStart) {
        // Not allowed without the sequence start; treat as not a header.
        return undo(kStartCodeNotFound);
    }
    if (bits_.Overrun()) {
        return undo(kNeedMoreData);
    }
    if (code != kVideoObjectStart) {
        return undo(kStartCodeNotFound);
    }
    if (bits_.Read(28) != 0x0000012) {
        return undo(bits_.Overrun() ? kNeedMoreData : kStartCodeNotFound);
    }

    SequenceParams p = *params_;
    Mpeg4StreamDetails d = details_;
    bits_.Skip(4 + 1 + 8);  // layer id, random_accessible_vol, video_object_type_indication
    d.verid = 1;
    if (bits_.ReadBit()) {  // is_object_layer_identifier
        d.verid = static_cast<int>(bits_.Read(4));
        bits_.Skip(3);
    }
    if (bits_.Read(4) == 15) {  // extended pixel aspect ratio
        bits_.Skip(16);
    }
    if (bits_.ReadBit()) {  // vol_control_parameters
        bits_.Skip(3);      // chroma_format, low_delay
        if (bits_.ReadBit()) {
            bits_.Skip(16 + 16 + 16 + 15 + 16);  // vbv parameters with their markers
        }
    }
    const uint32_t shape = bits_.Read(2);
    bits_.Skip(1);
    const int resolution = static_cast<int>(bits_.Read(16));
    bits_.Skip(1);
    const int incrementBits = TimeIncrementBitsFor(resolution);
    double rate = kFallbackRate;
    if (bits_.ReadBit()) {  // fixed_vop_rate
        const uint32_t increment = bits_.Read(incrementBits);
        if (increment != kFixedRateFallback) {
            rate = static_cast<double>(resolution) / increment;
        }
    }
    bits_.Skip(1);
    const int width = static_cast<int>(bits_.Read(13));
    bits_.Skip(1);
    const int height = static_cast<int>(bits_.Read(13));
    bits_.Skip(1);
    p.interlaced = bits_.ReadBit() ? 1 : 0;
    bits_.Skip(1);                     // obmc_disable
    bits_.Skip(d.verid == 1 ? 1 : 2);  // sprite_enable
    if (d.verid != 1 && shape != 0) {
        bits_.Skip(1);  // sadct_disable
    }
    bits_.Skip(1);  // not_8_bit
    d.mpegQuantiser = bits_.ReadBit();
    if (d.mpegQuantiser) {
        // The MPEG quantiser always works with matrices: the defaults unless
        // the stream loads its own.
        p.matricesPresent = 1;
        p.intraMatrix = kDefaultIntraMatrix;
        p.nonIntraMatrix = kDefaultNonIntraMatrix;
        if (bits_.ReadBit()) {
            ReadMatrix(bits_, p.intraMatrix);
        }
        if (bits_.ReadBit()) {
            ReadMatrix(bits_, p.nonIntraMatrix);
        }
    } else {
        p.matricesPresent = 0;
        p.intraMatrix.fill(16);
        p.nonIntraMatrix.fill(16);
    }
    d.quarterSample = false;
    if (d.verid != 1) {
        d.quarterSample = bits_.ReadBit();
    }
    bits_.Skip(1);  // complexity_estimation_disable
    d.resyncMarkers = !bits_.ReadBit();
    d.dataPartitioned = bits_.ReadBit();
    if (d.verid != 1) {
        if (bits_.ReadBit()) {  // newpred_enable
            bits_.Skip(3);
        }
        bits_.Skip(1);  // reduced_resolution_vop_enable
    }
    bits_.Skip(1);  // scalability
    if (bits_.Overrun()) {
        return undo(kNeedMoreData);
    }
    // A picture size the tables cannot hold, or a zero time resolution, makes
    // the header unusable: it is refused as no header, so a search goes on to
    // the next offset and can find a usable header behind it.
    const int widthMb = (width + 15) / 16;
    const int heightMb = (height + 15) / 16;
    if (widthMb < kMinPictureMb || heightMb < kMinPictureMb || widthMb > kMaxWidthMb ||
        heightMb > kMaxHeightMb || resolution == 0) {
        return undo(kStartCodeNotFound);
    }
    SkipStuffingAndUserData();
    if (bits_.Overrun()) {
        return undo(kNeedMoreData);
    }

    p.widthMb = widthMb;
    p.heightMb = heightMb;
    p.rate = rate;
    d.widthPixels = width;
    d.heightPixels = height;
    *params_ = p;
    details_ = d;
    timeResolution_ = resolution;
    timeIncrementBits_ = incrementBits;
    ResizeColocated(widthMb, heightMb, 1);
    GetPosition(position);
    return kDone;
}

Result Mpeg4VisualReader::ReadGroupHeader(int64_t* position, std::span<char> text) {
    const auto entry = bits_.Save();
    const auto undo = [&](Result result) { return Undo(entry, position, result); };
    if (const Result found = ReadStartCode(kGroupOfVopStart); found != kDone) {
        return undo(found);
    }
    // Time code: hours, minutes, marker, seconds; then closed_gov,
    // broken_link and the stuffing to the byte boundary.
    const auto hours = static_cast<int>(bits_.Read(5));
    const auto minutes = static_cast<int>(bits_.Read(6));
    bits_.Skip(1);
    const auto secondsOfCode = static_cast<int>(bits_.Read(6));
    bits_.Skip(6);
    if (bits_.Overrun()) {
        return undo(kNeedMoreData);
    }
    // The time code restarts the count of whole seconds that the pictures'
    // modulo_time_base bits add to (taken when the header is complete).
    const int groupSeconds = (hours * 60 + minutes) * 60 + secondsOfCode;
    const auto afterGroup = bits_.Save();
    if (bits_.Read(32) != kUserDataStart || bits_.Overrun()) {
        bits_.Restore(afterGroup);
        referenceSeconds_ = groupSeconds;
        GetPosition(position);
        return kDone;
    }
    if (!text.empty()) {
        text[0] = 0;
    }

    SequenceParams p = *params_;
    // User text block.
    if (bits_.Peek(8) == 0xF1) {
        bits_.Skip(8);
        size_t index = 0;
        auto store = [&](char c) {
            if (index + 1 < text.size() && index < 127) {
                text[index++] = c;
            }
        };
        if (bits_.Peek(8) == 0xFF) {
            for (int i = 0; i < 10; ++i) {
                store(static_cast<char>(bits_.Read(8)));
            }
        }
        while (!bits_.AtEnd()) {
            const auto c = static_cast<char>(bits_.Read(8));
            if (c == 0) {
                break;
            }
            store(c);
        }
        if (!text.empty()) {
            text[std::min(index, text.size() - 1)] = 0;
        }
    }
    // Parameter block: a flags byte saying which fields follow.
    if (bits_.Peek(8) == 0xF0) {
        bits_.Skip(8);
        bits_.Skip(1);
        const bool hasTiming = bits_.ReadBit();  // duration and size fields
        const bool hasMode = bits_.ReadBit();
        const bool hasCodingFormat = bits_.ReadBit();
        const bool hasContainerFormat = bits_.ReadBit();
        const bool flag = bits_.ReadBit();
        const bool hasMatrices = bits_.ReadBit();
        bits_.Skip(1 + 8);
        if (hasTiming) {
            p.compactMacroblocks = bits_.Read(1);
            const uint32_t duration = bits_.Read(15);  // picture period in 1/30000 s
            if (duration != 0) {
                p.rate = 30000.0 / duration;
            }
            const auto widthMb = static_cast<int32_t>(bits_.Read(8));
            const auto heightMb = static_cast<int32_t>(bits_.Read(8));
            // A size outside what the tables hold keeps the current one.
            if (widthMb >= kMinPictureMb && widthMb <= kMaxWidthMb && heightMb >= kMinPictureMb &&
                heightMb <= kMaxHeightMb) {
                p.widthMb = widthMb;
                p.heightMb = heightMb;
            }
        }
        if (hasMode) {
            bits_.Skip(1);
            p.pictureTypes = static_cast<uint8_t>(bits_.Read(3));
            p.modeDetail = static_cast<uint8_t>(bits_.Read(4));
        } else {
            p.pictureTypes = 3;
            p.modeDetail = 1;
        }
        p.codingFormat = hasCodingFormat ? static_cast<uint8_t>(bits_.Read(8) & 0x7F) : 4;
        p.containerFormat = hasContainerFormat ? static_cast<uint8_t>(bits_.Read(8) & 0x7F) : 4;
        p.carriedFlag = flag ? 1 : 0;
        if (hasMatrices) {
            p.matricesPresent = 1;
            ReadFullMatrix(bits_, p.intraMatrix);
            ReadFullMatrix(bits_, p.nonIntraMatrix);
        }
    }
    bits_.AlignToByte();
    if (bits_.Peek(8) >= 0x7F) {
        bits_.Skip(8);
    }
    bits_.SkipToStartCode();
    if (bits_.Overrun()) {
        return undo(kNeedMoreData);
    }
    if (p.widthMb != params_->widthMb || p.heightMb != params_->heightMb) {
        ResizeColocated(p.widthMb, p.heightMb, 1);
    }
    *params_ = p;
    referenceSeconds_ = groupSeconds;
    GetPosition(position);
    return kDone;
}

Result Mpeg4VisualReader::ReadPictureHeader(int64_t* position) {
    const auto entry = bits_.Save();
    const auto undo = [&](Result result) { return Undo(entry, position, result); };
    if (const Result found = ReadStartCode(kVopStart); found != kDone) {
        return undo(found);
    }
    const auto type = static_cast<uint8_t>(bits_.Read(2));
    int seconds = type == kPictureB ? previousSeconds_ : referenceSeconds_;
    while (bits_.ReadBit()) {
        // A crafted stream can carry more whole seconds than an int holds:
        // the count stops at the largest.
        if (seconds < std::numeric_limits<int>::max()) {
            ++seconds;
        }
    }
    bits_.Skip(1);
    const uint32_t increment = bits_.Read(timeIncrementBits_);
    bits_.Skip(1);
    const bool coded = bits_.ReadBit();
    int roundingType = 0;
    int threshold = 0;
    int quantiser = quantiser_;
    int forward = forwardFcode_;
    int backward = backwardFcode_;
    if (coded) {
        if (type == kPictureP) {
            roundingType = bits_.ReadBit() ? 1 : 0;
        }
        threshold = static_cast<int>(bits_.Read(3));
        quantiser = static_cast<int>(bits_.Read(5));
        if (type != kPictureI) {
            forward = static_cast<int>(bits_.Read(3));
        }
        if (type == kPictureB) {
            backward = static_cast<int>(bits_.Read(3));
        }
    }
    if (bits_.Overrun()) {
        return undo(kNeedMoreData);
    }

    // Commit: the header was read completely.
    if (type != kPictureB) {
        previousSeconds_ = referenceSeconds_;
        referenceSeconds_ = seconds;
    }
    pictureTime_ = static_cast<int64_t>(seconds) * timeResolution_ + increment;
    const double rate = params_->rate > 0 ? params_->rate : kFallbackRate;
    const double t =
        (static_cast<double>(increment) * 1000.0 / timeResolution_ + seconds * 1000.0) * 1000.0;
    const double period = (1000.0 / rate) * 1000.0;
    picture_->ticks = std::trunc(t / period + 1e-7);
    picture_->type = type;
    forwardVectors_ = {};
    backwardVectors_ = {};
    packetStart_ = 0;
    if (!coded) {
        if (type == kPictureP) {
            std::fill(colocated_.begin(), colocated_.end(), 0);
            colocatedOutside_ = 0;
        }
        picture_->type = kPictureNotCoded;
        bits_.AlignToByte();
        GetPosition(position);
        return kDone;
    }
    details_.roundingType = roundingType;
    details_.intraDcThreshold = threshold;
    // A quantiser of 0 is invalid; the nearest valid one keeps the tables safe.
    quantiser_ = std::clamp(quantiser, 1, 31);
    picture_->quantSum = quantiser_;
    if (type == kPictureI) {
        std::fill(colocated_.begin(), colocated_.end(), 1);
        colocatedOutside_ = 1;
    } else {
        // f_code 0 is invalid; 1 keeps the vector arithmetic defined.
        forwardFcode_ = std::max(forward, 1);
        if (type == kPictureB) {
            backwardFcode_ = std::max(backward, 1);
        }
    }
    GetPosition(position);
    return kDone;
}

Result Mpeg4VisualReader::AlignToByte(int64_t* position) {
    bits_.AlignToByte();
    GetPosition(position);
    return kDone;
}

void Mpeg4VisualReader::ResizeColocated(int widthMb, int heightMb, uint8_t fill) {
    colocatedWidth_ = std::max(widthMb, 0);
    colocatedHeight_ = std::max(heightMb, 0);
    colocated_.assign(static_cast<size_t>(colocatedWidth_) * colocatedHeight_, fill);
    colocatedOutside_ = fill;
}

uint8_t& Mpeg4VisualReader::Colocated(const MacroblockRecord* mb) {
    if (mb->column >= 0 && mb->row >= 0 && mb->column < colocatedWidth_ &&
        mb->row < colocatedHeight_) {
        return colocated_[static_cast<size_t>(mb->column) * colocatedHeight_ + mb->row];
    }
    // A macroblock outside the table (picture size changed without a new
    // sequence header) reads as coded; writes to it are dropped.
    colocatedOutside_ = 1;
    return colocatedOutside_;
}

}  // namespace pv::codec
