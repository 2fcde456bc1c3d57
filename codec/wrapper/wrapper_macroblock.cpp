/*
 * Writes and reads single macroblocks of the wrapper stream: a head byte with kind and quantiser,
 * then DC bytes or a motion vector around a coded block pattern, the run/level codes of the coded
 * blocks, and padding to a 32-bit boundary. Both directions share one set of tables, built from
 * the MPEG-1 coefficient codes on first use, and the same escape layout for pairs without a code.
 * The writer takes its pairs from the work area lists that the reader fills, so a change of layout
 * on one side needs the same change on the other.
 */
#include "codec/wrapper/wrapper_macroblock.h"

#include <algorithm>
#include <cstdlib>

#include "codec/block_tables.h"
#include "codec/mpeg1_vlc_tables.h"
#include "codec/wrapper/wrapper_format.h"

namespace pv::codec::wrapper {
namespace {

constexpr int kMaxTableRun = mpeg1::kDctMaxRun;
constexpr int kMaxTableLevel = mpeg1::kDctMaxLevel;

// Decoding: one entry per code prefix.
struct DecodeEntry {
    enum Kind : uint8_t { kNone, kCoefficient, kEnd, kEscapeCode };
    Kind kind = kNone;
    uint8_t run = 0;
    uint8_t level = 0;
    // Bits of the code itself, set by Enter; the sign bit after a coefficient code is not counted.
    uint8_t length = 0;
};

struct Tables {
    // Encoding by run and magnitude.
    std::array<std::array<CoefficientCode, kMaxTableLevel + 1>, kMaxTableRun + 1> codes{};
    // Decoding: codes whose first byte is 4 or more, by that byte; codes
    // whose first byte is 0..3, by the first byte and the second.
    std::array<DecodeEntry, 256> byFirstByte{};
    std::array<std::array<DecodeEntry, 256>, 4> bySecondByte{};
};

// Stores the entry under every 16-bit value that begins with the code, so a lookup needs no search
// by length. A 6-bit code leaves 10 free bits and covers 1024 values, which are four whole first
// bytes. Lookup by the first byte alone holds only while no code longer than 8 bits starts with a
// byte of 4 or more, since such codes would overwrite each other.
void Enter(Tables& t, uint32_t code, int length, DecodeEntry entry) {
    entry.length = static_cast<uint8_t>(length);
    const uint32_t first16 = code << (16 - length);
    const uint32_t count = 1u << (16 - length);
    for (uint32_t v = first16; v < first16 + count; ++v) {
        const uint32_t high = v >> 8;
        if (high >= 4) {
            t.byFirstByte[high] = entry;
        } else {
            t.bySecondByte[high][v & 0xFF] = entry;
        }
    }
}

const Tables& CodeTables() {
    // Built on the first call and read-only afterwards; C++ runs the initialiser of a local static
    // once, even with several threads.
    static const Tables tables = [] {
        Tables t;
        // ISO/IEC 13818-2 Table B.14 (table zero), with 11 for run 0 /
        // level 1 at every position.
        for (int run = 0; run <= kMaxTableRun; ++run) {
            for (int level = 1; level <= kMaxTableLevel; ++level) {
                const mpeg1::VlcCode c = mpeg1::DctCoefficient(run, level);
                if (c.length == 0) {
                    continue;
                }
                t.codes[static_cast<size_t>(run)][static_cast<size_t>(level)] = {c.code, c.length};
                Enter(t, c.code, c.length,
                      {DecodeEntry::kCoefficient, static_cast<uint8_t>(run),
                       static_cast<uint8_t>(level), 0});
            }
        }
        Enter(t, kEndOfBlock, 2, {DecodeEntry::kEnd, 0, 0, 0});
        Enter(t, kEscape, 6, {DecodeEntry::kEscapeCode, 0, 0, 0});
        return t;
    }();
    return tables;
}

const DecodeEntry& Lookup(const Tables& t, uint32_t next16) {
    const uint32_t high = next16 >> 8;
    return high >= 4 ? t.byFirstByte[high] : t.bySecondByte[high][next16 & 0xFF];
}

// Two's complement byte of a value held to its range: -1 gives 0xFF, 200 gives 0x7F.
uint8_t SignedByte(int v) {
    return static_cast<uint8_t>(static_cast<int8_t>(std::clamp(v, -128, 127)));
}

// Block 0 is the highest of the six pattern bits: 0x21 marks blocks 0 and 5.
bool BlockCoded(uint8_t pattern, int block) {
    return ((pattern >> (5 - block)) & 1) != 0;
}

void WriteBlock(StreamWriter& out, const ReaderWorkArea& work, int block) {
    const auto b = static_cast<size_t>(block);
    const int count = std::clamp(work.counts[b], 0, 64);
    for (int i = 0; i < count; ++i) {
        const int run = work.runs[b][static_cast<size_t>(i)] & 63;
        const int level = work.levels[b][static_cast<size_t>(i)];
        // The escape has 8 bits for the magnitude, so -300 goes out as -255.
        const int magnitude = std::min(std::abs(level), 255);
        const uint32_t sign = level < 0 ? 1 : 0;
        const CoefficientCode c = CodeOf(run, magnitude);
        if (c.length != 0) {
            out.PutBits(c.length + 1, static_cast<uint32_t>(c.code) << 1 | sign);
        } else {
            out.PutBits(6, kEscape);
            // Sign and magnitude, not two's complement: 6 bits of run, 1 of sign, 8 of magnitude.
            // Run 3 with level -50 is 1536 + 256 + 50 = 1842. ReadBlock takes the fields in this
            // order.
            out.PutBits(
                15, static_cast<uint32_t>(run) << 9 | sign << 8 | static_cast<uint32_t>(magnitude));
        }
    }
    if (count > 0) {
        out.PutBits(2, kEndOfBlock);
    }
}

// Reads the codes of one block up to its end. With `store` the pairs go to
// the block's lists and, from `start` on in zigzag order, to the raster
// positions. False when the data ended first.
bool ReadBlock(BitReader& in, ReaderWorkArea* work, int block, int start, bool store) {
    const Tables& t = CodeTables();
    const auto b = static_cast<size_t>(block);
    int count = 0;
    int position = start;
    for (;;) {
        if (in.AtEnd()) {
            return false;
        }
        const DecodeEntry& e = Lookup(t, in.Peek(16));
        int run = 0;
        int level = 0;
        if (e.kind == DecodeEntry::kCoefficient) {
            in.Skip(e.length);
            run = e.run;
            // The sign follows the code as a bit of its own, 1 for negative, as WriteBlock puts
            // it.
            level = in.ReadBit() ? -e.level : e.level;
        } else if (e.kind == DecodeEntry::kEscapeCode) {
            in.Skip(e.length);
            run = static_cast<int>(in.Read(6));
            const bool negative = in.ReadBit();
            level = static_cast<int>(in.Read(8));
            if (negative) {
                level = -level;
            }
        } else {
            // The end of block, or a code the table does not hold.
            if (e.kind == DecodeEntry::kEnd) {
                // Only a real end code is consumed. An unknown code also ends the block, but its
                // bits stay in the input and the block still counts as read.
                in.Skip(e.length);
            }
            break;
        }
        // A code can begin inside the data and finish beyond it, so this check comes before the
        // pair is stored.
        if (in.Overrun()) {
            return false;
        }
        position += run;
        // Pairs past the 64th are still parsed, to find the end of the block, but no longer
        // stored.
        if (store && count < 64) {
            work->runs[b][static_cast<size_t>(count)] = static_cast<uint8_t>(run);
            work->levels[b][static_cast<size_t>(count)] = level;
            // The run skips zeros: from position 1, a run of 2 puts the level at zigzag index 3
            // and the next pair counts from 4. A position past 63 keeps its pair in the lists but
            // has no place in the block.
            if (position < 64) {
                work->coefficients[b][kZigzagScan[static_cast<size_t>(position)]] = level;
            }
        }
        ++position;
        ++count;
    }
    if (store) {
        work->counts[b] = std::min(count, 64);
    }
    return true;
}

// Gives an inter macroblock, which carries no DC, fixed values for its six blocks. Only dc depends
// on the format; dcValue is 1024 in both cases.
void SetInterDc(int innerFormat, MacroblockRecord* mb) {
    for (int k = 0; k < 6; ++k) {
        const auto i = static_cast<size_t>(k);
        if (innerFormat == kFormatMpeg4Visual) {
            const int scaler = k < 4 ? LumaDcScaler(mb->quantiser) : ChromaDcScaler(mb->quantiser);
            mb->dc[i] = DcReciprocal(scaler);
        } else {
            mb->dc[i] = 128;
        }
        mb->dcValue[i] = 1024;
    }
}

}  // namespace

// A result of length 0 means that the pair has no code, and WriteBlock then escapes it. The range
// check keeps the larger runs and levels of the lists from indexing outside the table.
CoefficientCode CodeOf(int run, int magnitude) {
    if (run < 0 || run > kMaxTableRun || magnitude < 1 || magnitude > kMaxTableLevel) {
        return {};
    }
    return CodeTables().codes[static_cast<size_t>(run)][static_cast<size_t>(magnitude)];
}

void WriteMacroblock(StreamWriter& out, const MacroblockRecord& mb, const ReaderWorkArea& work,
                     uint8_t pictureType, int innerFormat) {
    // Every macroblock of an I picture is intra: its head says so too, as
    // the reader skips four bytes more for an I-picture head that does not.
    const bool intra = (mb.flags & kMbIntra) != 0 || pictureType == kPictureI;
    // Intra wins over both directions, and forward over backward; a record with neither flag goes
    // out as backward.
    int kind = kKindBackward;
    if (intra) {
        kind = kKindIntra;
    } else if ((mb.flags & kMbForward) != 0) {
        kind = kKindForward;
    }
    const int quantiser = std::clamp<int>(mb.quantiser, 0, 31);
    out.PutBits(8, 0x80u | static_cast<uint32_t>(kind) << 5 | static_cast<uint32_t>(quantiser));
    const uint8_t pattern = static_cast<uint8_t>(0x40 | (mb.codedBlockPattern & 0x3F));
    if (intra) {
        for (int k = 0; k < 4; ++k) {
            out.PutBits(8, DcToByte(innerFormat, mb.dc[static_cast<size_t>(k)]));
        }
        out.PutBits(8, pattern);
        out.PutBits(8, DcToByte(innerFormat, mb.dc[4]));
        out.PutBits(8, DcToByte(innerFormat, mb.dc[5]));
    } else {
        // Only the first vector travels. ReadMacroblock copies it to the four luma blocks and
        // derives the chroma vectors from it.
        out.PutBits(8, SignedByte(mb.vectorX[0]));
        out.PutBits(8, SignedByte(mb.vectorY[0]));
        out.PutBits(8, pattern);
    }
    WriteCoefficients(out, work, mb.codedBlockPattern);
    // 1 bits up to the next multiple of 32 of everything written so far.
    int padding = static_cast<int>((32 - out.BitCount() % 32) % 32);
    // After 40 bits the padding is 24; the outer remainder makes it 0, not 32, when the output is
    // already aligned.
    if (padding > 0) {
        out.PutBits(padding, 0xFFFFFFFFu);
    }
}

void WriteCoefficients(StreamWriter& out, const ReaderWorkArea& work, uint8_t pattern) {
    for (int k = 0; k < 6; ++k) {
        if (BlockCoded(pattern, k)) {
            WriteBlock(out, work, k);
        }
    }
}

// Needs column and row set in the record by the caller; everything else in it is replaced. On
// false the record and work area may be partly filled and the input position is wherever reading
// stopped.
bool ReadMacroblock(BitReader& in, uint8_t pictureType, int innerFormat, MacroblockRecord* mb,
                    ReaderWorkArea* work) {
    const int column = mb->column;
    const int row = mb->row;
    *mb = MacroblockRecord{};
    mb->column = column;
    mb->row = row;
    // Blocks that are not coded are never visited below, so their counts and coefficients must be
    // cleared here. Runs and levels keep old data beyond each count.
    work->counts = {};
    for (auto& block : work->coefficients) {
        block.fill(0);
    }

    const uint32_t head = in.Read(8);
    const int kind = static_cast<int>((head >> 5) & 3);
    mb->quantiser = static_cast<int8_t>(head & 31);
    const bool intraKind = kind == 0 || kind == 1;
    bool intra = intraKind;
    if (pictureType == kPictureI) {
        intra = true;
        if (!intraKind) {
            in.Skip(32);
        }
    }
    if (intra) {
        mb->flags = kMbIntra;
        std::array<uint8_t, 7> body{};
        for (auto& byte : body) {
            byte = static_cast<uint8_t>(in.Read(8));
        }
        // The pattern sits between the luma and the chroma DC bytes, as in WriteMacroblock.
        mb->codedBlockPattern = body[4] & 0x3F;
        const uint8_t dcBytes[6] = {body[0], body[1], body[2], body[3], body[5], body[6]};
        for (int k = 0; k < 6; ++k) {
            const auto i = static_cast<size_t>(k);
            const int level = DcFromByte(innerFormat, dcBytes[k]);
            const int scaler = k < 4 ? LumaDcScaler(mb->quantiser) : ChromaDcScaler(mb->quantiser);
            mb->dc[i] = level;
            // A level of 200 with a scaler of 12 would be 2400 and is held to 2047.
            mb->dcValue[i] = std::clamp(level * scaler, 0, 2047);
            work->coefficients[i][0] = level;
        }
    } else {
        mb->flags = kind == kKindForward ? kMbForward : kMbBackward;
        const auto x = static_cast<int8_t>(in.Read(8));
        const auto y = static_cast<int8_t>(in.Read(8));
        mb->codedBlockPattern = static_cast<uint8_t>(in.Read(8) & 0x3F);
        for (int k = 0; k < 4; ++k) {
            mb->vectorX[static_cast<size_t>(k)] = x;
            mb->vectorY[static_cast<size_t>(k)] = y;
        }
        mb->vectorX[4] = mb->vectorX[5] = ChromaVector(innerFormat, x);
        mb->vectorY[4] = mb->vectorY[5] = ChromaVector(innerFormat, y);
        SetInterDc(innerFormat, mb);
        if (mb->codedBlockPattern != 0) {
            mb->flags |= kMbPatternPresent;
        }
    }
    if (in.Overrun()) {
        return false;
    }

    // In an intra macroblock the DC already fills position 0, so coefficients begin at 1.
    const int start = intra ? 1 : 0;
    if (innerFormat == 5) {
        // The coefficient bits are kept as they are for a writer to copy.
        const int64_t begin = in.Position();
        // The blocks are decoded without storing, only to learn where their bits end.
        for (int k = 0; k < 6; ++k) {
            if (BlockCoded(mb->codedBlockPattern, k) && !ReadBlock(in, work, k, start, false)) {
                return false;
            }
        }
        // In this format these two fields are not a level and a pair count but the byte offset and
        // byte length of the coefficient data. Bits 64 to 170 give offset 8 and length (106 + 7) /
        // 8 = 14; an empty pattern gives length 0.
        work->levels[0][0] = static_cast<int32_t>(begin / 8);
        work->counts[0] = static_cast<int32_t>((in.Position() - begin + 7) / 8);
    } else {
        for (int k = 0; k < 6; ++k) {
            if (BlockCoded(mb->codedBlockPattern, k) && !ReadBlock(in, work, k, start, true)) {
                return false;
            }
        }
    }
    // Padding up to the next multiple of 32 bits of the input.
    in.Skip((32 - in.Position() % 32) % 32);
    return !in.Overrun();
}

}  // namespace pv::codec::wrapper
