// Macroblock layer of the MPEG-4 visual reader: macroblock headers, motion
// vectors, intra DC prediction and the coefficient lists.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <type_traits>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "codec/block_tables.h"
#include "codec/chroma_vector.h"
#include "codec/mpeg4_reader.h"
#include "codec/vector_prediction.h"

namespace pv::codec {
namespace {

constexpr int kDquant[4] = {-1, -2, 1, 2};
// Quantiser from which intra DC travels with the AC codes, by intra_dc_vlc_thr.
constexpr int kIntraDcThresholds[8] = {32, 13, 15, 17, 19, 21, 23, 0};
constexpr uint8_t kTypeFlags[5] = {0, kMbQuantChange, kMbFourVectors, kMbIntra,
                                   kMbIntra | kMbQuantChange};
// DC of a neighbour outside the picture or not intra.
constexpr int kDcDefault = 1024;
// From this many placed levels a block's levels are cleared in one sweep.
constexpr int kClearWholeBlockFrom = 12;

// DcReciprocal of the luminance and chrominance dc_scaler of every quantiser
// (0..31), so that inter macroblocks need no division.
struct DcReciprocals {
    std::array<int32_t, 32> luma{};
    std::array<int32_t, 32> chroma{};
};

const DcReciprocals& DcReciprocalTable() {
    static const DcReciprocals table = [] {
        DcReciprocals t;
        for (int q = 0; q < 32; ++q) {
            t.luma[static_cast<size_t>(q)] = DcReciprocal(LumaDcScaler(q));
            t.chroma[static_cast<size_t>(q)] = DcReciprocal(ChromaDcScaler(q));
        }
        return t;
    }();
    return table;
}

// Overwrites a record with a default one. A plain assignment of the record
// (272 bytes) compiles to a string instruction whose start-up cost is paid at
// every macroblock; straight-line 16-byte copies (no loop, which the compiler
// would turn back into that instruction) are several times quicker.
#if defined(__SSE2__)
template <size_t... I>
void CopyChunks(unsigned char* to, const unsigned char* from, std::index_sequence<I...>) {
    (_mm_storeu_si128(reinterpret_cast<__m128i*>(to + 16 * I),
                      _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 16 * I))),
     ...);
}
#endif

void ResetRecord(MacroblockRecord* mb) {
#if defined(__SSE2__)
    static const MacroblockRecord kEmpty{};
    static_assert(std::is_trivially_copyable_v<MacroblockRecord>);
    constexpr size_t kChunks = sizeof(MacroblockRecord) / 16;
    constexpr size_t kTail = sizeof(MacroblockRecord) % 16;
    const auto* from = reinterpret_cast<const unsigned char*>(&kEmpty);
    auto* to = reinterpret_cast<unsigned char*>(mb);
    CopyChunks(to, from, std::make_index_sequence<kChunks>{});
    if constexpr (kTail != 0) {
        std::memcpy(to + 16 * kChunks, from + 16 * kChunks, kTail);
    }
#else
    *mb = MacroblockRecord{};
#endif
}

}  // namespace

void Mpeg4VisualReader::ChangeQuantiser(int delta) {
    quantiser_ = std::clamp(quantiser_ + delta, 1, 31);
}

void Mpeg4VisualReader::SetInterDc(MacroblockRecord* mb) {
    const DcReciprocals& table = DcReciprocalTable();
    const auto q = static_cast<size_t>(std::clamp<int>(mb->quantiser, 0, 31));
    const int luma = table.luma[q];
    const int chroma = table.chroma[q];
    for (int k = 0; k < 6; ++k) {
        mb->dc[k] = k < 4 ? luma : chroma;
        mb->dcValue[k] = kDcDefault;
    }
}

void Mpeg4VisualReader::SetNotCoded(MacroblockRecord* mb, uint8_t flags) {
    mb->flags = flags;
    mb->quantiser = static_cast<int8_t>(quantiser_);
    mb->codedBlockPattern = 0;
    mb->notCoded = true;
    SetInterDc(mb);
}

void Mpeg4VisualReader::SetSingleVector(MacroblockRecord* mb, int x, int y) {
    for (int k = 0; k < 4; ++k) {
        mb->vectorX[k] = x;
        mb->vectorY[k] = y;
    }
    mb->vectorX[4] = mb->vectorX[5] = ChromaVectorFromOne(x);
    mb->vectorY[4] = mb->vectorY[5] = ChromaVectorFromOne(y);
}

