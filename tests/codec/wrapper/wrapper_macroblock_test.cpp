// The wrapper stream's macroblock syntax: layouts bit for bit, the padding
// to 32 bits, the coefficient table, and records read back as written.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "codec/block_tables.h"
#include "codec/wrapper/wrapper_format.h"
#include "codec/wrapper/wrapper_macroblock.h"
#include "codec/wrapper/wrapper_reader.h"
#include "codec/writers/wrapper_writer.h"

namespace pv::codec::wrapper {
namespace {

// One nonzero coefficient in scan order: run counts the zeros skipped before it, level is its
// signed value.
struct Coefficient {
    int run;
    int level;
};

// The cases fill this by position, so the order of the fields must match the entries in Cases().
// The input may exceed what the stream can hold; bits then shows the limited value, as with vx
// 200, written as 127.
struct MacroblockCase {
    std::string name;
    uint8_t pictureType;
    uint8_t flags;
    int quantiser;
    int vx, vy;
    std::array<int, 6> dc;
    // Coefficients of the coded blocks; a block without any is not coded.
    std::array<std::vector<Coefficient>, 6> blocks;
    // Expected output before the padding, '0' and '1', spaces ignored.
    std::string bits;
};

// Writes one macroblock with the wrapper writer; its output as a bit string.
std::string WriteOne(const MacroblockCase& c, int innerFormat, std::vector<uint8_t>* bytes) {
    SequenceParams params = DefaultSequenceParams(static_cast<uint8_t>(innerFormat), 0);
    PictureInfo picture;
    picture.type = c.pictureType;
    ReaderWorkArea work;
    MacroblockRecord mb;
    mb.flags = c.flags;
    mb.quantiser = static_cast<int8_t>(c.quantiser);
    mb.vectorX[0] = c.vx;
    mb.vectorY[0] = c.vy;
    // Runs, levels and counts go into the work area the writer is given, while the DC values and
    // the coded block pattern go into the record.
    for (int k = 0; k < 6; ++k) {
        const auto b = static_cast<std::size_t>(k);
        mb.dc[b] = c.dc[b];
        work.counts[b] = static_cast<int32_t>(c.blocks[b].size());
        for (std::size_t i = 0; i < c.blocks[b].size(); ++i) {
            work.runs[b][i] = static_cast<uint8_t>(c.blocks[b][i].run);
            work.levels[b][i] = c.blocks[b][i].level;
        }
        if (!c.blocks[b].empty()) {
            // Block 0 is the highest of the six pattern bits and block 5 the lowest: block 4 alone
            // gives 1 << 1, seen as 000010 in the expected bits.
            mb.codedBlockPattern |= static_cast<uint8_t>(1 << (5 - k));
        }
    }
    WrapperStreamWriter writer(&params, &picture, &work, 6);
    bytes->assign(64, 0);
    writer.SetOutput(*bytes);
    writer.WriteMacroblock(nullptr, nullptr, nullptr, nullptr, &mb, nullptr);
    // The padding to 32 bits must leave no partial byte behind; otherwise the division by 8 below
    // would drop bits.
    EXPECT_EQ(writer.pendingBits(), 0) << c.name;
    bytes->resize(static_cast<std::size_t>(writer.bitsWritten() / 8));
    std::string bits;
    for (uint8_t byte : *bytes) {
        // The highest bit of each byte comes first, the order in which the expected strings are
        // written.
        for (int i = 7; i >= 0; --i) {
            bits += ((byte >> i) & 1) != 0 ? '1' : '0';
        }
    }
    return bits;
}

std::string Strip(const std::string& s) {
    std::string out;
    for (char ch : s) {
        if (ch == '0' || ch == '1') {
            out += ch;
        }
    }
    return out;
}

const std::vector<MacroblockCase>& Cases() {
    // Tests below pick entries by index (2 for the intra case, 4 for the one with block 4 coded),
    // so add new cases at the end. The head of each is a 1 bit, two type bits (00 intra, 10
    // forward, 11 backward) and five bits of quantiser.
    static const std::vector<MacroblockCase> cases = {
        {"P macroblock without coefficients: head and three bytes",
         kPictureP,
         kMbForward,
         5,
         0,
         0,
         {},
         {},
         "1 10 00101  00000000 00000000 01000000"},
        {"backward vector, negative components",
         kPictureB,
         kMbBackward,
         31,
         -3,
         4,
         {},
         {},
         "1 11 11111  11111101 00000100 01000000"},
        {"intra: six DC bytes around the pattern, then padding",
         kPictureP,
         kMbIntra,
         2,
         0,
         0,
         {10, 20, 30, 40, 50, 60},
         {std::vector<Coefficient>{{0, 1}}, {}, {}, {}, {}, {}},
         "1 00 00010  00001010 00010100 00011110 00101000 01100000 00110010 00111100"
         " 110 10"},
        {"every macroblock of an I picture is intra, its head too",
         kPictureI,
         kMbForward,
         3,
         0,
         0,
         {1, 2, 3, 4, 5, 6},
         {},
         "1 00 00011  00000001 00000010 00000011 00000100 01000000 00000101 00000110"},
        {"table codes with their signs and the end of block",
         kPictureP,
         kMbForward,
         4,
         2,
         -2,
         {},
         {std::vector<Coefficient>{},
          {},
          {},
          {},
          std::vector<Coefficient>{{1, -1}, {0, 2}, {31, 1}},
          {}},
         "1 10 00100  00000010 11111110 01000010"
         " 0111 01000 00000000000110110 10"},
        {"escape: 6-bit run, sign, 8-bit magnitude",
         kPictureP,
         kMbForward,
         4,
         0,
         0,
         {},
         {std::vector<Coefficient>{{2, -100}, {40, 1}}, {}, {}, {}, {}, {}},
         "1 10 00100  00000000 00000000 01100000"
         " 000001 000010 1 01100100  000001 101000 0 00000001 10"},
        {"levels beyond the byte are limited to 255",
         kPictureP,
         kMbForward,
         4,
         200,
         -300,
         {},
         {std::vector<Coefficient>{{0, 300}}, {}, {}, {}, {}, {}},
         "1 10 00100  01111111 10000000 01100000"
         " 000001 000000 0 11111111 10"},
    };
    return cases;
}

TEST(WrapperMacroblock, LayoutsBitForBit) {
    for (const MacroblockCase& c : Cases()) {
        std::vector<uint8_t> bytes;
        const std::string bits = WriteOne(c, 4, &bytes);
        std::string expected = Strip(c.bits);
        // The outer remainder keeps a macroblock that already fills whole words from gaining 32
        // more bits. The first case has 8 + 24 = 32 bits and gets none; the intra case with one
        // coefficient has 8 + 56 + 5 = 69 and gets 27, ending at 96.
        expected.append((32 - expected.size() % 32) % 32, '1');  // 1 bits to 32
        EXPECT_EQ(bits, expected) << c.name;
    }
}

// Values outside the stream's range come back limited, so the checks clamp the case's input before
// comparing: vectors to -128..127, levels to -255..255.
TEST(WrapperMacroblock, ReadBackAsWritten) {
    for (const MacroblockCase& c : Cases()) {
        std::vector<uint8_t> bytes;
        WriteOne(c, 4, &bytes);
        ReaderWorkArea work;
        BitReader in(bytes);
        MacroblockRecord mb;
        ASSERT_TRUE(ReadMacroblock(in, c.pictureType, 4, &mb, &work)) << c.name;
        // The reader must also consume the padding, so that the next macroblock starts at its
        // position.
        EXPECT_EQ(in.Position(), static_cast<int64_t>(bytes.size()) * 8) << c.name;
        EXPECT_EQ(mb.quantiser, c.quantiser) << c.name;
        const bool intra = c.pictureType == kPictureI || (c.flags & kMbIntra) != 0;
        EXPECT_EQ((mb.flags & kMbIntra) != 0, intra) << c.name;
        for (int k = 0; k < 6; ++k) {
            const auto b = static_cast<std::size_t>(k);
            if (intra) {
                EXPECT_EQ(mb.dc[b], c.dc[b]) << c.name;
                EXPECT_EQ(work.coefficients[b][0], c.dc[b]) << c.name;
            } else {
                // Only the first four entries are luma vectors; for the chroma blocks this checks
                // entry 0 again.
                EXPECT_EQ(mb.vectorX[b < 4 ? b : 0], std::clamp(c.vx, -128, 127)) << c.name;
                // In an inter macroblock dc carries no stream value but the reciprocal of the DC
                // scaler for the quantiser, luma for blocks 0 to 3 and chroma for 4 and 5.
                EXPECT_EQ(mb.dc[b], DcReciprocal(b < 4 ? LumaDcScaler(c.quantiser)
                                                       : ChromaDcScaler(c.quantiser)))
                    << c.name;
            }
            ASSERT_EQ(work.counts[b], static_cast<int>(c.blocks[b].size())) << c.name;
            // In an intra block, position 0 belongs to the DC value, so the first run counts from
            // position 1.
            int position = intra ? 1 : 0;
            for (std::size_t i = 0; i < c.blocks[b].size(); ++i) {
                const int level = std::clamp(c.blocks[b][i].level, -255, 255);
                EXPECT_EQ(work.runs[b][i], c.blocks[b][i].run) << c.name;
                EXPECT_EQ(work.levels[b][i], level) << c.name;
                // The run is skipped first, then the coefficient takes one position itself. In an
                // inter block, the pairs (1,-1), (0,2), (31,1) land at scan positions 1, 2 and 34.
                position += c.blocks[b][i].run;
                // Runs can add up past the end of a block; the check keeps the scan table lookup
                // within its 64 positions.
                if (position < 64) {
                    EXPECT_EQ(work.coefficients[b][kZigzagScan[static_cast<std::size_t>(position)]],
                              level)
                        << c.name;
                }
                ++position;
            }
        }
        if (!intra) {
            EXPECT_EQ((mb.flags & kMbPatternPresent) != 0, mb.codedBlockPattern != 0) << c.name;
            // Entry 4 holds the chroma vector, derived from the luma vector as limited in the
            // stream and not from the case's own value.
            EXPECT_EQ(mb.vectorX[4], ChromaVector(4, std::clamp(c.vx, -128, 127))) << c.name;
        }
    }
}

// The codes here leave out the sign, which the writer appends as one more bit: (1,-1) has the code
// 011 and is written as 0111, and (0,2) has 0100 and is written as 01000.
TEST(WrapperMacroblock, CoefficientCodesAreTableB14) {
    // The codes of table zero (the whole table is checked with the MPEG-1
    // tables); the short codes of runs 1 to 9 once stood in wrong rows.
    struct Row {
        int run;
        int level;
        uint32_t code;
        int length;
    };
    const Row rows[] = {
        {0, 1, 0b11, 2},
        {1, 1, 0b011, 3},
        {0, 2, 0b0100, 4},
        {2, 1, 0b0101, 4},
        {0, 3, 0b00101, 5},
        {3, 1, 0b00111, 5},
        {4, 1, 0b00110, 5},
        {1, 2, 0b000110, 6},
        {5, 1, 0b000111, 6},
        {6, 1, 0b000101, 6},
        {7, 1, 0b000100, 6},
        {0, 4, 0b0000110, 7},
        {2, 2, 0b0000100, 7},
        {8, 1, 0b0000111, 7},
        {9, 1, 0b0000101, 7},
        {0, 40, 0b000000000010000, 15},
        {31, 1, 0b0000000000011011, 16},
        {2, 6, 0, 0},  // no code: escaped
    };
    for (const Row& r : rows) {
        const CoefficientCode c = CodeOf(r.run, r.level);
        // A length of 0 marks a pair without a code. The writer then has to use the escape form,
        // so a wrong zero here would lengthen the stream and a wrong nonzero would garble it.
        EXPECT_EQ(c.length, r.length) << r.run << " " << r.level;
        EXPECT_EQ(c.code, r.code) << r.run << " " << r.level;
    }
}

// With inner format 5 the reader does not expand the coefficients. It reports where their bytes
// lie and how many there are, in the slots of block 0 even though the coded block is number 4.
TEST(WrapperMacroblock, InnerFormatFiveKeepsTheCoefficientBytes) {
    const MacroblockCase& c = Cases()[4];  // block 4 coded
    std::vector<uint8_t> bytes;
    WriteOne(c, 5, &bytes);
    // The macroblock lies 8 bytes in. Copied into a stream of its final size:
    // GCC 12 at -O2 takes an insert at the end for a write past the first
    // 8 bytes (a false -Warray-bounds).
    std::vector<uint8_t> stream(8 + bytes.size(), 0xAB);
    std::copy(bytes.begin(), bytes.end(), stream.begin() + 8);
    BitReader in(stream);
    // Starting 8 bytes in tells an offset from the start of the input (12) apart from one counted
    // from the macroblock (4).
    in.Skip(64);
    MacroblockRecord mb;
    ReaderWorkArea work;
    ASSERT_TRUE(ReadMacroblock(in, kPictureP, 5, &mb, &work));
    // An offset into the reader's input, not an address: 8 bytes before the
    // macroblock and 4 of head and body; the codes take 4 + 5 + 17 + 2 bits,
    // 4 bytes.
    EXPECT_EQ(work.levels[0][0], 12);
    // The codes take 28 bits, rounded up to 4 bytes. With the 32 bits before them that makes 60,
    // and the padding brings the macroblock to 64.
    EXPECT_EQ(work.counts[0], 4);
    EXPECT_EQ(in.Position(), static_cast<int64_t>(stream.size()) * 8);
}

TEST(WrapperMacroblock, DataEndingInsideTheMacroblockIsReported) {
    std::vector<uint8_t> bytes;
    WriteOne(Cases()[2], 4, &bytes);
    // The whole macroblock is 12 bytes. Three bytes end after the second DC value. Nine bytes hold
    // all 69 bits of syntax but not the padding up to 96, and even that must be reported as
    // missing data.
    for (std::size_t cut : {std::size_t{3}, std::size_t{9}}) {
        BitReader in(std::span<const uint8_t>(bytes).first(cut));
        MacroblockRecord mb;
        ReaderWorkArea work;
        EXPECT_FALSE(ReadMacroblock(in, kPictureP, 4, &mb, &work)) << cut;
    }
}

}  // namespace
}  // namespace pv::codec::wrapper
