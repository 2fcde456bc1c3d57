// The compact MPEG-4 writer (format code 5): its short layer header and group
// header bit for bit, its macroblocks (compact header, byte-aligned texture),
// and the texture copied from an uncoded wrapper source equal to the texture
// it codes itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "codec/wrapper/wrapper_macroblock.h"
#include "codec/writers/mpeg4_writer.h"
#include "stream_building.h"

namespace pv::codec {
namespace {

using test::Bits;
using test::BuildStream;
using test::BuiltMacroblock;
using test::BuiltPicture;

SequenceParams CompactParams(int widthMb, int heightMb, double rate) {
    return test::WriterParams(widthMb, heightMb, rate, 2);
}

std::string Binary(uint32_t value, int bits) {
    std::string s;
    for (int i = bits - 1; i >= 0; --i) {
        s += ((value >> i) & 1) != 0 ? '1' : '0';
    }
    return s;
}

// Bit position of the first VOP header's first bit after its start code.
std::size_t AfterVopStart(const std::vector<uint8_t>& bytes) {
    const std::vector<uint8_t> code = {0, 0, 1, 0xB6};
    const auto at = std::search(bytes.begin(), bytes.end(), code.begin(), code.end());
    return static_cast<std::size_t>(at - bytes.begin() + 4) * 8;
}

TEST(CompactWriter, LayerHeaderHoldsOnlyTimeScaleRateAndSize) {
    struct Case {
        double rate;
        uint32_t increment;
    };
    for (const Case& c : {Case{25.0, 1200}, Case{29.97, 1001}, Case{30.0, 1000}}) {
        const auto bytes = BuildStream(CompactParams(22, 18, c.rate), {}, 5);
        ASSERT_EQ(bytes.size(), 16u) << c.rate;
        EXPECT_EQ(Bits(bytes, 0, 64), Binary(0x100, 32) + Binary(0x120, 32));
        EXPECT_EQ(Bits(bytes, 64, 64), "1" + Binary(30000, 16) + "11" + Binary(c.increment, 15) +
                                           "1" + Binary(352, 13) + "1" + Binary(288, 13) + "01")
            << c.rate;
    }
}

TEST(CompactWriter, GroupHeaderOpenWithoutTextAndMarkedCompact) {
    SequenceParams p = CompactParams(22, 18, 25.0);
    PictureInfo info;
    info.ticks = 0;
    ReaderWorkArea work;
    Mpeg4VisualWriter writer(&p, &info, &work, 5);
    std::vector<uint8_t> out(64);
    writer.SetOutput(out);
    writer.WriteSequenceHeader();
    const std::size_t start = writer.BitCount() / 8;
    writer.WriteGroupHeader("camera 1");
    writer.AlignAndFlush();
    const std::size_t end = writer.bitsWritten() / 8;
    const std::vector<uint8_t> group(out.begin() + static_cast<std::ptrdiff_t>(start),
                                     out.begin() + static_cast<std::ptrdiff_t>(end));
    // Time code 0:00:00, closed_gov 0, broken_link 0, stuffing 0111.
    EXPECT_EQ(Bits(group, 0, 56),
              Binary(0x1B3, 32) + "00000" + "000000" + "1" + "000000" + "0" + "0" + "0111");
    // User data: the parameter block at once (no text block), its duration
    // field with the compact bit; two picture types with mode detail 1 leave
    // the mode byte out.
    ASSERT_EQ(group.size(), 7u + 4 + 7);
    EXPECT_EQ(std::vector<uint8_t>(group.begin() + 7, group.end()),
              (std::vector<uint8_t>{0, 0, 1, 0xB2, 0xF0, 0xC0, 0x80, 0x84, 0xB0, 22, 18}));
}

// An I picture of one intra macroblock whose DCs equal their predictions:
// I-VOP MCBPC 1, ac_pred_flag 0, intra CBPY 0011, six DC sizes of 0, then the
// alignment to the byte (0 bits and a 1).
TEST(CompactWriter, IntraMacroblockEndsOnAByteBoundary) {
    BuiltPicture picture;
    picture.type = kPictureI;
    BuiltMacroblock mb;
    mb.flags = kMbIntra;
    mb.quantiser = 5;
    mb.dc = {102, 102, 102, 102, 114, 114};  // 1024 / scaler 10 and 9
    picture.macroblocks.assign(4, mb);
    const auto bytes = BuildStream(CompactParams(2, 2, 25.0), {picture}, 5);
    // VOP: type 00, modulo 0, marker, 15-bit time, marker, coded 1,
    // intra_dc_vlc_thr 000, quantiser 00101.
    const std::size_t vop = AfterVopStart(bytes);
    EXPECT_EQ(Bits(bytes, vop, 29),
              "00"
              "0"
              "1" +
                  Binary(0, 15) +
                  "1"
                  "1"
                  "000"
                  "00101");
    const std::size_t first = vop + 29;
    EXPECT_EQ(Bits(bytes, first, 22),
              "1"
              "0"
              "0011"
              "011011011011"
              "11"
              "11");
    EXPECT_EQ((first + 22) % 8, 3u);
    EXPECT_EQ(Bits(bytes, first + 22, 5), "00001");
}

// A P picture: a not-coded macroblock is the single bit 1; a coded one has
// not_coded 0 and its header, vector and the texture after the alignment.
TEST(CompactWriter, PMacroblocksSkipInOneBitAndCarryTheirTexture) {
    BuiltPicture picture;
    picture.type = kPictureP;
    BuiltMacroblock skipped;
    skipped.flags = kMbForward;
    BuiltMacroblock coded;
    coded.flags = kMbForward;
    coded.blocks[4] = {{0, 1}};  // Cb: run 0, level 1: wrapper code 11, sign 0
    picture.macroblocks = {skipped, coded, skipped, skipped};
    const auto bytes = BuildStream(CompactParams(2, 2, 25.0), {picture}, 5);
    // P VOP header: 29 bits as for I plus the rounding type and f_code.
    const std::size_t first = AfterVopStart(bytes) + 33;
    // Skipped; coded: not_coded 0, MCBPC inter cbpc 10 (0010), inter CBPY
    // of the complemented luminance pattern 1111 (11), zero vector (1, 1).
    EXPECT_EQ(Bits(bytes, first, 10),
              "1"
              "0"
              "0010"
              "11"
              "1"
              "1");
    const std::size_t aligned = (first + 10 + 7) / 8 * 8;
    ASSERT_GT(aligned, first + 10);
    EXPECT_EQ(Bits(bytes, first + 10, aligned - first - 10),
              std::string(aligned - first - 11, '0') + "1");
    // Texture: 11 0 (the coefficient), 10 (end of block), 1 bits to the byte.
    EXPECT_EQ(Bits(bytes, aligned, 8), "11010111");
    // The last two macroblocks are skipped.
    EXPECT_EQ(Bits(bytes, aligned + 8, 2), "11");
}

// The texture copied from the reader's input (a wrapper source with inner
// code 5: a byte offset and a byte count in the work area) is the texture
// the writer codes from the run/level lists of any other source.
TEST(CompactWriter, CopiedTextureEqualsCodedTexture) {
    BuiltMacroblock mb;
    mb.flags = kMbIntra;
    mb.quantiser = 8;
    mb.dc = {60, 70, 80, 90, 100, 110};
    mb.blocks[0] = {{0, 3}, {2, -1}, {40, 7}};  // the last one escaped
    mb.blocks[3] = {{5, 300}};                  // beyond a byte: limited to 255
    mb.blocks[5] = {{0, -1}};

    auto write = [&](uint8_t format, std::span<const uint8_t> input, int offset, int count) {
        SequenceParams p = CompactParams(2, 2, 25.0);
        p.format = format;
        PictureInfo info;
        info.type = kPictureI;
        info.quantSum = mb.quantiser;
        ReaderWorkArea work;
        Mpeg4VisualWriter writer(&p, &info, &work, 5);
        std::vector<uint8_t> out(256);
        writer.SetOutput(out);
        writer.SetReaderInput(input);
        writer.WritePictureHeader();
        MacroblockRecord record;
        test::FillRecords(mb, 0, 0, &record, &work);
        if (format != kFormatMpeg4Visual) {
            work.levels[0][0] = offset;
            work.counts[0] = count;
        }
        MacroblockIndexEntry entry;
        writer.WriteMacroblock(nullptr, nullptr, nullptr, nullptr, &record, &entry);
        EXPECT_EQ(writer.pendingBits(), 0);
        out.resize(static_cast<std::size_t>(writer.bitsWritten() / 8));
        return out;
    };

    // The wrapper reader's input: something before the texture, the texture
    // as the wrapper writer codes it (padded with 1 bits), something after.
    SequenceParams p = CompactParams(2, 2, 25.0);
    PictureInfo info;
    ReaderWorkArea work;
    MacroblockRecord record;
    test::FillRecords(mb, 0, 0, &record, &work);
    Mpeg4VisualWriter texture(&p, &info, &work, 5);
    std::vector<uint8_t> input(64, 0xA5);
    texture.SetOutput(std::span<uint8_t>(input).subspan(5));
    wrapper::WriteCoefficients(texture, work, record.codedBlockPattern);
    texture.PutBits((8 - texture.pendingBits() % 8) % 8, 0xFF);
    texture.AlignAndFlush();
    const int count = static_cast<int>(texture.bitsWritten() / 8);

    const auto coded = write(kFormatMpeg4Visual, {}, 0, 0);
    const auto copied = write(0x45, input, 5, count);
    EXPECT_EQ(copied, coded);
    ASSERT_GE(coded.size(), static_cast<std::size_t>(count));
    EXPECT_TRUE(std::equal(coded.end() - count, coded.end(), input.begin() + 5));

    // Offsets and counts outside the reader's input copy only what is
    // inside it.
    const auto partial = write(0x45, input, 60, count);
    EXPECT_EQ(partial.size(), coded.size() - static_cast<std::size_t>(count) + 4);
    EXPECT_EQ(write(0x45, input, 64, count).size(), coded.size() - static_cast<std::size_t>(count));
    EXPECT_EQ(write(0x45, input, -1, count).size(), coded.size() - static_cast<std::size_t>(count));
}

}  // namespace
}  // namespace pv::codec