bool Mpeg4VisualReader::ReadMotionComponent(int fcode, int predictor, int* value) {
    const int code = DecodeVlc(mpeg4::MotionCodeLookup());
    if (code < 0) {
        return false;
    }
    const int rSize = std::clamp(fcode, 1, 7) - 1;
    const int f = 1 << rSize;
    int difference = 0;
    if (code != 0) {
        const bool negative = bits_.ReadBit();
        difference = code;
        if (rSize > 0) {
            difference = ((code - 1) << rSize) + static_cast<int>(bits_.Read(rSize)) + 1;
        }
        if (negative) {
            difference = -difference;
        }
    }
    int v = predictor + difference;
    if (v < -32 * f) {
        v += 64 * f;
    } else if (v > 32 * f - 1) {
        v -= 64 * f;
    }
    *value = v;
    return true;
}

// A video packet starts with stuffing to the byte boundary (a 0 and then 1s,
// a whole 0x7F byte when already aligned), the resync marker, the number of
// its first macroblock and its quantiser, optionally followed by a repeat of
// the picture header's fields. Returns the packet's first macroblock, or -1
// when no packet starts here. Without `consume` the position is kept.
int Mpeg4VisualReader::ReadVideoPacketHeader(bool consume) {
    const int stuffing = 8 - static_cast<int>(bits_.Position() & 7);
    const uint32_t pattern = (1u << (stuffing - 1)) - 1;  // 0 followed by 1s
    // Checked at every macroblock: most positions fail on the stuffing alone,
    // which a peek answers without moving the reader.
    if (bits_.Peek(stuffing) != pattern) {
        return -1;
    }
    const auto entry = bits_.Save();
    int zeros = 16;
    if (picture_->type == kPictureP) {
        zeros = forwardFcode_ + 15;
    } else if (picture_->type == kPictureB) {
        zeros = std::max({forwardFcode_, backwardFcode_, 2}) + 15;
    }
    if (bits_.Read(stuffing) != pattern || bits_.BitsLeft() < zeros + 1 ||
        bits_.Peek(zeros + 1) != 1) {
        bits_.Restore(entry);
        return -1;
    }
    bits_.Skip(zeros + 1);
    const int count = params_->widthMb * params_->heightMb;
    int numberBits = 1;
    while ((1 << numberBits) < count) {
        ++numberBits;
    }
    const int number = static_cast<int>(bits_.Read(numberBits));
    if (!consume) {
        bits_.Restore(entry);
        return number;
    }
    quantiser_ = std::clamp(static_cast<int>(bits_.Read(5)), 1, 31);
    if (bits_.ReadBit()) {  // header_extension_code
        while (bits_.ReadBit()) {
        }
        bits_.Skip(1 + timeIncrementBits_ + 1 + 2 + 3);
        if (picture_->type != kPictureI) {
            bits_.Skip(3);
        }
        if (picture_->type == kPictureB) {
            bits_.Skip(3);
        }
    }
    packetStart_ = number;
    forwardVectors_ = {};
    backwardVectors_ = {};
    return number;
}

