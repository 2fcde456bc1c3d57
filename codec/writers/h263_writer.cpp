#include "codec/writers/h263_writer.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "codec/mpeg4_vlc_tables.h"
#include "codec/writers/macroblock_entry.h"

namespace pv::codec {
namespace {

constexpr uint32_t kPictureStartCode = 0b100000;  // 22 bits
constexpr uint32_t kGroupStartCode = 1;           // 17 bits
constexpr uint32_t kEndOfSequence = 0b111111;     // 22 bits
constexpr uint32_t kEscape = 0b0000011;           // 7 bits
// Vectors of the baseline: half samples in [-32, 31].
constexpr int kVectorLow = -32;
constexpr int kVectorHigh = 31;
constexpr int kMaxEventRun = 63;
constexpr int kMaxEventLevel = 12;

// The TCOEF event table of H.263 is the inter coefficient table of MPEG-4
// visual: (last, run, |level|) -> code index, -1 without a code.
struct EventIndex {
    std::array<std::array<std::array<int8_t, kMaxEventLevel + 1>, kMaxEventRun + 1>, 2> symbol;
};

const EventIndex& Events() {
    static const EventIndex index = [] {
        EventIndex e;
        for (auto& byLast : e.symbol) {
            for (auto& byRun : byLast) {
                byRun.fill(-1);
            }
        }
        const mpeg4::CoefficientTable& t = mpeg4::InterCoefficients();
        for (int s = 0; s < mpeg4::kCoefficientCodes; ++s) {
            const auto i = static_cast<std::size_t>(s);
            e.symbol[t.last[i]][t.run[i]][t.level[i]] = static_cast<int8_t>(s);
        }
        return e;
    }();
    return index;
}

int EventSymbol(bool last, int run, int magnitude) {
    if (run < 0 || run > kMaxEventRun || magnitude < 1 || magnitude > kMaxEventLevel) {
        return -1;
    }
    return Events()
        .symbol[last ? 1 : 0][static_cast<std::size_t>(run)][static_cast<std::size_t>(magnitude)];
}

// The vector the stream carries for a macroblock: none for an intra one,
// else its first vector held to the baseline's range.
struct Carried {
    int x = 0;
    int y = 0;
};
Carried CarriedVector(const MacroblockRecord* mb) {
    if (mb == nullptr || (mb->flags & kMbIntra) != 0) {
        return {};
    }
    return {std::clamp(mb->vectorX[0], kVectorLow, kVectorHigh),
            std::clamp(mb->vectorY[0], kVectorLow, kVectorHigh)};
}

int Median(int a, int b, int c) {
    return std::max(std::min(a, b), std::min(std::max(a, b), c));
}

// Rows per group of blocks for a picture width in macroblocks.
int RowsPerGroup(int widthMb) {
    if (widthMb <= 22) {
        return 1;
    }
    return widthMb == 44 ? 2 : 4;
}

// DQUANT of a quantiser step -2..2 (0 has none).
uint32_t DquantCode(int step) {
    switch (step) {
        case -1:
            return 0b00;
        case -2:
            return 0b01;
        case 1:
            return 0b10;
        default:
            return 0b11;
    }
}

}  // namespace

H263Writer::H263Writer(SequenceParams* params, PictureInfo* picture, ReaderWorkArea* workArea,
                       int8_t code)
    : StreamWriter(params, picture, workArea, code) {}

int H263Writer::SourceFormat(int widthMb, int heightMb) {
    struct Size {
        int width;
        int height;
        int code;
    };
    constexpr Size kSizes[] = {{8, 6, 1}, {11, 9, 2}, {22, 18, 3}, {44, 36, 4}, {88, 72, 5}};
    for (const Size& s : kSizes) {
        if (s.width == widthMb && s.height == heightMb) {
            return s.code;
        }
    }
    return 0;
}

int H263Writer::WritePictureHeader() {
    const int format = SourceFormat(params_->widthMb, params_->heightMb);
    const uint8_t type = picture_->type;
    // A size the baseline cannot carry and the B pictures it has not are
    // left out; B pictures are never references, so the rest stays whole.
    writing_ = format != 0 && type != kPictureB;
    if (!writing_) {
        return static_cast<int>(bitsWritten());
    }
    AlignAndFlush();
    quantiser_ = std::clamp(static_cast<int>(picture_->quantSum), 1, 31);
    PutBits(22, kPictureStartCode);
    PutBits(8, static_cast<uint32_t>(static_cast<int64_t>(picture_->ticks) & 0xFF));
    PutBits(2, 0b10);  // marker, H.261 distinction
    PutBits(3, 0);     // split screen, document camera, freeze picture release
    PutBits(3, static_cast<uint32_t>(format));
    PutBits(1, type == kPictureI ? 0 : 1);
    PutBits(4, 0);  // unrestricted vectors, arithmetic coding, advanced prediction, PB
    PutBits(5, static_cast<uint32_t>(quantiser_));
    PutBits(1, 0);  // CPM
    PutBits(1, 0);  // PEI
    gobNumber_ = 0;
    gobTopRow_ = true;
    if (type == kPictureNotCoded) {
        // Nothing changed: every macroblock skipped (COD 1).
        for (int i = 0; i < params_->widthMb * params_->heightMb; ++i) {
            PutBits(1, 1);
        }
    }
    return static_cast<int>(bitsWritten());
}

void H263Writer::StartGroupOfBlocks(const MacroblockRecord& mb) {
    const int rows = RowsPerGroup(params_->widthMb);
    gobTopRow_ = mb.row % rows == 0;
    if (!gobTopRow_) {
        return;
    }
    gobNumber_ = mb.row / rows;
    if (mb.row == 0) {
        return;  // the picture header stands for the first group's
    }
    AlignAndFlush();
    quantiser_ = std::clamp(static_cast<int>(mb.quantiser), 1, 31);
    PutBits(17, kGroupStartCode);
    PutBits(5, static_cast<uint32_t>(gobNumber_));
    PutBits(2, 0);  // GFID: the picture header does not change
    PutBits(5, static_cast<uint32_t>(quantiser_));
}

H263Writer::Vector H263Writer::Predictor(const MacroblockRecord& mb, const MacroblockRecord* above,
                                         const MacroblockRecord* aboveRight,
                                         const MacroblockRecord* left) const {
    if (mb.column == 0 && mb.row == 0) {
        return {};
    }
    const Carried mv1 = mb.column == 0 ? Carried{} : CarriedVector(left);
    if (mb.row == 0 || gobTopRow_) {
        // Above the group: the left candidate stands for the others.
        return {mv1.x, mv1.y};
    }
    const Carried mv2 = CarriedVector(above);
    const Carried mv3 = mb.column == params_->widthMb - 1 ? Carried{} : CarriedVector(aboveRight);
    return {Median(mv1.x, mv2.x, mv3.x), Median(mv1.y, mv2.y, mv3.y)};
}

void H263Writer::PutVectorDifference(int difference) {
    int d = difference;
    if (d < kVectorLow) {
        d += 64;
    } else if (d > kVectorHigh) {
        d -= 64;
    }
    const mpeg4::VlcCode c = mpeg4::MotionCodes()[static_cast<std::size_t>(std::abs(d))];
    PutBits(c.length, c.code);
    if (d != 0) {
        PutBits(1, d < 0 ? 1 : 0);
    }
}

void H263Writer::PutBlock(const MacroblockRecord& mb, bool intra, bool coded, int block) {
    const auto b = static_cast<std::size_t>(block);
    if (intra) {
        // INTRADC: 8 bits of DC / 8; 0 and 128 are not codes, 255 means 128.
        const int dc = std::clamp(DcInEighths(mb, block), 1, 254);
        PutBits(8, dc == 128 ? 255 : static_cast<uint32_t>(dc));
    }
    if (!coded) {
        return;
    }
    const mpeg4::VlcCode* codes = mpeg4::InterCoefficientCodes().data();
    const int count = std::clamp(workArea_->counts[b], 0, 64);
    for (int i = 0; i < count; ++i) {
        const bool last = i == count - 1;
        const int run = workArea_->runs[b][static_cast<std::size_t>(i)] & 63;
        // The escape's 8-bit level holds -127..127 (0 and -128 are not codes).
        const int level = std::clamp(workArea_->levels[b][static_cast<std::size_t>(i)], -127, 127);
        if (const int symbol = EventSymbol(last, run, std::abs(level)); symbol >= 0) {
            const mpeg4::VlcCode c = codes[symbol];
            PutBits(c.length, c.code);
            PutBits(1, level < 0 ? 1 : 0);
        } else {
            PutBits(7, kEscape);
            PutBits(1, last ? 1 : 0);
            PutBits(6, static_cast<uint32_t>(run));
            PutBits(8, static_cast<uint32_t>(level) & 0xFF);
        }
    }
}

int H263Writer::WriteMacroblock(const MacroblockRecord* /*aboveLeft*/,
                                const MacroblockRecord* above, const MacroblockRecord* aboveRight,
                                const MacroblockRecord* left, const MacroblockRecord* record,
                                MacroblockIndexEntry* info) {
    if (record == nullptr || !writing_) {
        return static_cast<int>(bitsWritten());
    }
    const MacroblockRecord& mb = *record;
    const uint8_t type = picture_->type;
    const bool intra = type == kPictureI || (mb.flags & kMbIntra) != 0;
    if (mb.column == 0) {
        StartGroupOfBlocks(mb);
    }
    MacroblockIndexEntry entry = BeginIndexEntry(*this, mb, params_->widthMb, intra);
    entry.gobNumber = static_cast<int16_t>(gobNumber_);
    const uint8_t pattern = CoefficientPattern(mb, *workArea_);
    const Carried vector = CarriedVector(&mb);

    if (type == kPictureP && !intra && pattern == 0 && vector.x == 0 && vector.y == 0) {
        PutBits(1, 1);  // COD: not coded
        FinishIndexEntry(*this, entry, info);
        return static_cast<int>(bitsWritten());
    }

    // The macroblock's own quantiser, where its coefficients need it: a
    // step of at most 2 from the one in force.
    int step = 0;
    if (pattern != 0) {
        step = std::clamp(mb.quantiser - quantiser_, -2, 2);
    }
    const int cbpc = pattern & 3;
    const int cbpy = pattern >> 2;
    if (type == kPictureI) {
        const auto index = static_cast<std::size_t>((step != 0 ? 4 : 0) + cbpc);
        const mpeg4::VlcCode c = mpeg4::IntraMcbpcCodes()[index];
        PutBits(c.length, c.code);
    } else {
        PutBits(1, 0);  // COD: coded
        const int mbType = intra ? (step != 0 ? 4 : 3) : (step != 0 ? 1 : 0);
        const mpeg4::VlcCode c =
            mpeg4::InterMcbpcCodes()[static_cast<std::size_t>(mbType * 4 + cbpc)];
        PutBits(c.length, c.code);
    }
    const mpeg4::VlcCode y = mpeg4::CbpyCodes()[static_cast<std::size_t>(intra ? cbpy : 15 - cbpy)];
    PutBits(y.length, y.code);
    if (step != 0) {
        PutBits(2, DquantCode(step));
        quantiser_ += step;
    }
    if (!intra) {
        const Vector predictor = Predictor(mb, above, aboveRight, left);
        entry.predictorX = static_cast<int16_t>(predictor.x);
        entry.predictorY = static_cast<int16_t>(predictor.y);
        PutVectorDifference(vector.x - predictor.x);
        PutVectorDifference(vector.y - predictor.y);
    }
    for (int k = 0; k < 6; ++k) {
        PutBlock(mb, intra, ((pattern >> (5 - k)) & 1) != 0, k);
    }
    FinishIndexEntry(*this, entry, info);
    return static_cast<int>(bitsWritten());
}

int H263Writer::FinishPicture() {
    if (writing_) {
        AlignAndFlush();
    }
    writing_ = false;
    return static_cast<int>(bitsWritten());
}

int H263Writer::WriteSequenceEnd() {
    AlignAndFlush();
    PutBits(22, kEndOfSequence);
    PutBits(2, 0);
    return static_cast<int>(bitsWritten());
}

}  // namespace pv::codec
