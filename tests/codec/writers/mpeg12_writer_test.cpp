// The MPEG-1 and MPEG-2 writers bit for bit: header sizes, the frame rate
// code, the time code, the picture coding extension, and the mended cases
// (a not-coded picture, a pattern flag without coefficients, matrix entries
// of 0), escapes and address increments beyond 33.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codec/writers/mpeg12_writer.h"
#include "stream_building.h"

namespace pv::codec {
namespace {

using test::Bits;
using test::BuildStream;
using test::BuiltMacroblock;
using test::BuiltPicture;

SequenceParams MpegParams(int widthMb, int heightMb, bool matrices) {
    SequenceParams p = test::WriterParams(widthMb, heightMb);
    p.matricesPresent = matrices ? 1 : 0;
    p.intraMatrix.fill(16);
    p.nonIntraMatrix.fill(16);
    return p;
}

// Byte offset of the first start code `code` (0x000001xx) at or after `from`.
std::size_t FindStartCode(const std::vector<uint8_t>& bytes, uint8_t code, std::size_t from = 0) {
    for (std::size_t i = from; i + 3 < bytes.size(); ++i) {
        if (bytes[i] == 0 && bytes[i + 1] == 0 && bytes[i + 2] == 1 && bytes[i + 3] == code) {
            return i;
        }
    }
    return std::string::npos;
}

BuiltPicture MpegPicture(int widthMb, int heightMb, uint8_t type, const BuiltMacroblock& mb) {
    BuiltPicture picture;
    picture.type = type;
    picture.macroblocks.assign(static_cast<std::size_t>(widthMb * heightMb), mb);
    return picture;
}

TEST(Mpeg12WriterHeaders, SequenceHeaderSizes) {
    struct Row {
        int code;
        bool matrices;
        std::size_t bytes;
    };
    // MPEG-1: 12 bytes, 140 with the two matrices; MPEG-2 adds the
    // sequence extension (10) and the display extension (12).
    const Row rows[] = {{0, false, 12}, {0, true, 140}, {1, false, 34}, {1, true, 162}};
    for (const Row& r : rows) {
        const auto bytes =
            BuildStream(MpegParams(22, 18, r.matrices), {}, static_cast<int8_t>(r.code));
        EXPECT_EQ(bytes.size(), r.bytes) << r.code << (r.matrices ? " with matrices" : "");
    }
}

TEST(Mpeg12WriterHeaders, FrameRateCodeOnlyForExactRates) {
    const std::pair<double, int> rows[] = {{23.976, 1}, {24.0, 2}, {25.0, 3},          {29.97, 4},
                                           {30.0, 5},   {50.0, 6}, {59.94, 7},         {60.0, 8},
                                           {25.001, 4}, {12.5, 4}, {30000.0 / 1001, 4}};
    for (const auto& [rate, code] : rows) {
        EXPECT_EQ(Mpeg12Writer::FrameRateCode(rate), code) << rate;
    }
    // In the header: the low half of byte 7.
    EXPECT_EQ(BuildStream(MpegParams(22, 18, false), {}, 0)[7] & 0x0F, 3);
}

TEST(Mpeg12WriterHeaders, GroupAndPictureHeaders) {
    BuiltMacroblock intra;
    intra.flags = kMbIntra;
    intra.dc.fill(128);
    BuiltMacroblock still;
    for (int code : {0, 1}) {
        const auto bytes =
            BuildStream(MpegParams(2, 2, false),
                        {MpegPicture(2, 2, kPictureI, intra), MpegPicture(2, 2, kPictureP, still)},
                        static_cast<int8_t>(code));
        const std::size_t group = FindStartCode(bytes, 0xB8);
        ASSERT_NE(group, std::string::npos) << code;
        // Picture 0: drop frame 0, a time code of the marker bit alone,
        // closed_gop and broken_link 0.
        EXPECT_EQ(Bits(bytes, (group + 4) * 8, 32), "00000000000010000000000000000000") << code;
        const std::size_t first = FindStartCode(bytes, 0x00, group);
        const std::size_t second = FindStartCode(bytes, 0x00, first + 4);
        ASSERT_NE(second, std::string::npos) << code;
        // Coding types 1 (I) and 2 (P).
        EXPECT_EQ(Bits(bytes, (first + 4) * 8 + 10, 3), "001") << code;
        EXPECT_EQ(Bits(bytes, (second + 4) * 8 + 10, 3), "010") << code;
        // An I picture header is 8 bytes, a P picture header 9 (the f_code:
        // 4 for MPEG-1, 7 for MPEG-2).
        const std::size_t afterI = code == 0 ? FindStartCode(bytes, 0x01, first) : first + 8;
        EXPECT_EQ(afterI, first + 8) << code;
        // After temporal reference, type and vbv_delay: full_pel 0, f_code.
        EXPECT_EQ(Bits(bytes, (second + 4) * 8 + 29, 4), code == 0 ? "0100" : "0111");
        if (code == 1) {
            // The picture coding extension: 68 bits, then 4 zero bits and
            // the first slice.
            EXPECT_EQ(FindStartCode(bytes, 0xB5, first + 8), first + 8);
            EXPECT_EQ(FindStartCode(bytes, 0x01, first + 8), first + 8 + 9);
            EXPECT_EQ(Bits(bytes, (first + 8) * 8 + 68, 4), "0000");
        }
    }
}

TEST(Mpeg12WriterMended, NotCodedPictureIsASkippedPPicture) {
    BuiltMacroblock intra;
    intra.flags = kMbIntra;
    for (int code : {0, 1}) {
        const auto bytes = BuildStream(
            MpegParams(4, 2, false),
            {MpegPicture(4, 2, kPictureI, intra), MpegPicture(4, 2, kPictureNotCoded, {})},
            static_cast<int8_t>(code));
        const std::size_t group = FindStartCode(bytes, 0xB8);
        const std::size_t second =
            FindStartCode(bytes, 0x00, FindStartCode(bytes, 0x00, group) + 4);
        ASSERT_NE(second, std::string::npos);
        // Picture type 2, never the D picture (MPEG-1) or reserved (MPEG-2) 4.
        EXPECT_EQ(Bits(bytes, (second + 4) * 8 + 10, 3), "010") << code;
        // Each row a slice: the first macroblock and, three further, the
        // last, both motion compensated, unchanged, with zero vectors.
        const std::size_t slice = FindStartCode(bytes, 0x01, second);
        ASSERT_NE(slice, std::string::npos);
        EXPECT_EQ(Bits(bytes, (slice + 4) * 8 + 6, 16),
                  "1"
                  "001"
                  "1"
                  "1"
                  "010"
                  "001"
                  "1"
                  "1"
                  "00")
            << code;
        EXPECT_NE(FindStartCode(bytes, 0x02, slice), std::string::npos) << code;
    }
}

TEST(Mpeg12WriterMended, MacroblockTypeFollowsTheCoefficients) {
    // A P macroblock that claims a pattern but has no coefficients: MC not
    // coded (001), never a coded type with an empty pattern.
    BuiltMacroblock claimed;
    claimed.flags = kMbForward | kMbPatternPresent;
    BuiltMacroblock coded;
    coded.blocks[1] = {{0, 1}};
    BuiltPicture picture = MpegPicture(2, 1, kPictureP, claimed);
    picture.macroblocks[1] = coded;
    const auto bytes = BuildStream(MpegParams(2, 1, false), {picture}, 0);
    const std::size_t slice = FindStartCode(bytes, 0x01);
    ASSERT_NE(slice, std::string::npos);
    // Quantiser 5 and extra bit 0; increment 1, type 001, vectors 0 0; then
    // increment 1, MC coded (1), vectors, the pattern of block 1 (1011),
    // (0, +1) as 10 and end of block 10.
    const std::string expected =
        "00101"
        "0"
        "1"
        "001"
        "1"
        "1"
        "1"
        "1"
        "1"
        "1"
        "1011"
        "10"
        "10";
    EXPECT_EQ(Bits(bytes, (slice + 4) * 8, expected.size()), expected);
}

TEST(Mpeg12WriterMended, MatrixEntriesAreAtLeastOne) {
    SequenceParams params = MpegParams(2, 2, true);
    params.intraMatrix[0] = 0;
    const auto bytes = BuildStream(params, {}, 0);
    // After 94 bits of fields: load_intra_quantiser_matrix, then the first
    // entry: 1, not 0.
    EXPECT_EQ(Bits(bytes, 94, 1 + 8),
              "1"
              "00000001");
}

TEST(Mpeg12WriterMacroblocks, EscapesOfBothFormats) {
    BuiltMacroblock big;
    big.blocks[0] = {{3, 200}};
    for (int code : {0, 1}) {
        const auto bytes = BuildStream(MpegParams(1, 1, false), {MpegPicture(1, 1, kPictureP, big)},
                                       static_cast<int8_t>(code));
        const std::size_t slice = FindStartCode(bytes, 0x01);
        ASSERT_NE(slice, std::string::npos);
        // Increment, MC coded, vectors, pattern of block 0 (1010), then the
        // escape with run 3.
        const std::size_t at = (slice + 4) * 8 + 6 + 1 + 1 + 2 + 4;
        const std::string level = code == 0 ? std::string(
                                                  "00000000"
                                                  "11001000")
                                            : std::string("000011001000");
        EXPECT_EQ(Bits(bytes, at, 12 + level.size()),
                  "000001"
                  "000011" +
                      level)
            << code;
    }
}

TEST(Mpeg12WriterMacroblocks, SkippedBMacroblocksBeyond33UseTheEscape) {
    // A row of 35 identical B macroblocks: the first and last are written,
    // the 33 between are skipped, so the last has an increment of 34.
    BuiltMacroblock forward;
    const auto bytes = BuildStream(MpegParams(35, 1, false),
                                   {MpegPicture(35, 1, kPictureI, BuiltMacroblock{kMbIntra}),
                                    MpegPicture(35, 1, kPictureB, forward)},
                                   0);
    const std::size_t group = FindStartCode(bytes, 0xB8);
    const std::size_t bPicture = FindStartCode(bytes, 0x00, FindStartCode(bytes, 0x00, group) + 4);
    const std::size_t slice = FindStartCode(bytes, 0x01, bPicture);
    ASSERT_NE(slice, std::string::npos);
    const std::string expected =
        "1"
        "0010"
        "1"
        "1"
        "00000001000"
        "1"
        "0010"
        "1"
        "1";
    EXPECT_EQ(Bits(bytes, (slice + 4) * 8 + 6, expected.size()), expected);
}

}  // namespace
}  // namespace pv::codec
