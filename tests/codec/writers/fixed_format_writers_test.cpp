// The H.263 and H.261 writers bit for bit: group-of-blocks headers and
// their order, skipped macroblocks, the intra DC byte, escapes, the first
// coefficient's short code, and the sizes and picture types each format
// cannot carry. The MPEG-1 code tables they share are checked whole.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "codec/mpeg1_vlc_tables.h"
#include "stream_building.h"

namespace pv::codec {
namespace {

using test::Bits;
using test::BuildStream;
using test::BuiltMacroblock;
using test::BuiltPicture;

BuiltPicture Uniform(int widthMb, int heightMb, uint8_t type, const BuiltMacroblock& mb) {
    BuiltPicture picture;
    picture.type = type;
    picture.macroblocks.assign(static_cast<std::size_t>(widthMb * heightMb), mb);
    return picture;
}

BuiltMacroblock IntraMacroblock(int dc) {
    BuiltMacroblock mb;
    mb.flags = kMbIntra;
    mb.dc.fill(dc);
    return mb;
}

std::string AllBits(const std::vector<uint8_t>& bytes) {
    return Bits(bytes, 0, bytes.size() * 8);
}

// The numbers that follow each occurrence of a start code in the bits.
std::vector<int> NumbersAfter(const std::string& bits, const std::string& startCode,
                              std::size_t numberBits) {
    std::vector<int> numbers;
    for (std::size_t at = bits.find(startCode); at != std::string::npos;
         at = bits.find(startCode, at + startCode.size())) {
        numbers.push_back(std::stoi(bits.substr(at + startCode.size(), numberBits), nullptr, 2));
    }
    return numbers;
}

const std::string kH263GroupStart = "00000000000000001";  // 17 bits
const std::string kH261GroupStart = "0000000000000001";   // 16 bits
constexpr std::size_t kH263HeaderBits = 50;
constexpr std::size_t kH261HeaderBits = 32;

TEST(FixedFormatSizes, OnlyTheFormatsPictureSizesAreCarried) {
    struct Row {
        int code;
        int widthMb;
        int heightMb;
        bool carried;
    };
    const Row rows[] = {
        {3, 8, 6, true},   {3, 11, 9, true},   {3, 22, 18, true},  {3, 44, 36, true},
        {3, 88, 72, true}, {3, 45, 36, false}, {3, 20, 15, false}, {3, 11, 10, false},
        {2, 11, 9, true},  {2, 22, 18, true},  {2, 44, 36, false}, {2, 8, 6, false},
        {2, 22, 9, false}, {4, 20, 15, true},  {6, 45, 36, true},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(WriterCarriesSize(static_cast<int8_t>(r.code), r.widthMb, r.heightMb), r.carried)
            << "code " << r.code << " " << r.widthMb << "x" << r.heightMb;
    }
    // A writer handed such a size anyway writes nothing at all.
    for (int code : {2, 3}) {
        EXPECT_TRUE(BuildStream(test::WriterParams(20, 15),
                                {Uniform(20, 15, kPictureI, IntraMacroblock(100))},
                                static_cast<int8_t>(code))
                        .empty())
            << code;
    }
}

TEST(FixedFormatPictures, BPicturesAreLeftOut) {
    BuiltMacroblock forward;
    forward.vx[0] = 2;
    for (const auto& [code, w, h] : {std::tuple{2, 11, 9}, std::tuple{3, 8, 6}}) {
        EXPECT_TRUE(BuildStream(test::WriterParams(w, h), {Uniform(w, h, kPictureB, forward)},
                                static_cast<int8_t>(code))
                        .empty())
            << code;
    }
}

TEST(H263Writer, QcifHasAGroupHeaderBeforeEveryRowButTheFirst) {
    const auto bytes = BuildStream(test::WriterParams(11, 9),
                                   {Uniform(11, 9, kPictureI, IntraMacroblock(100))}, 3);
    const std::string bits = AllBits(bytes);
    EXPECT_EQ(bits.substr(0, 22), "0000000000000000100000");
    EXPECT_EQ(bits.substr(35, 3), "010");  // source format QCIF
    EXPECT_EQ(NumbersAfter(bits.substr(22), kH263GroupStart, 5),
              (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST(H263Writer, FourCifGroupsTakeTwoRows) {
    const auto bytes = BuildStream(test::WriterParams(44, 36),
                                   {Uniform(44, 36, kPictureI, IntraMacroblock(100))}, 3);
    std::vector<int> expected;
    for (int gn = 1; gn < 18; ++gn) {
        expected.push_back(gn);
    }
    EXPECT_EQ(NumbersAfter(AllBits(bytes).substr(22), kH263GroupStart, 5), expected);
}

TEST(H263Writer, IntraDcBytes) {
    // The DC byte is DC / 8; 128 is not a code (255 stands for it), nor is
    // 0, and 255 does not fit.
    struct Row {
        int dc;
        std::string byte;
    };
    const Row rows[] = {{128, "11111111"}, {255, "11111110"}, {1, "00000001"},
                        {0, "00000001"},   {300, "11111110"}, {127, "01111111"}};
    for (const Row& r : rows) {
        const auto bytes = BuildStream(test::WriterParams(8, 6),
                                       {Uniform(8, 6, kPictureI, IntraMacroblock(r.dc))}, 3);
        // MCBPC 1 and intra CBPY 0011 of the first macroblock, then its DC.
        EXPECT_EQ(Bits(bytes, kH263HeaderBits, 5), "10011") << r.dc;
        EXPECT_EQ(Bits(bytes, kH263HeaderBits + 5, 8), r.byte) << r.dc;
    }
}

TEST(H263Writer, SkippedMacroblocksCostOneBit) {
    BuiltMacroblock still;  // forward, zero vector, no coefficients
    const auto bytes = BuildStream(test::WriterParams(8, 6), {Uniform(8, 6, kPictureP, still)}, 3);
    // The first row: eight COD bits, zero bits to the byte, the next group.
    EXPECT_EQ(Bits(bytes, kH263HeaderBits, 8), "11111111");
    EXPECT_EQ(Bits(bytes, kH263HeaderBits + 8, 6), "000000");
    EXPECT_EQ(Bits(bytes, 64, 17 + 5), kH263GroupStart + "00001");
}

TEST(H263Writer, LevelsBeyondTheTableTakeTheEscape) {
    BuiltMacroblock mb;
    mb.blocks[0] = {{0, 13}, {0, -1}};
    BuiltPicture picture = Uniform(8, 6, kPictureP, BuiltMacroblock{});
    picture.macroblocks[0] = mb;
    const auto bytes = BuildStream(test::WriterParams(8, 6), {picture}, 3);
    // COD 0, MCBPC 1, inter CBPY of block 0 alone (1011), two zero vector
    // differences.
    EXPECT_EQ(Bits(bytes, kH263HeaderBits, 8), "01101111");
    // (0, 13), not the last: escape, LAST 0, RUN 0, LEVEL 13 in 22 bits;
    // then the last (0, -1) from the table with its sign.
    EXPECT_EQ(Bits(bytes, kH263HeaderBits + 8, 22),
              "0000011"
              "0"
              "000000"
              "00001101");
    EXPECT_EQ(Bits(bytes, kH263HeaderBits + 30, 5), "01111");
}

TEST(H263Writer, QuantiserChangesTravelAsDquant) {
    BuiltMacroblock first;
    first.blocks[0] = {{0, 1}};
    BuiltMacroblock second = first;
    second.quantiser = 7;
    BuiltPicture picture = Uniform(8, 6, kPictureP, BuiltMacroblock{});
    picture.macroblocks[0] = first;
    picture.macroblocks[1] = second;
    const auto bytes = BuildStream(test::WriterParams(8, 6), {picture}, 3);
    // The first macroblock: COD, MCBPC, CBPY, two vectors, one event (0111
    // and the sign): 13 bits. The second: COD 0, MCBPC of inter + DQUANT
    // (cbpc 0: 011), CBPY 1011, DQUANT +2 (11).
    EXPECT_EQ(Bits(bytes, kH263HeaderBits + 13, 10),
              "0"
              "011"
              "1011"
              "11");
}

TEST(H261Writer, QcifGroupsAreOneThreeAndFive) {
    const auto bytes = BuildStream(test::WriterParams(11, 9),
                                   {Uniform(11, 9, kPictureI, IntraMacroblock(100))}, 2);
    const std::string bits = AllBits(bytes);
    EXPECT_EQ(bits.substr(0, 20), "00000000000000010000");
    EXPECT_EQ(NumbersAfter(bits.substr(20), kH261GroupStart, 4), (std::vector<int>{1, 3, 5}));
}

TEST(H261Writer, CifGroupsComeInTheirOwnOrder) {
    // Macroblocks arrive in raster order, where the two groups of a row of
    // groups interleave; the stream has group 1 whole, then 2, ... 12.
    const auto bytes = BuildStream(test::WriterParams(22, 18),
                                   {Uniform(22, 18, kPictureI, IntraMacroblock(100))}, 2);
    const std::string bits = AllBits(bytes);
    std::vector<int> expected;
    for (int gn = 1; gn <= 12; ++gn) {
        expected.push_back(gn);
    }
    EXPECT_EQ(NumbersAfter(bits.substr(20), kH261GroupStart, 4), expected);
    // Inside a group every macroblock follows the one before: MBA
    // difference 1 (code 1), intra MTYPE with MQUANT.
    const std::size_t first = bits.find(kH261GroupStart, 20) + 16 + 4 + 5 + 1;
    EXPECT_EQ(bits.substr(first, 1 + 7 + 5),
              "1"
              "0000001"
              "00101");
}

TEST(H261Writer, AStillPictureWritesTheLastMacroblockOfEachGroupRow) {
    const auto bytes =
        BuildStream(test::WriterParams(11, 9), {Uniform(11, 9, kPictureP, BuiltMacroblock{})}, 2);
    const std::string bits = AllBits(bytes);
    // Each group: MBA difference 11 (00001010) to macroblocks 11, 22 and 33,
    // each motion compensated without coefficients (MTYPE 000000001) and
    // zero vector differences.
    const std::string still =
        "00001010"
        "000000001"
        "1"
        "1";
    const std::size_t group = bits.find(kH261GroupStart, 20) + 16 + 4 + 5 + 1;
    EXPECT_EQ(bits.substr(group, 3 * still.size()), still + still + still);
    EXPECT_EQ(NumbersAfter(bits.substr(20), kH261GroupStart, 4), (std::vector<int>{1, 3, 5}));
}

TEST(H261Writer, MacroblockSyntax) {
    struct Row {
        const char* what;
        BuiltMacroblock mb;
        std::string bits;  // after the group header, MBA 1 first
    };
    BuiltMacroblock plusOne;
    plusOne.blocks[0] = {{0, 1}};
    BuiltMacroblock moving;
    moving.vx[0] = 6;  // three whole samples, from half ones
    moving.vy[0] = 3;  // toward zero: 1 (up would leave the picture)
    BuiltMacroblock intra = IntraMacroblock(100);
    intra.blocks[0] = {{0, 1}};
    const Row rows[] = {
        // MTYPE with MQUANT, CBP and coefficients; MQUANT 5; zero vector
        // differences; CBP of block 0 (1010); the first (0, +1) as 10; EOB.
        {"single first coefficient", plusOne,
         "1"
         "0000000001"
         "00101"
         "1"
         "1"
         "1010"
         "10"
         "10"},
        // Vector only: MTYPE without CBP, MVD +3 (00010) and +1 (010).
        {"vector alone", moving,
         "1"
         "000000001"
         "00010"
         "010"},
        // Intra: MTYPE, MQUANT, then the DC byte, (0, +1) as 110, EOB; no
        // MVD and no CBP.
        {"intra", intra,
         "1"
         "0000001"
         "00101"
         "01100100"
         "110"
         "10"},
    };
    for (const Row& r : rows) {
        BuiltPicture picture = Uniform(11, 9, kPictureP, BuiltMacroblock{});
        picture.macroblocks[0] = r.mb;
        const std::string bits = AllBits(BuildStream(test::WriterParams(11, 9), {picture}, 2));
        EXPECT_EQ(bits.substr(kH261HeaderBits + 16 + 4 + 5 + 1, r.bits.size()), r.bits) << r.what;
    }
}

std::string CodeBits(mpeg1::VlcCode c) {
    std::string bits;
    for (int i = c.length - 1; i >= 0; --i) {
        bits += ((c.code >> i) & 1) != 0 ? '1' : '0';
    }
    return bits;
}

// No code is a prefix of another, and the codes with `unused` (the
// prefixes no code may start with) fill the whole code space: a code typed
// wrong breaks one or the other.
void ExpectPrefixCode(const std::vector<std::string>& codes, const std::vector<std::string>& unused,
                      const char* what) {
    constexpr int kDepth = 24;
    uint64_t space = 0;
    for (const std::string& prefix : unused) {
        space += uint64_t{1} << (kDepth - prefix.size());
    }
    for (std::size_t i = 0; i < codes.size(); ++i) {
        space += uint64_t{1} << (kDepth - codes[i].size());
        for (std::size_t j = 0; j < codes.size(); ++j) {
            if (i != j) {
                EXPECT_NE(codes[j].rfind(codes[i], 0), 0u)
                    << what << ": " << codes[i] << " begins " << codes[j];
            }
        }
    }
    EXPECT_EQ(space, uint64_t{1} << kDepth) << what;
}

TEST(Mpeg1CodeTables, AreCompletePrefixCodes) {
    // DCT coefficients, each with both signs, the end of block and the
    // escape; nothing starts with twelve zeros.
    std::vector<std::string> dct = {"10", "000001"};
    for (int run = 0; run <= mpeg1::kDctMaxRun; ++run) {
        for (int level = 1; level <= mpeg1::kDctMaxLevel; ++level) {
            const mpeg1::VlcCode c = mpeg1::DctCoefficient(run, level);
            if (c.length != 0) {
                dct.push_back(CodeBits(c) + "0");
                dct.push_back(CodeBits(c) + "1");
            }
        }
    }
    EXPECT_EQ(dct.size(), 2 + 2 * mpeg1::DctCoefficientCount());
    ExpectPrefixCode(dct, {"000000000000"}, "dct coefficients");

    // Coded block patterns 0..63; nothing starts with nine zeros.
    std::vector<std::string> patterns;
    for (int p = 0; p < 64; ++p) {
        patterns.push_back(CodeBits(mpeg1::CodedBlockPattern(p)));
    }
    ExpectPrefixCode(patterns, {"000000000"}, "coded block pattern");

    // Address increments 1..33, the escape and the stuffing; the codes
    // 0000 0001 001 to 110, those after 0000 0010 and after eight zeros are
    // unused.
    std::vector<std::string> increments = {"00000001000", "00000001111", "00000001001",
                                           "00000001010", "00000001011", "00000001100",
                                           "00000001101", "00000001110"};
    for (int i = 1; i <= 33; ++i) {
        increments.push_back(CodeBits(mpeg1::AddressIncrement(i)));
    }
    ExpectPrefixCode(increments, {"00000000", "00000010"}, "address increment");

    // DC sizes 0..11 of both kinds; the last code of each is all ones.
    std::vector<std::string> luminance;
    std::vector<std::string> chrominance;
    for (int size = 0; size <= 11; ++size) {
        luminance.push_back(CodeBits(mpeg1::DcSizeLuminance(size)));
        chrominance.push_back(CodeBits(mpeg1::DcSizeChrominance(size)));
    }
    ExpectPrefixCode(luminance, {}, "dc size luminance");
    ExpectPrefixCode(chrominance, {}, "dc size chrominance");
}

}  // namespace
}  // namespace pv::codec
