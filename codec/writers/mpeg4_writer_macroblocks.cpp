// Macroblock layer of the MPEG-4 visual writer: macroblock headers, motion
// vector differences, intra DC differences and the coefficient events.
#include <algorithm>
#include <cstdlib>

#include "codec/block_tables.h"
#include "codec/mpeg4_vlc_tables.h"
#include "codec/vector_prediction.h"
#include "codec/writers/macroblock_entry.h"
#include "codec/wrapper/wrapper_macroblock.h"
#include "codec/writers/mpeg4_writer.h"

namespace pv::codec {
namespace {

// Turns one macroblock at a time into bits, from its record of flags, vectors, quantiser and DC
// values plus the levels in the work area. WriteMacroblock drives the rest: it decides whether the
// macroblock is skipped, opens a video packet when the quantiser is out of reach, works out the
// intra predictions, then sends header, vectors and blocks. The running quantiser, the vector
// predictors, the packet start and the colocated table carry over from call to call, so
// macroblocks have to come in coding order, after WriteSequenceHeader has sized the table and
// WritePictureHeader has reset the rest.
constexpr int kForwardFcode = 4;  // every P and B VOP header says so
constexpr int kDirectFcode = 1;   // direct-mode deltas
// In units of level x scaler: with a scaler of 8 it predicts a DC level of 128.
constexpr int kDcDefault = 1024;  // DC of a neighbour outside or not intra
constexpr int kMaxCodedRun = 63;
constexpr int kMaxCodedLevel = 31;

// Coefficient code of (last, run, |level|), or -1.
struct CoefficientIndex {
    // Each dimension is one longer than its largest value, so last, run and |level| serve as
    // subscripts without an offset.
    std::array<std::array<std::array<int16_t, kMaxCodedLevel + 1>, kMaxCodedRun + 1>, 2> symbol;
};

// Inverts the code table, which lists last, run and level by symbol, so that the writer finds a
// symbol in one lookup instead of a search. The fill with -1 has to come first: the array starts
// uninitialised, and combinations without a code must read as -1 to send PutCoefficient on to its
// escapes.
CoefficientIndex BuildIndex(const mpeg4::CoefficientTable& table) {
    CoefficientIndex index;
    for (auto& byLast : index.symbol) {
        for (auto& byRun : byLast) {
            byRun.fill(-1);
        }
    }
    for (int s = 0; s < mpeg4::kCoefficientCodes; ++s) {
        const auto i = static_cast<size_t>(s);
        index.symbol[table.last[i]][table.run[i]][table.level[i]] = static_cast<int16_t>(s);
    }
    return index;
}

// Both indexes are built once, at the first call, and shared by all writers from then on. They are
// const, so later calls only read them.
const CoefficientIndex& IndexFor(bool intra) {
    static const CoefficientIndex intraIndex = BuildIndex(mpeg4::IntraCoefficients());
    static const CoefficientIndex interIndex = BuildIndex(mpeg4::InterCoefficients());
    return intra ? intraIndex : interIndex;
}

// The range check is part of the contract, not just a guard: PutCoefficient passes run and level
// after subtracting table limits, so negative or zero values arrive here as a matter of course and
// have to come back as "no code".
int SymbolOf(bool intra, bool last, int run, int magnitude) {
    if (run < 0 || run > kMaxCodedRun || magnitude < 1 || magnitude > kMaxCodedLevel) {
        return -1;
    }
    return IndexFor(intra)
        .symbol[last ? 1 : 0][static_cast<size_t>(run)][static_cast<size_t>(magnitude)];
}

// Looks at all four vectors only when the four-vector flag is set; otherwise entries 1 to 3 are
// ignored, whatever they hold.
bool AllVectorsZero(const MacroblockRecord& mb) {
    const int count = (mb.flags & kMbFourVectors) != 0 ? 4 : 1;
    for (int k = 0; k < count; ++k) {
        if (mb.vectorX[static_cast<size_t>(k)] != 0 || mb.vectorY[static_cast<size_t>(k)] != 0) {
            return false;
        }
    }
    return true;
}

}  // namespace

// The table runs down the columns: with a height of 9, column 2 and row 3 give entry 2 * 9 + 3 =
// 21. The row needs its own check against the height, because a row too large would otherwise land
// in the next column and still pass the size check. An entry of 0 means that the macroblock was
// skipped in the last reference picture.
uint8_t& Mpeg4VisualWriter::Colocated(int column, int row) {
    const auto index = static_cast<size_t>(column) * colocatedHeight_ + row;
    if (column < 0 || row < 0 || row >= colocatedHeight_ || index >= colocated_.size()) {
        // Outside the table (no sequence header yet): counts as coded;
        // writes to it are dropped.
        colocatedOutside_ = 1;
        // The spare entry is set to 1 again on each call, so a value written to it by one caller
        // is not read back by the next.
        return colocatedOutside_;
    }
    return colocated_[index];
}

// Sends a vector difference as a table code, a sign and r remainder bits. With fcode 4, f is 8 and
// the range is [-256, 255]: a difference of 300 wraps to -212, the code is (212 + 7) >> 3 = 27,
// the sign is 1 and the remainder is 219 & 7 = 3. The wrap loses nothing as long as the reader
// wraps its sum of predictor and difference in the same way. With fcode 1 there is no remainder
// and the code is the magnitude itself.
void Mpeg4VisualWriter::PutComponent(int fcode, int difference) {
    const int r = fcode - 1;
    const int f = 1 << r;
    // Wrap into [-32f, 32f - 1].
    const int range = 64 * f;
    int d = difference;
    while (d < -32 * f) {
        d += range;
    }
    while (d > 32 * f - 1) {
        d -= range;
    }
    // Zero has neither sign nor remainder, so it must leave before those are written.
    if (d == 0) {
        const mpeg4::VlcCode c = mpeg4::MotionCodes()[0];
        PutBits(c.length, c.code);
        return;
    }
    const int magnitude = std::abs(d);
    const int code = (magnitude + f - 1) >> r;
    const mpeg4::VlcCode c = mpeg4::MotionCodes()[static_cast<size_t>(code)];
    PutBits(c.length, c.code);
    PutBits(1, d < 0 ? 1 : 0);
    if (r > 0) {
        PutBits(r, static_cast<uint32_t>((magnitude + f - 1) & (f - 1)));
    }
}

void Mpeg4VisualWriter::PutVector(int fcode, int dx, int dy) {
    PutComponent(fcode, dx);
    PutComponent(fcode, dy);
}

// The size code tells the reader how many bits of difference follow. Negative values are sent with
// an offset that leaves their top bit 0, which is how the reader knows the sign: for size 3, a
// difference of 5 goes out as 101 and -5 as -5 + 8 - 1 = 2, or 010. A size of 0 has no bits after
// the code.
void Mpeg4VisualWriter::PutIntraDc(bool luma, int difference) {
    const int size = SizeCategory(std::abs(difference));
    const auto codes = luma ? mpeg4::DcSizeLuminanceCodes() : mpeg4::DcSizeChrominanceCodes();
    const mpeg4::VlcCode c = codes[static_cast<size_t>(std::min(size, 12))];
    PutBits(c.length, c.code);
    if (size > 0) {
        const int bits = difference < 0 ? difference + (1 << size) - 1 : difference;
        PutBits(size, static_cast<uint32_t>(bits));
        // A marker bit follows a long difference, as the syntax asks, to break up runs of zeros
        // that could look like a start code.
        if (size > 8) {
            PutBits(1, 1);
        }
    }
}

// Tries the forms from shortest to longest: the plain code, then escape 1 and escape 2, which
// bring level or run back into the table, and last the fixed-length form. Each attempt asks
// SymbolOf before it writes a bit, since nothing can be taken back once the escape code is out.
void Mpeg4VisualWriter::PutCoefficient(bool intra, bool last, int run, int level) {
    const auto codes = intra ? mpeg4::IntraCoefficientCodes() : mpeg4::InterCoefficientCodes();
    const mpeg4::CoefficientTable& table =
        intra ? mpeg4::IntraCoefficients() : mpeg4::InterCoefficients();
    const mpeg4::VlcCode escape = codes[mpeg4::kCoefficientEscape];
    const uint32_t sign = level < 0 ? 1 : 0;
    const int magnitude = std::abs(level);
    const int l = last ? 1 : 0;
    auto put = [&](int symbol) {
        const mpeg4::VlcCode c = codes[static_cast<size_t>(symbol)];
        PutBits(c.length, c.code);
        PutBits(1, sign);
    };
    if (const int symbol = SymbolOf(intra, last, run, magnitude); symbol >= 0) {
        put(symbol);
        return;
    }
    // Escape 1: the level beyond the largest coded level of the run.
    if (run <= kMaxCodedRun) {
        const int maxLevel = table.maxLevel[static_cast<size_t>(l)][static_cast<size_t>(run)];
        if (maxLevel > 0) {
            // If the largest coded level for this run is 3, a level of 5 is sent as the code for 2
            // and the reader adds the 3 back. The sign is taken from the original level, not from
            // the reduced one.
            if (const int symbol = SymbolOf(intra, last, run, magnitude - maxLevel); symbol >= 0) {
                PutBits(escape.length, escape.code);
                PutBits(1, 0);
                put(symbol);
                return;
            }
        }
    }
    // Escape 2: the run beyond the longest coded run of the level.
    if (magnitude <= kMaxCodedLevel && magnitude < 64) {
        const int maxRun = table.maxRun[static_cast<size_t>(l)][static_cast<size_t>(magnitude)];
        const bool levelCoded = SymbolOf(intra, last, maxRun, magnitude) >= 0;
        if (levelCoded) {
            // The extra 1 is there because a run equal to the longest has its own code: with a
            // longest run of 14, a run of 15 is sent as 0 and a run of 20 as 5.
            if (const int symbol = SymbolOf(intra, last, run - maxRun - 1, magnitude);
                symbol >= 0) {
                PutBits(escape.length, escape.code);
                PutBits(2, 0b10);
                put(symbol);
                return;
            }
        }
    }
    // Escape 3: fixed length.
    PutBits(escape.length, escape.code);
    PutBits(2, 0b11);
    PutBits(1, static_cast<uint32_t>(l));
    PutBits(6, static_cast<uint32_t>(run));
    PutBits(1, 1);
    // The level is a 12-bit two's complement number, so -5 becomes 0xFFB. Clamping to 2047 either
    // way keeps the sign bit right; PrepareIntra gives up AC prediction rather than let a
    // difference be cut here.
    PutBits(12, static_cast<uint32_t>(std::clamp(level, -2047, 2047)) & 0xFFF);
    PutBits(1, 1);
}

// Sends the run and level events of the work area as they stand. The last event carries the last
// flag that ends the block, so a count of 0 would leave the reader without an end: callers must
// send the block only when its pattern bit is set.
void Mpeg4VisualWriter::PutBlock(bool intra, int block) {
    const auto b = static_cast<size_t>(block);
    const int count = std::clamp(workArea_->counts[b], 0, 64);
    for (int i = 0; i < count; ++i) {
        const int run = workArea_->runs[b][static_cast<size_t>(i)] & 63;
        const int level = workArea_->levels[b][static_cast<size_t>(i)];
        PutCoefficient(intra, i == count - 1, run, level);
    }
}

// Predicts a DC from the left (a), above-left (b) and above (c) neighbours, following the smaller
// gradient. With a = b = 1024 and c = 800, |a - b| = 0 is less than |b - c| = 224, so c is taken;
// with a scaler of 8 the prediction is (800 + 4) / 8 = 100, and a DC level of 110 leaves a
// difference of 10. A tie goes to the left. The direction is handed back because PrepareIntra must
// predict the AC levels from the same side.
int Mpeg4VisualWriter::IntraDcDifference(const MacroblockRecord& mb,
                                         const MacroblockRecord* aboveLeft,
                                         const MacroblockRecord* above,
                                         const MacroblockRecord* left, int block,
                                         IntraPredictor::Direction* direction) {
    // DC values (level x dc_scaler) of the neighbouring blocks, as the
    // standard predicts from them: each with its own macroblock's scaler.
    auto valueOf = [](const MacroblockRecord* n, int k) {
        if (n == nullptr || (n->flags & kMbIntra) == 0) {
            return kDcDefault;
        }
        const int scaler = k < 4 ? LumaDcScaler(n->quantiser) : ChromaDcScaler(n->quantiser);
        return std::clamp(n->dc[static_cast<size_t>(k)] * scaler, 0, 2047);
    };
    auto own = [&](int k) { return valueOf(&mb, k); };
    int a = kDcDefault;
    int b = kDcDefault;
    int c = kDcDefault;
    // Blocks 0 to 3 are the luma quarters in reading order, so blocks 1 to 3 also use quarters of
    // this same macroblock. Blocks 4 and 5 are chroma and look only at the same block of the
    // neighbours.
    switch (block) {
        case 0:
            a = valueOf(left, 1);
            b = valueOf(aboveLeft, 3);
            c = valueOf(above, 2);
            break;
        case 1:
            a = own(0);
            b = valueOf(above, 2);
            c = valueOf(above, 3);
            break;
        case 2:
            a = valueOf(left, 3);
            b = valueOf(left, 1);
            c = own(0);
            break;
        case 3:
            a = own(2);
            b = own(0);
            c = own(1);
            break;
        default:
            a = valueOf(left, block);
            b = valueOf(aboveLeft, block);
            c = valueOf(above, block);
            break;
    }
    const bool fromAbove = std::abs(a - b) < std::abs(b - c);
    if (direction != nullptr) {
        *direction = fromAbove ? IntraPredictor::Direction::Above : IntraPredictor::Direction::Left;
    }
    const int predicted = fromAbove ? c : a;
    const int scaler = block < 4 ? LumaDcScaler(mb.quantiser) : ChromaDcScaler(mb.quantiser);
    return mb.dc[static_cast<size_t>(block)] - (predicted + scaler / 2) / scaler;
}

void Mpeg4VisualWriter::PutCompactHeader(const MacroblockRecord& mb, bool notCoded) {
    const uint8_t type = picture_->type;
    const bool forward = (mb.flags & kMbForward) != 0;
    const bool backward = (mb.flags & kMbBackward) != 0;
    if (notCoded) {
        if (type == kPictureP) {
            PutBits(1, 1);
        } else {
            PutBits(2, forward || !backward ? 0b10 : 0b11);
        }
        return;
    }
    PutBits(1, 0);
    if (type == kPictureB && (mb.flags & kMbIntra) == 0) {
        if (forward) {
            PutBits(1, 1);
        } else {
            PutBits(2, 0b01);
        }
    } else if (type == kPictureB) {
        PutBits(2, 0b00);
    }
}

// Writes modb, the type, the pattern, the quantiser step and the vectors, in that order; the
// coefficient blocks are left to the caller. A false return means that nothing was written and no
// blocks may follow.
bool Mpeg4VisualWriter::PutStandardB(const MacroblockRecord& mb, uint8_t pattern) {
    if (Colocated(mb.column, mb.row) == 0) {
        return false;  // skipped without bits: the reader knows from the P picture
    }
    const bool direct = (mb.flags & kMbDirect) != 0;
    const bool forward = (mb.flags & kMbForward) != 0;
    const bool backward = (mb.flags & kMbBackward) != 0;
    if (direct && pattern == 0 && mb.vectorX[0] == 0 && mb.vectorY[0] == 0) {
        PutBits(1, 1);  // modb: direct, no delta, no coefficients
        return true;
    }
    PutBits(2, pattern == 0 ? 0b01 : 0b00);
    if (direct) {
        PutBits(1, 1);
    } else if (forward && backward) {
        PutBits(2, 0b01);
    } else if (backward) {
        PutBits(3, 0b001);
    } else {
        PutBits(4, 0b0001);
    }
    if (pattern != 0) {
        PutBits(6, pattern);
        if (!direct) {
            // dbquant: 0, or two steps down (10) or up (11).
            const int change = std::clamp<int>(mb.quantiser, 1, 31) - runningQuantiser_;
            // WriteMacroblock has already opened a packet for a change that dbquant cannot
            // express, so with blocks to send the change is 0, -2 or 2 here. The running quantiser
            // moves with the bits, because the next macroblock's step is measured from it.
            if (change <= -2) {
                PutBits(2, 0b10);
                runningQuantiser_ -= 2;
            } else if (change >= 2) {
                PutBits(2, 0b11);
                runningQuantiser_ += 2;
            } else {
                PutBits(1, 0);
            }
        }
    }
    if (direct) {
        PutVector(kDirectFcode, mb.vectorX[0], mb.vectorY[0]);
        return true;
    }
    // A predictor moves only when a vector of its own direction is sent. Direct macroblocks have
    // returned by now and leave both as they were.
    if (forward) {
        PutVector(kForwardFcode, mb.vectorX[0] - forwardPredictor_.x,
                  mb.vectorY[0] - forwardPredictor_.y);
        forwardPredictor_ = {mb.vectorX[0], mb.vectorY[0]};
    }
    if (backward) {
        // An interpolated macroblock keeps its backward vector apart.
        const int x = forward ? mb.backwardX[0] : mb.vectorX[0];
        const int y = forward ? mb.backwardY[0] : mb.vectorY[0];
        PutVector(kForwardFcode, x - backwardPredictor_.x, y - backwardPredictor_.y);
        backwardPredictor_ = {x, y};
    }
    return true;
}

int Mpeg4VisualWriter::WriteMacroblock(const MacroblockRecord* aboveLeft,
                                       const MacroblockRecord* above,
                                       const MacroblockRecord* aboveRight,
                                       const MacroblockRecord* left, const MacroblockRecord* record,
                                       MacroblockIndexEntry* info) {
    // Without a record nothing is written and the caller's index entry stays untouched.
    if (record == nullptr) {
        return static_cast<int>(bitsWritten());
    }
    const MacroblockRecord& mb = *record;
    const uint8_t type = picture_->type;
    const bool intra = (mb.flags & kMbIntra) != 0 || type == kPictureI;
    const bool four = !intra && type == kPictureP && (mb.flags & kMbFourVectors) != 0;
    // Wider than compactFormat_: the sequence parameters can ask for compact macroblock headers in
    // a stream whose texture, quantiser steps and intra prediction stay standard. Tests below use
    // one or the other on purpose.
    const bool compact = compactFormat_ || (params_->compactMacroblocks != 0 &&
                                            params_->compactMacroblocks != kByteNotGiven);
    // Blocks are coded only when they carry coefficients (an intra block's
    // DC travels apart). The compact variant's texture is the source's as it
    // is, with its own pattern.
    uint8_t pattern = compactFormat_ ? static_cast<uint8_t>(mb.codedBlockPattern & 0x3F) : 0;
    // Block k has bit 5 - k. A bit whose block has no events must be cleared, or the reader would
    // take the bits that follow for coefficients.
    for (int k = 0; k < 6 && !compactFormat_; ++k) {
        if (((mb.codedBlockPattern >> (5 - k)) & 1) != 0 &&
            workArea_->counts[static_cast<size_t>(k)] > 0) {
            pattern |= static_cast<uint8_t>(1 << (5 - k));
        }
    }
    // Every vector counts: a four-vector macroblock with a zero first vector
    // still moves.
    // In a stream with standard B pictures a P macroblock is skipped only
    // where the source skipped it: the B macroblocks at its place are then
    // skipped too, without bits. Compact B macroblocks say so themselves.
    // A macroblock that changes the quantiser is coded (with no blocks),
    // so that the ones after it find the quantiser they need in reach.
    const int quantiser = std::clamp<int>(mb.quantiser, 1, 31);
    // The compact format is exempt from the quantiser test because it sends no quantiser steps:
    // its running value stays at the picture's, and a macroblock with another quantiser could
    // otherwise not be skipped.
    const bool notCoded =
        !intra && pattern == 0 && AllVectorsZero(mb) &&
        (compact || mb.notCoded || params_->pictureTypes != 3 || type != kPictureP) &&
        (quantiser == runningQuantiser_ || compactFormat_) && (mb.flags & kMbDirect) == 0;

    MacroblockIndexEntry entry;
    // Taken before a packet header may be written, so those bits count as part of this macroblock.
    // Bit 83 is kept as byte 10 with 3 bits pending.
    entry.startByte = static_cast<int32_t>(BitCount() / 8);
    entry.startBitsPending = static_cast<uint8_t>(BitCount() % 8);
    entry.quantiser = static_cast<uint8_t>(mb.quantiser);
    entry.notIntra = intra ? 0 : 1;
    entry.macroblockNumber = static_cast<int16_t>(mb.row * params_->widthMb + mb.column);
    auto finish = [&] {
        entry.endByte = static_cast<int32_t>(BitCount() / 8);
        entry.endBitsPending = static_cast<uint8_t>(BitCount() % 8);
        if (info != nullptr) {
            *info = entry;
        }
        return static_cast<int>(bitsWritten());
    };
    if (mb.column == 0) {
        forwardPredictor_ = {};
        backwardPredictor_ = {};
    }
    const int index = mb.row * params_->widthMb + mb.column;
    // Only the source side learns of the source's packets, and it must do so before PrepareIntra
    // undoes the source's prediction. The output side has packets of its own, set in
    // PutVideoPacketHeader.
    if (mb.startsPacket) {
        sourceIntra_.SetPacketStart(index);
    }
    // A quantiser further than a macroblock can step (two, none with four
    // vectors, only two either way in B pictures) starts a video packet,
    // whose header carries it whole, where the macroblock's levels need it.
    const int change = quantiser - runningQuantiser_;
    // With a running quantiser of 8, a one-vector P macroblock can reach 6 to 10, a B macroblock
    // only 6, 8 and 10, and a four-vector or direct one only 8.
    const bool reachable =
        type == kPictureB ? change == 0 || (std::abs(change) == 2 && (mb.flags & kMbDirect) == 0)
        : four            ? change == 0
                          : std::abs(change) <= 2;
    // Macroblocks without coefficients do not open a packet, since no level of theirs depends on
    // the quantiser. This has to come before the neighbours are filtered, because it moves
    // packetStart_.
    if (!compact && (intra || pattern != 0) && !reachable) {
        PutVideoPacketHeader(index, quantiser);
    }
    // Nothing is predicted across a packet's start.
    auto inPacket = [&](const MacroblockRecord* n) {
        return n != nullptr && n->row * params_->widthMb + n->column >= packetStart_ ? n : nullptr;
    };
    aboveLeft = inPacket(aboveLeft);
    above = inPacket(above);
    aboveRight = inPacket(aboveRight);
    left = inPacket(left);
    // Intra DC differences, and the AC levels predicted as this stream
    // predicts them (the source's packets may have predicted otherwise).
    std::array<int, 6> dcDifferences{};
    IntraTexture texture;
    if (intra) {
        std::array<IntraPredictor::Direction, 6> directions{};
        for (int k = 0; k < 6; ++k) {
            dcDifferences[static_cast<size_t>(k)] = IntraDcDifference(
                mb, aboveLeft, above, left, k, &directions[static_cast<size_t>(k)]);
        }
        if (!compactFormat_) {
            // The new prediction can turn zero levels into nonzero ones and the other way round,
            // so the source's pattern no longer holds.
            texture = PrepareIntra(mb, directions);
            pattern = texture.pattern;
        }
    }

    if (type == kPictureP) {
        // Has to be stored before the skipped macroblock returns below, because the B pictures
        // that follow read it. The 0x80 keeps a coded macroblock's entry nonzero even when its
        // flags are all 0.
        Colocated(mb.column, mb.row) = notCoded ? 0 : static_cast<uint8_t>(mb.flags | 0x80);
    }
    if (compact && type != kPictureI) {
        PutCompactHeader(mb, notCoded);
        if (notCoded) {
            return finish();
        }
    } else if (type == kPictureP && notCoded) {
        PutBits(1, 1);  // not_coded
        return finish();
    } else if (type == kPictureB) {
        if (!PutStandardB(mb, pattern)) {
            return finish();
        }
        for (int k = 0; k < 6; ++k) {
            if (((pattern >> (5 - k)) & 1) != 0) {
                PutBlock(false, k);
            }
        }
        return finish();
    }

    // The low two bits are the chroma blocks and the upper four the luma ones: a pattern of 101001
    // gives cbpy 1010 (blocks 0 and 2) and cbpc 01 (block 5).
    const int cbpc = pattern & 3;
    const int cbpy = pattern >> 2;
    // The quantiser moves at most two steps per macroblock, and not at all
    // in a four-vector one; the compact variant keeps the picture's.
    int dquant = compactFormat_ || four ? 0 : std::clamp(quantiser - runningQuantiser_, -2, 2);
    // A macroblock without blocks may stop short of its quantiser: from 5 towards 9 it moves to 7,
    // and the next one can then reach 9 without a packet.
    runningQuantiser_ += dquant;
    if (type == kPictureI) {
        const mpeg4::VlcCode c =
            mpeg4::IntraMcbpcCodes()[static_cast<size_t>(cbpc + (dquant != 0 ? 4 : 0))];
        PutBits(c.length, c.code);
    } else {
        if (!compact) {
            PutBits(1, 0);  // not_coded
        }
        // The table holds four chroma patterns for each type, so an intra macroblock with a
        // quantiser step and cbpc 2 uses entry 4 * 4 + 2 = 18.
        const int mbType = intra ? (dquant != 0 ? 4 : 3) : four ? 2 : (dquant != 0 ? 1 : 0);
        const mpeg4::VlcCode c = mpeg4::InterMcbpcCodes()[static_cast<size_t>(mbType * 4 + cbpc)];
        PutBits(c.length, c.code);
    }
    if (intra) {
        PutBits(1, texture.acPredicted ? 1 : 0);  // ac_pred_flag
    }
    // Inter macroblocks use the luma pattern inverted: a cbpy of 10 is looked up as 5.
    const mpeg4::VlcCode y = mpeg4::CbpyCodes()[static_cast<size_t>(intra ? cbpy : 15 - cbpy)];
    PutBits(y.length, y.code);
    if (dquant != 0) {
        // -1, -2, +1, +2: 00, 01, 10, 11.
        PutBits(2, static_cast<uint32_t>(dquant < 0 ? -dquant - 1 : dquant + 1));
    }

    if (!intra) {
        if (type == kPictureB) {
            // Compact B syntax: one vector with the predictor of its direction.
            const bool forward = (mb.flags & kMbForward) != 0;
            Vector& predictor = forward ? forwardPredictor_ : backwardPredictor_;
            PutVector(kForwardFcode, mb.vectorX[0] - predictor.x, mb.vectorY[0] - predictor.y);
            predictor = {mb.vectorX[0], mb.vectorY[0]};
        } else {
            MacroblockRecord predicted = mb;
            const int count = four ? 4 : 1;
            for (int k = 0; k < count; ++k) {
                if (!four) {
                    // The one vector stands for all four blocks.
                    for (int j = 0; j < 4; ++j) {
                        predicted.vectorX[static_cast<size_t>(j)] = mb.vectorX[0];
                        predicted.vectorY[static_cast<size_t>(j)] = mb.vectorY[0];
                    }
                }
                int px = 0;
                int py = 0;
                VectorCandidate used[3];
                PredictVector(left, above, aboveRight, predicted, k, &px, &py, &used);
                // The index entry has room for one prediction, so a four-vector macroblock records
                // that of its first block.
                if (k == 0) {
                    entry.predictorX = static_cast<int16_t>(px);
                    entry.predictorY = static_cast<int16_t>(py);
                    entry.reserved0 = entry.reserved1 = static_cast<int16_t>(used[2].x);
                }
                PutVector(kForwardFcode, mb.vectorX[static_cast<size_t>(k)] - px,
                          mb.vectorY[static_cast<size_t>(k)] - py);
            }
        }
    }

    // Here all six DC differences come first and the texture follows in whole bytes, which is why
    // the stream is aligned in between. The standard layout below puts each DC directly before its
    // own block's levels.
    if (compactFormat_) {
        for (int k = 0; k < 6 && intra; ++k) {
            PutIntraDc(k < 4, dcDifferences[static_cast<size_t>(k)]);
        }
        PutAlignment();
        PutTexture(mb);
        return finish();
    }
    for (int k = 0; k < 6; ++k) {
        const bool coded = ((pattern >> (5 - k)) & 1) != 0;
        // The DC goes out even when the pattern bit is clear, since the pattern speaks only of the
        // AC levels.
        if (intra) {
            PutIntraDc(k < 4, dcDifferences[static_cast<size_t>(k)]);
            if (coded) {
                PutIntraBlock(texture.levels[static_cast<size_t>(k)],
                              *texture.scan[static_cast<size_t>(k)]);
            }
        } else if (coded) {
            PutBlock(false, k);
        }
    }
    return finish();
}

// The stuffing comes first because a resync marker has to start on a byte boundary. The macroblock
// number takes as many bits as the picture needs: 99 macroblocks need 7, 396 need 9. The state
// reset at the end mirrors what a reader does at a packet; leaving one out would make later
// differences refer to values the reader has dropped.
void Mpeg4VisualWriter::PutVideoPacketHeader(int index, int quantiser) {
    PutStuffing();
    // The resync marker: 16 zeros in I pictures, 15 + f_code in others
    // (both f_codes are 4), and a 1.
    const int zeros = picture_->type == kPictureI ? 16 : 15 + kForwardFcode;
    PutBits(zeros + 1, 1);
    const int count = params_->widthMb * params_->heightMb;
    int numberBits = 1;
    while ((1 << numberBits) < count) {
        ++numberBits;
    }
    PutBits(numberBits, static_cast<uint32_t>(index));
    PutBits(5, static_cast<uint32_t>(quantiser));
    PutBits(1, 0);  // header_extension_code
    runningQuantiser_ = quantiser;
    packetStart_ = index;
    outputIntra_.SetPacketStart(index);
    forwardPredictor_ = {};
    backwardPredictor_ = {};
}

// Moves the AC levels from the source's prediction to this stream's. The source's prediction is
// added back to get the full levels, these are stored for later blocks, and the output's
// prediction, taken from the DC direction, is subtracted. The two can differ because the packets
// start at different places.
Mpeg4VisualWriter::IntraTexture Mpeg4VisualWriter::PrepareIntra(
    const MacroblockRecord& mb, const std::array<IntraPredictor::Direction, 6>& directions) {
    const int quantiser = std::clamp<int>(mb.quantiser, 1, 31);
    IntraTexture texture;
    texture.acPredicted = mb.acPredicted;
    std::array<std::array<int32_t, 64>, 6> full{};
    for (int k = 0; k < 6; ++k) {
        const auto b = static_cast<size_t>(k);
        const int plane = k < 4 ? 0 : k - 3;
        // Luma blocks are counted on a grid twice as fine as the macroblocks: block 3 of column 3,
        // row 2 is at (7, 5).
        const int bx = k < 4 ? 2 * mb.column + (k & 1) : mb.column;
        const int by = k < 4 ? 2 * mb.row + (k >> 1) : mb.row;
        // The levels as the source decodes them: its own prediction added.
        full[b] = workArea_->coefficients[b];
        full[b][0] = mb.dc[b];
        const auto sourceDirection = mb.predictFrom[b] == PredictFrom::kAbove
                                         ? IntraPredictor::Direction::Above
                                         : IntraPredictor::Direction::Left;
        sourceIntra_.ApplyAndStore(plane, bx, by, quantiser, mb.acPredicted, sourceDirection,
                                   full[b].data());
        texture.levels[b] = full[b];
        if (texture.acPredicted) {
            int32_t predicted[8];
            outputIntra_.Predict(plane, bx, by, quantiser, directions[b], predicted);
            const bool fromLeft = directions[b] == IntraPredictor::Direction::Left;
            for (int i = 1; i < 8; ++i) {
                int32_t& level = texture.levels[b][static_cast<size_t>(fromLeft ? 8 * i : i)];
                level -= predicted[i];
                // A difference the escape cannot carry: no prediction here.
                texture.acPredicted = texture.acPredicted && std::abs(level) <= 2047;
            }
        }
        // Stored inside the loop, and whether or not prediction is used, because the macroblock's
        // next blocks and later macroblocks predict from these full levels.
        outputIntra_.Store(plane, bx, by, quantiser, full[b].data());
    }
    // The flag covers the whole macroblock, so one difference out of range puts all six blocks
    // back to their full levels, even those already predicted.
    if (!texture.acPredicted) {
        texture.levels = full;
    }
    for (int k = 0; k < 6; ++k) {
        const auto b = static_cast<size_t>(k);
        const std::array<uint8_t, 64>* scan = &kZigzagScan;
        // The scan must match the flag and the direction, since the reader derives it from them;
        // nothing in the stream names it.
        if (texture.acPredicted) {
            scan = directions[b] == IntraPredictor::Direction::Left ? &kAlternateVerticalScan
                                                                    : &kAlternateHorizontalScan;
        }
        texture.scan[b] = scan;
        for (int i = 1; i < 64; ++i) {
            if (texture.levels[b][(*scan)[static_cast<size_t>(i)]] != 0) {
                texture.pattern |= static_cast<uint8_t>(1 << (5 - k));
                break;
            }
        }
    }
    return texture;
}

// Turns levels into events along the scan, leaving out position 0, the DC. Levels 5, 0, 0, -1 at
// positions 1 to 4 and zeros after them give (run 0, level 5) and (run 2, level -1, last). The
// last nonzero position is found first, because its event has to carry the last flag.
void Mpeg4VisualWriter::PutIntraBlock(const std::array<int32_t, 64>& levels,
                                      const std::array<uint8_t, 64>& scan) {
    int last = 63;
    while (last > 0 && levels[scan[static_cast<size_t>(last)]] == 0) {
        --last;
    }
    int run = 0;
    for (int i = 1; i <= last; ++i) {
        const int32_t level = levels[scan[static_cast<size_t>(i)]];
        if (level == 0) {
            ++run;
            continue;
        }
        PutCoefficient(true, i == last, run, level);
        run = 0;
    }
}

// Expects the stream on a byte boundary, which the caller's PutAlignment provides, and ends on one
// in both branches.
void Mpeg4VisualWriter::PutTexture(const MacroblockRecord& mb) {
    const uint8_t format = params_->format;
    const bool uncodedSource = format != kFormatMpeg4Visual && (format & 0x3F) == 5;
    if (!uncodedSource) {
        wrapper::WriteCoefficients(*this, *workArea_, mb.codedBlockPattern & 0x3F);
        // The wrapper stream pads with 1 bits: a copied last byte ends so.
        if (const int used = pendingBits() % 8; used != 0) {
            PutBits(8 - used, 0xFF);
        }
        return;
    }
    // Where the wrapper reader found the coefficient bits: a byte offset in
    // its input and a byte count, bounded by that input.
    const int64_t offset = workArea_->levels[0][0];
    const int64_t count = workArea_->counts[0];
    const auto size = static_cast<int64_t>(readerInput_.size());
    // An offset outside the input or an empty count adds no texture at all.
    if (offset < 0 || count <= 0 || offset >= size) {
        return;
    }
    // The copy stops at the end of the input: with 100 bytes, an offset of 95 and a count of 10,
    // five bytes are written. The offset has meaning only while readerInput_ is still the input it
    // was measured in.
    for (int64_t i = offset; i < std::min(offset + count, size); ++i) {
        PutBits(8, readerInput_[static_cast<size_t>(i)]);
    }
}

}  // namespace pv::codec
