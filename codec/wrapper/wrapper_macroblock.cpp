#include "codec/wrapper/wrapper_macroblock.h"

#include <algorithm>
#include <cstdlib>

#include "codec/block_tables.h"
#include "codec/wrapper/wrapper_format.h"

namespace pv::codec::wrapper {
namespace {

// ISO/IEC 13818-2 Table B.14 without the first-position form of run 0 /
// level 1 (here always 11), the end of block (10) and the escape (000001).
constexpr CoefficientEntry kEntries[] = {
    {0, 1, 0b11, 2},
    {1, 1, 0b011, 3},
    {0, 2, 0b0100, 4},
    {2, 1, 0b0101, 4},
    {0, 3, 0b00101, 5},
    {4, 1, 0b00111, 5},
    {3, 1, 0b00110, 5},
    {7, 1, 0b000110, 6},
    {6, 1, 0b000111, 6},
    {1, 2, 0b000101, 6},
    {5, 1, 0b000100, 6},
    {2, 2, 0b0000110, 7},
    {9, 1, 0b0000111, 7},
    {0, 4, 0b0000101, 7},
    {8, 1, 0b0000100, 7},
    {0, 5, 0b00100110, 8},
    {0, 6, 0b00100001, 8},
    {1, 3, 0b00100101, 8},
    {3, 2, 0b00100100, 8},
    {10, 1, 0b00100111, 8},
    {11, 1, 0b00100011, 8},
    {12, 1, 0b00100010, 8},
    {13, 1, 0b00100000, 8},
    {0, 7, 0b0000001010, 10},
    {1, 4, 0b0000001100, 10},
    {2, 3, 0b0000001011, 10},
    {4, 2, 0b0000001111, 10},
    {5, 2, 0b0000001001, 10},
    {14, 1, 0b0000001110, 10},
    {15, 1, 0b0000001101, 10},
    {16, 1, 0b0000001000, 10},
    {0, 8, 0b000000011101, 12},
    {0, 9, 0b000000011000, 12},
    {0, 10, 0b000000010011, 12},
    {0, 11, 0b000000010000, 12},
    {1, 5, 0b000000011011, 12},
    {2, 4, 0b000000010100, 12},
    {3, 3, 0b000000011100, 12},
    {4, 3, 0b000000010010, 12},
    {6, 2, 0b000000011110, 12},
    {7, 2, 0b000000010101, 12},
    {8, 2, 0b000000010001, 12},
    {17, 1, 0b000000011111, 12},
    {18, 1, 0b000000011010, 12},
    {19, 1, 0b000000011001, 12},
    {20, 1, 0b000000010111, 12},
    {21, 1, 0b000000010110, 12},
    {0, 12, 0b0000000011010, 13},
    {0, 13, 0b0000000011001, 13},
    {0, 14, 0b0000000011000, 13},
    {0, 15, 0b0000000010111, 13},
    {1, 6, 0b0000000010110, 13},
    {1, 7, 0b0000000010101, 13},
    {2, 5, 0b0000000010100, 13},
    {3, 4, 0b0000000010011, 13},
    {5, 3, 0b0000000010010, 13},
    {9, 2, 0b0000000010001, 13},
    {10, 2, 0b0000000010000, 13},
    {22, 1, 0b0000000011111, 13},
    {23, 1, 0b0000000011110, 13},
    {24, 1, 0b0000000011101, 13},
    {25, 1, 0b0000000011100, 13},
    {26, 1, 0b0000000011011, 13},
    {0, 16, 0b00000000011111, 14},
    {0, 17, 0b00000000011110, 14},
    {0, 18, 0b00000000011101, 14},
    {0, 19, 0b00000000011100, 14},
    {0, 20, 0b00000000011011, 14},
    {0, 21, 0b00000000011010, 14},
    {0, 22, 0b00000000011001, 14},
    {0, 23, 0b00000000011000, 14},
    {0, 24, 0b00000000010111, 14},
    {0, 25, 0b00000000010110, 14},
    {0, 26, 0b00000000010101, 14},
    {0, 27, 0b00000000010100, 14},
    {0, 28, 0b00000000010011, 14},
    {0, 29, 0b00000000010010, 14},
    {0, 30, 0b00000000010001, 14},
    {0, 31, 0b00000000010000, 14},
    {0, 32, 0b000000000011000, 15},
    {0, 33, 0b000000000010111, 15},
    {0, 34, 0b000000000010110, 15},
    {0, 35, 0b000000000010101, 15},
    {0, 36, 0b000000000010100, 15},
    {0, 37, 0b000000000010011, 15},
    {0, 38, 0b000000000010010, 15},
    {0, 39, 0b000000000010001, 15},
    {0, 40, 0b000000000010000, 15},
    {1, 8, 0b000000000011111, 15},
    {1, 9, 0b000000000011110, 15},
    {1, 10, 0b000000000011101, 15},
    {1, 11, 0b000000000011100, 15},
    {1, 12, 0b000000000011011, 15},
    {1, 13, 0b000000000011010, 15},
    {1, 14, 0b000000000011001, 15},
    {1, 15, 0b0000000000010011, 16},
    {1, 16, 0b0000000000010010, 16},
    {1, 17, 0b0000000000010001, 16},
    {1, 18, 0b0000000000010000, 16},
    {6, 3, 0b0000000000010100, 16},
    {11, 2, 0b0000000000011010, 16},
    {12, 2, 0b0000000000011001, 16},
    {13, 2, 0b0000000000011000, 16},
    {14, 2, 0b0000000000010111, 16},
    {15, 2, 0b0000000000010110, 16},
    {16, 2, 0b0000000000010101, 16},
    {27, 1, 0b0000000000011111, 16},
    {28, 1, 0b0000000000011110, 16},
    {29, 1, 0b0000000000011101, 16},
    {30, 1, 0b0000000000011100, 16},
    {31, 1, 0b0000000000011011, 16},
};

constexpr int kMaxTableRun = 31;
constexpr int kMaxTableLevel = 40;

// Decoding: one entry per code prefix.
struct DecodeEntry {
    enum Kind : uint8_t { kNone, kCoefficient, kEnd, kEscapeCode };
    Kind kind = kNone;
    uint8_t run = 0;
    uint8_t level = 0;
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
    static const Tables tables = [] {
        Tables t;
        for (const CoefficientEntry& e : kEntries) {
            t.codes[e.run][e.level] = {e.code, e.length};
            Enter(t, e.code, e.length, {DecodeEntry::kCoefficient, e.run, e.level, 0});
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

uint8_t SignedByte(int v) {
    return static_cast<uint8_t>(static_cast<int8_t>(std::clamp(v, -128, 127)));
}

bool BlockCoded(uint8_t pattern, int block) {
    return ((pattern >> (5 - block)) & 1) != 0;
}

void WriteBlock(StreamWriter& out, const ReaderWorkArea& work, int block) {
    const auto b = static_cast<size_t>(block);
    const int count = std::clamp(work.counts[b], 0, 64);
    for (int i = 0; i < count; ++i) {
        const int run = work.runs[b][static_cast<size_t>(i)] & 63;
        const int level = work.levels[b][static_cast<size_t>(i)];
        const int magnitude = std::min(std::abs(level), 255);
        const uint32_t sign = level < 0 ? 1 : 0;
        const CoefficientCode c = CodeOf(run, magnitude);
        if (c.length != 0) {
            out.PutBits(c.length + 1, static_cast<uint32_t>(c.code) << 1 | sign);
        } else {
            out.PutBits(6, kEscape);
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
                in.Skip(e.length);
            }
            break;
        }
        if (in.Overrun()) {
            return false;
        }
        position += run;
        if (store && count < 64) {
            work->runs[b][static_cast<size_t>(count)] = static_cast<uint8_t>(run);
            work->levels[b][static_cast<size_t>(count)] = level;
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

std::span<const CoefficientEntry> CoefficientEntries() {
    return kEntries;
}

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
        out.PutBits(8, SignedByte(mb.vectorX[0]));
        out.PutBits(8, SignedByte(mb.vectorY[0]));
        out.PutBits(8, pattern);
    }
    WriteCoefficients(out, work, mb.codedBlockPattern);
    // 1 bits up to the next multiple of 32 of everything written so far.
    int padding = static_cast<int>((32 - out.BitCount() % 32) % 32);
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

bool ReadMacroblock(BitReader& in, uint8_t pictureType, int innerFormat, MacroblockRecord* mb,
                    ReaderWorkArea* work) {
    const int column = mb->column;
    const int row = mb->row;
    *mb = MacroblockRecord{};
    mb->column = column;
    mb->row = row;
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
        mb->codedBlockPattern = body[4] & 0x3F;
        const uint8_t dcBytes[6] = {body[0], body[1], body[2], body[3], body[5], body[6]};
        for (int k = 0; k < 6; ++k) {
            const auto i = static_cast<size_t>(k);
            const int level = DcFromByte(innerFormat, dcBytes[k]);
            const int scaler = k < 4 ? LumaDcScaler(mb->quantiser) : ChromaDcScaler(mb->quantiser);
            mb->dc[i] = level;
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

    const int start = intra ? 1 : 0;
    if (innerFormat == 5) {
        // The coefficient bits are kept as they are for a writer to copy.
        const int64_t begin = in.Position();
        for (int k = 0; k < 6; ++k) {
            if (BlockCoded(mb->codedBlockPattern, k) && !ReadBlock(in, work, k, start, false)) {
                return false;
            }
        }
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