int64_t Mpeg4VisualReader::ReadMacroblock(const MacroblockRecord* aboveLeft,
                                          const MacroblockRecord* above,
                                          const MacroblockRecord* aboveRight,
                                          const MacroblockRecord* left, MacroblockRecord* mb) {
    ReaderWorkArea& wa = *workArea_;
    const int column = mb->column;
    const int row = mb->row;
    ResetRecord(mb);
    mb->column = column;
    mb->row = row;
    wa.counts = {};
    // Only the positions the previous macroblock placed hold levels: a few
    // are cleared one by one, many with the whole block.
    for (size_t k = 0; k < wa.coefficients.size(); ++k) {
        const int placed = placedCounts_[k];
        int32_t* coefficients = wa.coefficients[k].data();
        if (placed > kClearWholeBlockFrom) {
            wa.coefficients[k].fill(0);
        } else {
            const uint8_t* positions = placed_[k].data();
            for (int i = 0; i < placed; ++i)
                coefficients[positions[i]] = 0;
        }
        placedCounts_[k] = 0;
    }
    if (column == 0) {
        forwardVectors_ = {};
        backwardVectors_ = {};
    }

    const uint8_t type = picture_->type;
    if (type == kPictureNotCoded) {
        SetNotCoded(mb, kMbForward);
        return bits_.Position();
    }
    // A video packet header names the macroblock it starts at; macroblocks
    // of a B picture that take no bits may lie between it and that one.
    const int index = row * params_->widthMb + column;
    const int packet = details_.resyncMarkers && index > 0 ? ReadVideoPacketHeader(false) : -1;
    if (packet >= 0 && packet < index) {
        mb->damaged = true;  // macroblocks are missing or repeated
        return bits_.Position();
    }
    if (packet == index) {
        ReadVideoPacketHeader(true);
        mb->startsPacket = true;
    }
    const bool standardB = type == kPictureB && params_->compactMacroblocks == 0;
    if (standardB && Colocated(mb) == 0) {
        // Not coded in the reference P picture: skipped here too without any
        // bits, forward prediction with a zero vector.
        SetNotCoded(mb, kMbForward);
        return bits_.Position();
    }
    if (packet > index) {
        mb->damaged = true;  // a packet header where this macroblock's bits belong
        return bits_.Position();
    }
    aboveLeft = InPacket(aboveLeft);
    above = InPacket(above);
    aboveRight = InPacket(aboveRight);
    left = InPacket(left);
    const int runningQuantiser = quantiser_;
    bool ok = true;
    if (type == kPictureI) {
        ok = ReadIntraOrInterHeader(mb, true, false);
    } else if (type == kPictureP) {
        ok = ReadIntraOrInterHeader(mb, false, true);
        if (ok && !mb->notCoded) {
            Colocated(mb) = mb->flags;
        }
    } else if (standardB) {
        ok = ReadStandardBHeader(mb);
    } else {
        ok = ReadPrivateBHeader(mb);
    }
    if (!ok) {
        mb->damaged = true;
        return bits_.Position();
    }
    if (mb->notCoded) {
        return bits_.Position();
    }
    if ((mb->flags & kMbIntra) == 0 && type == kPictureP) {
        if (!ReadPVectors(above, aboveRight, left, mb)) {
            mb->damaged = true;
            return bits_.Position();
        }
    }
    if (!ReadBlocks(aboveLeft, above, left, mb, runningQuantiser)) {
        mb->damaged = true;
    }
    return bits_.Position();
}

// I and P macroblock header (and the P-style part of the private B syntax):
// not_coded, mcbpc, ac_pred_flag, cbpy, dquant.
bool Mpeg4VisualReader::ReadIntraOrInterHeader(MacroblockRecord* mb, bool intraPicture,
                                               bool readNotCoded) {
    int symbol = 0;
    int type = 0;
    for (;;) {
        if (readNotCoded && bits_.ReadBit()) {
            SetNotCoded(mb, kMbForward);
            if (picture_->type == kPictureP) {
                Colocated(mb) = 0;
            }
            return true;
        }
        if (intraPicture) {
            symbol = DecodeVlc(mpeg4::IntraMcbpcLookup());
            if (symbol == mpeg4::kIntraMcbpcStuffing) {
                continue;
            }
            type = 3 + symbol / 4;
        } else {
            symbol = DecodeVlc(mpeg4::InterMcbpcLookup());
            if (symbol == mpeg4::kInterMcbpcStuffing) {
                continue;
            }
            type = symbol / 4;
        }
        if (symbol < 0 || bits_.Overrun()) {
            return false;
        }
        break;
    }
    const bool intra = type >= 3;
    mb->flags |= kTypeFlags[type];
    if (!intra) {
        mb->flags |= kMbForward;
    }
    if (intra) {
        mb->acPredicted = bits_.ReadBit();
    }
    int cbpy = DecodeVlc(mpeg4::CbpyLookup());
    if (cbpy < 0) {
        return false;
    }
    if (!intra) {
        cbpy = 15 - cbpy;
    }
    mb->codedBlockPattern = static_cast<uint8_t>(cbpy * 4 + symbol % 4);
    if (mb->flags & kMbQuantChange) {
        ChangeQuantiser(kDquant[bits_.Read(2)]);
    }
    mb->quantiser = static_cast<int8_t>(quantiser_);
    return true;
}

// B macroblock of ISO/IEC 14496-2: modb, mb_type, cbpb, dbquant and the
// vectors of its mode.
bool Mpeg4VisualReader::ReadStandardBHeader(MacroblockRecord* mb) {
    mb->quantiser = static_cast<int8_t>(quantiser_);
    SetInterDc(mb);
    if (bits_.ReadBit()) {
        // Direct mode without delta vector and without coefficients.
        mb->flags = kMbDirect;
        return true;
    }
    const bool noPattern = bits_.ReadBit();
    int zeros = 0;
    while (zeros < 4 && !bits_.ReadBit()) {
        ++zeros;
    }
    static constexpr uint8_t kModes[4] = {kMbDirect, kMbForward | kMbBackward, kMbBackward,
                                          kMbForward};
    if (zeros == 4) {
        return false;
    }
    mb->flags = kModes[zeros];
    mb->codedBlockPattern = noPattern ? 0 : static_cast<uint8_t>(bits_.Read(6));
    if (mb->flags != kMbDirect && mb->codedBlockPattern != 0 && bits_.ReadBit()) {
        ChangeQuantiser(bits_.ReadBit() ? 2 : -2);
        mb->flags |= kMbQuantChange;
    }
    mb->quantiser = static_cast<int8_t>(quantiser_);
    SetInterDc(mb);

    int x = 0;
    int y = 0;
    if (mb->flags & kMbForward) {
        if (!ReadMotionComponent(forwardFcode_, forwardVectors_[0], &x) ||
            !ReadMotionComponent(forwardFcode_, forwardVectors_[1], &y)) {
            return false;
        }
        forwardVectors_ = {x, y};
        SetSingleVector(mb, x, y);
    }
    if (mb->flags & kMbBackward) {
        if (!ReadMotionComponent(backwardFcode_, backwardVectors_[0], &x) ||
            !ReadMotionComponent(backwardFcode_, backwardVectors_[1], &y)) {
            return false;
        }
        backwardVectors_ = {x, y};
        if (mb->flags & kMbForward) {
            mb->backwardX = {x, ChromaVectorFromOne(x)};
            mb->backwardY = {y, ChromaVectorFromOne(y)};
        } else {
            SetSingleVector(mb, x, y);
        }
    }
    if (mb->flags & kMbDirect) {
        if (!ReadMotionComponent(1, 0, &x) || !ReadMotionComponent(1, 0, &y)) {
            return false;
        }
        // The delta to the scaled vectors of the co-located macroblock.
        SetSingleVector(mb, x, y);
    }
    return true;
}

// The codec's own B macroblock syntax (compactMacroblocks non-zero): a skip bit with a
// direction bit, or a mode followed by the P-picture header and one vector.
bool Mpeg4VisualReader::ReadPrivateBHeader(MacroblockRecord* mb) {
    if (bits_.ReadBit()) {
        SetNotCoded(mb, bits_.ReadBit() ? kMbBackward : kMbForward);
        return true;
    }
    uint8_t mode = kMbIntra;
    if (bits_.ReadBit()) {
        mode = kMbForward;
    } else if (bits_.ReadBit()) {
        mode = kMbBackward;
    }
    if (!ReadIntraOrInterHeader(mb, false, false)) {
        return false;
    }
    if (mb->flags & kMbIntra) {
        return true;
    }
    mb->flags = static_cast<uint8_t>((mb->flags & ~(kMbForward | kMbBackward)) | mode);
    const bool forward = (mode & kMbForward) != 0;
    auto& memory = forward ? forwardVectors_ : backwardVectors_;
    const int fcode = forward ? forwardFcode_ : backwardFcode_;
    int x = 0;
    int y = 0;
    if (!ReadMotionComponent(fcode, memory[0], &x) || !ReadMotionComponent(fcode, memory[1], &y)) {
        return false;
    }
    memory = {x, y};
    SetSingleVector(mb, x, y);
    return true;
}

bool Mpeg4VisualReader::ReadPVectors(const MacroblockRecord* above,
                                     const MacroblockRecord* aboveRight,
                                     const MacroblockRecord* left, MacroblockRecord* mb) {
    const bool four = (mb->flags & kMbFourVectors) != 0;
    const int count = four ? 4 : 1;
    for (int block = 0; block < count; ++block) {
        int px = 0;
        int py = 0;
        PredictVector(left, above, aboveRight, *mb, block, &px, &py);
        int x = 0;
        int y = 0;
        if (!ReadMotionComponent(forwardFcode_, px, &x) ||
            !ReadMotionComponent(forwardFcode_, py, &y)) {
            return false;
        }
        if (four) {
            mb->vectorX[block] = x;
            mb->vectorY[block] = y;
        } else {
            SetSingleVector(mb, x, y);
        }
    }
    if (four) {
        const int sx = mb->vectorX[0] + mb->vectorX[1] + mb->vectorX[2] + mb->vectorX[3];
        const int sy = mb->vectorY[0] + mb->vectorY[1] + mb->vectorY[2] + mb->vectorY[3];
        mb->vectorX[4] = mb->vectorX[5] = ChromaVectorFromSum(sx);
        mb->vectorY[4] = mb->vectorY[5] = ChromaVectorFromSum(sy);
    }
    return true;
}

bool Mpeg4VisualReader::ReadBlocks(const MacroblockRecord* aboveLeft, const MacroblockRecord* above,
                                   const MacroblockRecord* left, MacroblockRecord* mb,
                                   int runningQuantiser) {
    const bool intra = (mb->flags & kMbIntra) != 0;
    const int q = mb->quantiser;
    if (!intra) {
        SetInterDc(mb);
        for (int k = 0; k < 6; ++k) {
            if ((mb->codedBlockPattern >> (5 - k)) & 1) {
                if (!ReadCoefficientList<false>(false, k, 0, kZigzagScan, nullptr)) {
                    return false;
                }
            }
        }
        return true;
    }

    const int threshold = kIntraDcThresholds[details_.intraDcThreshold & 7];
    const bool dcCodeSeparate = runningQuantiser < threshold;
    // Neighbour DC values: (record, block), or the current macroblock.
    auto dcOf = [&](const MacroblockRecord* n, int block) {
        if (n == nullptr || (n->flags & kMbIntra) == 0) {
            return kDcDefault;
        }
        return n->dcValue[block];
    };
    for (int k = 0; k < 6; ++k) {
        const bool luma = k < 4;
        const int scaler = luma ? LumaDcScaler(q) : ChromaDcScaler(q);
        int differential = 0;
        if (dcCodeSeparate) {
            const int size =
                DecodeVlc(luma ? mpeg4::DcSizeLuminanceLookup() : mpeg4::DcSizeChrominanceLookup());
            if (size < 0) {
                return false;
            }
            if (size > 0) {
                const int code = static_cast<int>(bits_.Read(size));
                differential = (code >> (size - 1)) ? code : code - ((1 << size) - 1);
                if (size > 8) {
                    bits_.Skip(1);
                }
            }
        }
        // Left (A), above-left (B) and above (C) DC values.
        int a = kDcDefault;
        int b = kDcDefault;
        int c = kDcDefault;
        switch (k) {
            case 0:
                a = dcOf(left, 1);
                b = dcOf(aboveLeft, 3);
                c = dcOf(above, 2);
                break;
            case 1:
                a = mb->dcValue[0];
                b = dcOf(above, 2);
                c = dcOf(above, 3);
                break;
            case 2:
                a = dcOf(left, 3);
                b = dcOf(left, 1);
                c = mb->dcValue[0];
                break;
            case 3:
                a = mb->dcValue[2];
                b = mb->dcValue[0];
                c = mb->dcValue[1];
                break;
            default:
                a = dcOf(left, k);
                b = dcOf(aboveLeft, k);
                c = dcOf(above, k);
                break;
        }
        int predicted = 0;
        if (std::abs(a - b) < std::abs(b - c)) {
            predicted = c;
            mb->predictFrom[k] = PredictFrom::kAbove;
        } else {
            predicted = a;
            mb->predictFrom[k] = PredictFrom::kLeft;
        }
        const std::array<uint8_t, 64>* scan = &kZigzagScan;
        if (mb->acPredicted) {
            scan = mb->predictFrom[k] == PredictFrom::kLeft ? &kAlternateVerticalScan
                                                            : &kAlternateHorizontalScan;
        }
        if ((mb->codedBlockPattern >> (5 - k)) & 1) {
            int dcFromAc = 0;
            if (!ReadCoefficients(true, k, dcCodeSeparate ? 1 : 0, *scan,
                                  dcCodeSeparate ? nullptr : &dcFromAc)) {
                return false;
            }
            if (!dcCodeSeparate) {
                differential = dcFromAc;
            }
        }
        const int level = differential + (predicted + scaler / 2) / scaler;
        mb->dc[k] = level;
        mb->dcValue[k] = std::clamp(level * scaler, 0, 2047);
        Place(k, 0, level);
    }
    return true;
}

// Reads the run/level codes of one block into the work area. `start` is the
// first scan position (1 after a separately coded intra DC). With `dcFromAc`
// a coefficient at position 0 is the DC differential and is handed back
// instead of being listed.
bool Mpeg4VisualReader::ReadCoefficients(bool intra, int block, int start,
                                         const std::array<uint8_t, 64>& scan, int* dcFromAc) {
    return dcFromAc != nullptr ? ReadCoefficientList<true>(intra, block, start, scan, dcFromAc)
                               : ReadCoefficientList<false>(intra, block, start, scan, nullptr);
}

template <bool kDcFromAc>
bool Mpeg4VisualReader::ReadCoefficientList(bool intra, int block, int start,
                                            const std::array<uint8_t, 64>& scan, int* dcFromAc) {
    const mpeg4::CoefficientTable& table =
        intra ? mpeg4::IntraCoefficients() : mpeg4::InterCoefficients();
    // Written straight into the work area: the bit reader's state is in a
    // register cursor below, so these stores cannot force it to memory.
    ReaderWorkArea& wa = *workArea_;
    const auto b = static_cast<size_t>(block);
    // A block is read once per macroblock, after the macroblock's start
    // cleared what the previous one placed, so its list of placed positions
    // starts empty and has room for every position; should a block be read
    // twice, what the first reading placed is cleared here.
    if (placedCounts_[b] != 0) {
        for (int i = 0; i < placedCounts_[b]; ++i)
            wa.coefficients[b][placed_[b][static_cast<size_t>(i)]] = 0;
        placedCounts_[b] = 0;
    }
    uint8_t* runs = wa.runs[b].data();
    int32_t* levels = wa.levels[b].data();
    int32_t* coefficients = wa.coefficients[b].data();
    uint8_t* places = placed_[b].data();
    int position = start;
    int count = 0;
    // Positions rise strictly from `start` and stay below 64, so no list
    // outgrows its 64 entries.
    const auto store = [&] { placedCounts_[b] = static_cast<uint8_t>(count); };
    // The common codes are read through a cursor held in registers; the
    // rare ones through the reader itself.
    BitReader::Cursor cursor = bits_.Begin();
    for (;;) {
        int run = 0;
        int level = 0;
        bool last = false;
        // Most codes and their sign bit resolve in one lookup.
        const auto& fast = table.signedLookup[bits_.Peek(cursor, mpeg4::kLookupBits)];
        int symbol = 0;
        if (fast.length != 0) {
            bits_.Skip(cursor, fast.length);
            run = fast.run;
            level = fast.level;
            last = fast.last != 0;
        } else {
            bits_.End(cursor);
            if ((symbol = DecodeVlc(table.lookup)) < 0) {
                store();
                return false;
            } else if (symbol == mpeg4::kCoefficientEscape) {
                if (!bits_.ReadBit()) {
                    // Level escape: the level continues past the largest coded one.
                    symbol = DecodeVlc(table.lookup);
                    if (symbol < 0 || symbol == mpeg4::kCoefficientEscape) {
                        store();
                        return false;
                    }
                    last = table.last[symbol] != 0;
                    run = table.run[symbol];
                    level = table.level[symbol] + table.maxLevel[last][run];
                    if (bits_.ReadBit()) {
                        level = -level;
                    }
                } else if (!bits_.ReadBit()) {
                    // Run escape: the run continues past the longest coded one.
                    symbol = DecodeVlc(table.lookup);
                    if (symbol < 0 || symbol == mpeg4::kCoefficientEscape) {
                        store();
                        return false;
                    }
                    last = table.last[symbol] != 0;
                    level = table.level[symbol];
                    run = table.run[symbol] + table.maxRun[last][level] + 1;
                    if (bits_.ReadBit()) {
                        level = -level;
                    }
                } else {
                    // Fixed length: last, run, marker, 12-bit level, marker.
                    last = bits_.ReadBit();
                    run = static_cast<int>(bits_.Read(6));
                    bits_.Skip(1);
                    level = static_cast<int>(bits_.Read(12));
                    if (level >= 2048) {
                        level -= 4096;
                    }
                    bits_.Skip(1);
                }
            } else {
                last = table.last[symbol] != 0;
                run = table.run[symbol];
                level = table.level[symbol];
                if (bits_.ReadBit()) {
                    level = -level;
                }
            }
            cursor = bits_.Begin();
        }
        position += run;
        if (position > 63) {
            bits_.End(cursor);
            store();
            return false;
        }
        if (kDcFromAc && position == 0) {
            *dcFromAc = level;
        } else {
            const uint8_t place = scan[position];
            runs[count] = static_cast<uint8_t>(run);
            levels[count] = level;
            coefficients[place] = level;
            places[count] = place;
            ++count;
        }
        ++position;
        if (last || position > 63 || bits_.Overrun(cursor)) {
            break;
        }
    }
    bits_.End(cursor);
    store();
    wa.counts[b] = count;
    return true;
}

}  // namespace pv::codec
