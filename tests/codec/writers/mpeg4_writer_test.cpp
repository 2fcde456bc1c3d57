// The MPEG-4 visual writer: its headers bit for bit, valid VOP times, and
// macroblocks read back by the codec's own reader as they were written.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codec/mpeg4_reader.h"
#include "codec/picture_parser.h"
#include "codec/picture_split.h"
#include "codec/writers/mpeg4_writer.h"
#include "stream_building.h"

namespace pv::codec {
namespace {

using test::Bits;
using test::BuildStream;
using test::BuiltMacroblock;
using test::BuiltPicture;

// The sequence headers alone.
std::vector<uint8_t> SequenceHeader(const SequenceParams& params) {
    // An empty picture list leaves the headers that BuildStream puts ahead of the first picture.
    // Tests below use the size of this result as the byte offset of the first VOP, which works
    // because the headers end on a byte boundary.
    return BuildStream(params, {}, 4);
}

// Two start codes of four bytes, each followed by one byte of content: 2 * (4 + 1) = 10.
constexpr std::size_t kVolStart = 10;  // after the visual object sequence and object headers

TEST(Mpeg4WriterHeaders, SequenceHeadersWithoutMatrices) {
    const auto bytes = SequenceHeader(test::WriterParams(11, 9, 29.97, 2));
    // The layer's 21 bytes count from the video object start code 00 00 01 00 and include the
    // layer start code 00 00 01 20 and the closing stuffing.
    ASSERT_EQ(bytes.size(), kVolStart + 21);
    const std::vector<uint8_t> prefix = {0,    0, 1, 0xB0, 0x01, 0, 0, 1, 0xB5,
                                         0x09, 0, 0, 1,    0x00, 0, 0, 1, 0x20};
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 18), prefix);
    // quarter_sample 0, complexity estimation disabled, resync markers
    // enabled, four 0 bits, stuffing 0111.
    EXPECT_EQ(Bits(bytes, bytes.size() * 8 - 11, 11), "01000000111");
    // Size and rate as a reader sees them.
    SequenceParams read = DefaultSequenceParams(kFormatMpeg4Visual, 0);
    PictureInfo info;
    ReaderWorkArea work;
    Mpeg4VisualReader reader(&read, &info, &work);
    reader.SetInput(bytes);
    EXPECT_EQ(reader.ReadSequenceHeader(nullptr), kDone);
    EXPECT_EQ(read.widthMb, 11);
    EXPECT_EQ(read.heightMb, 9);
    // The rate asked for was 29.97, but the stream holds a fraction, so the reader returns 30000 /
    // 1001 = 29.97002997... and the comparison must use the fraction.
    EXPECT_DOUBLE_EQ(read.rate, 30000.0 / 1001.0);
    EXPECT_EQ(reader.timeResolution(), 30000);
}

TEST(Mpeg4WriterHeaders, ProfileLevelFollowsThePictureSize) {
    struct Case {
        int widthMb, heightMb;
        uint8_t level;
    };
    // The sizes come to 99, 396, 1200, 1620 and 3600 macroblocks, and each gets a higher level
    // than the one before. The rate stays at 25, so only the size can move the level.
    for (const Case& c : {Case{11, 9, 0x01}, Case{22, 18, 0x03}, Case{40, 30, 0x04},
                          Case{45, 36, 0x05}, Case{80, 45, 0x06}}) {
        // Index 4 is the byte right after the four-byte start code 00 00 01 B0, the profile and
        // level byte.
        EXPECT_EQ(SequenceHeader(test::WriterParams(c.widthMb, c.heightMb, 25, 2))[4], c.level)
            << c.widthMb;
    }
}

TEST(Mpeg4WriterHeaders, FixedTimeIncrementPerRate) {
    struct Case {
        double rate;
        int increment;   // at the resolution 30000
        int resolution;  // written: both reduced by their common factor
        int written;
        int bits;
    };
    // At 25 pictures a second the increment is 30000 / 25 = 1200, and dividing both by 1200 gives
    // 25 and 1. Increments within a second run from 0 to 24, which takes 5 bits. 12.5 reduces to
    // 25 and 2, while 1001 shares no factor with 30000 and stays whole. At 0.5 the increment would
    // be 60000, so it is held at 32767, the largest value of 15 bits.
    for (const Case& c : {Case{29.97, 1001, 30000, 1001, 15}, Case{25.0, 1200, 25, 1, 5},
                          Case{30.0, 1000, 30, 1, 5}, Case{15.0, 2000, 15, 1, 4},
                          Case{12.5, 2400, 25, 2, 5}, Case{0.5, 32767, 30000, 32767, 15}}) {
        EXPECT_EQ(Mpeg4VisualWriter::TimeIncrementPerPicture(c.rate), c.increment) << c.rate;
        const auto scale = Mpeg4VisualWriter::TimeScaleFor(c.rate);
        EXPECT_EQ(scale.resolution, c.resolution) << c.rate;
        EXPECT_EQ(scale.increment, c.written) << c.rate;
        EXPECT_EQ(scale.bits, c.bits) << c.rate;
        // The reader takes the same rate from the layer.
        const auto bytes = SequenceHeader(test::WriterParams(11, 9, c.rate, 2));
        // Fresh defaults in each round keep a rate read from an earlier stream from passing for
        // this one.
        SequenceParams read = DefaultSequenceParams(kFormatMpeg4Visual, 0);
        PictureInfo info;
        ReaderWorkArea work;
        Mpeg4VisualReader reader(&read, &info, &work);
        reader.SetInput(bytes);
        ASSERT_EQ(reader.ReadSequenceHeader(nullptr), kDone) << c.rate;
        // For the rate 0.5 the capped increment makes this 30000 / 32767, about 0.916, so the
        // expected value is built from the written pair and not from c.rate.
        EXPECT_DOUBLE_EQ(read.rate, static_cast<double>(c.resolution) / c.written) << c.rate;
        EXPECT_EQ(reader.timeResolution(), c.resolution) << c.rate;
    }
    // 29.97: resolution 30000, marker, fixed_vop_rate, 1001 in 15 bits.
    EXPECT_EQ(Bits(SequenceHeader(test::WriterParams(11, 9, 29.97, 2)), kVolStart * 8 + 89, 33),
              "0111010100110000"
              "11"
              "000001111101001");
}

TEST(Mpeg4WriterHeaders, MatricesAndBPicturesChangeTheLayer) {
    // The last argument is 3 here and in the tests that write B pictures; with 2 the layer has no
    // low_delay field.
    SequenceParams p = test::WriterParams(11, 9, 29.97, 3);
    p.matricesPresent = 1;
    for (int i = 0; i < 64; ++i) {
        // Entries run from 8 to 71 and from 16 to 79. All differ within a matrix, so a writer and
        // reader that disagree on the scan order cannot match by chance, and none is zero, which
        // in MPEG-4 would end a matrix early.
        p.intraMatrix[static_cast<std::size_t>(i)] = static_cast<uint8_t>(8 + i);
        p.nonIntraMatrix[static_cast<std::size_t>(i)] = static_cast<uint8_t>(16 + i);
    }
    const auto bytes = SequenceHeader(p);
    // 1192 bits of layer, 4 more for low_delay 0 (B pictures may come), and
    // the stuffing to the byte boundary.
    EXPECT_EQ(bytes.size(), kVolStart + 150);
    SequenceParams read = DefaultSequenceParams(kFormatMpeg4Visual, 0);
    PictureInfo info;
    ReaderWorkArea work;
    Mpeg4VisualReader reader(&read, &info, &work);
    reader.SetInput(bytes);
    ASSERT_EQ(reader.ReadSequenceHeader(nullptr), kDone);
    EXPECT_EQ(read.matricesPresent, 1);
    EXPECT_EQ(read.intraMatrix, p.intraMatrix);
    EXPECT_EQ(read.nonIntraMatrix, p.nonIntraMatrix);
}

TEST(Mpeg4WriterHeaders, NotCodedPictureIsAnEmptyPVop) {
    const SequenceParams p = test::WriterParams(2, 2, 29.97, 2);
    const auto header = SequenceHeader(p);
    BuiltPicture picture;
    picture.type = kPictureNotCoded;
    picture.ticks = 5;
    const auto bytes = BuildStream(p, {picture}, 4);
    // Headers are whole bytes, so the picture's start code begins exactly here.
    const std::size_t at = header.size() * 8;
    // Start code, P, modulo_time_base 0, marker, 5005, marker, vop_coded 0:
    // 53 bits, then the stuffing.
    EXPECT_EQ(Bits(bytes, at, 53),
              "00000000000000000000000110110110"
              "01"
              "0"
              "1" +
                  std::string("001001110001101") + "1" + "0");
    // The picture ends 5 bits into its seventh byte (53 = 6 * 8 + 5). A 0 and then 1 bits fill the
    // other three, which gives 56 bits in all.
    EXPECT_EQ(Bits(bytes, at + 53, 3), "011");
    EXPECT_EQ(bytes.size() * 8, at + 56);
}

TEST(Mpeg4WriterHeaders, FinishPictureWritesTheStandardStuffing) {
    SequenceParams p = test::WriterParams(2, 2, 25.0, 2);
    PictureInfo info;
    ReaderWorkArea work;
    Mpeg4VisualWriter writer(&p, &info, &work, 4);
    std::vector<uint8_t> out(4);
    writer.SetOutput(out);
    writer.PutBits(3, 0b101);
    // The return value is the position in bits after the stuffing: 3 bits written, then 0 and four
    // 1 bits, make 8. The second call starts from there, and since stuffing may not be empty it
    // adds 0 and seven 1 bits.
    EXPECT_EQ(writer.FinishPicture(), 8);
    EXPECT_EQ(out[0], 0b10101111);
    EXPECT_EQ(writer.FinishPicture(), 16);  // aligned: a whole stuffing byte
    EXPECT_EQ(out[1], 0x7F);
}

// Pictures written at the given ticks read back with the same times, and
// every vop_time_increment lies below the resolution.
TEST(Mpeg4WriterHeaders, VopTimesReadBackAcrossSeconds) {
    struct Case {
        double rate;
        std::vector<std::pair<uint8_t, double>> pictures;  // type, ticks in decoding order
    };
    // Ticks are chosen around whole seconds. At 25 a second, 24 is the last increment of second 0
    // and 25 wraps to increment 0 of second 1; 80 and 1000 jump over several seconds at once. At
    // 29.97, tick 29 is 29029 units and tick 30 is 30030, so two B pictures decoded after P 31 lie
    // on both sides of the second. The last stream starts far from zero: 40000 / 30 is 1333
    // seconds and 10 units.
    const std::vector<Case> cases = {
        {25.0,
         {{kPictureI, 0},
          {kPictureP, 1},
          {kPictureP, 24},
          {kPictureP, 25},
          {kPictureP, 26},
          {kPictureP, 80},
          {kPictureI, 81},
          {kPictureP, 1000}}},
        {29.97,
         {{kPictureI, 0},
          {kPictureP, 3},
          {kPictureB, 1},
          {kPictureB, 2},
          {kPictureP, 31},
          {kPictureB, 29},
          {kPictureB, 30},
          {kPictureI, 62},
          {kPictureB, 60},
          {kPictureB, 61},
          {kPictureNotCoded, 63}}},
        {30.0, {{kPictureI, 40000}, {kPictureP, 40001}, {kPictureP, 40030}}},
    };
    for (const Case& c : cases) {
        const SequenceParams p = test::WriterParams(2, 2, c.rate, 3);
        std::vector<BuiltPicture> pictures;
        for (const auto& [type, ticks] : c.pictures) {
            BuiltPicture picture;
            picture.type = type;
            picture.ticks = ticks;
            // Skipped macroblocks (intra ones in I pictures) keep the data small.
            BuiltMacroblock mb;
            mb.flags = type == kPictureI ? kMbIntra : kMbForward;
            mb.dc = {64, 64, 64, 64, 64, 64};
            mb.notCoded = type == kPictureP;
            picture.macroblocks.assign(4, mb);
            if (type == kPictureB) {
                for (auto& b : picture.macroblocks) {
                    b.flags = kMbDirect;
                }
            }
            pictures.push_back(picture);
        }
        const auto bytes = BuildStream(p, pictures, 4);
        SequenceParams read = DefaultSequenceParams(kFormatMpeg4Visual, 0);
        // One parser must see all pictures of a stream in order, because a VOP carries only its
        // seconds relative to earlier pictures and its place within the second.
        PictureParser parser(&read);
        std::size_t index = 0;
        const auto scale = Mpeg4VisualWriter::TimeScaleFor(c.rate);
        for (const PictureSpan& span : SplitPictures(bytes)) {
            const auto result = parser.Parse(std::span(bytes).subspan(span.offset, span.size));
            ASSERT_EQ(result.status, kDone) << c.rate << " picture " << index;
            // Guards the lookup in the next line if the splitter finds more pictures than were
            // written; the check after the loop catches fewer.
            ASSERT_LT(index, c.pictures.size());
            const auto [type, ticks] = c.pictures[index];
            EXPECT_EQ(parser.pictureInfo().ticks, ticks) << c.rate << " picture " << index;
            // Time in units of the resolution, for example 31 * 1001 = 31031 for tick 31 at 29.97.
            // The modulus is one day; the largest time here, 40000 of 86400 * 30 = 2592000, stays
            // below it.
            EXPECT_EQ(parser.reader().pictureTime(),
                      static_cast<int64_t>(ticks * scale.increment) % (86400LL * scale.resolution))
                << c.rate << " picture " << index;
            EXPECT_EQ(parser.pictureInfo().type, type) << c.rate << " picture " << index;
            ++index;
        }
        EXPECT_EQ(index, c.pictures.size()) << c.rate;
    }
}

// Each picture's macroblocks as the codec's reader reads them back.
std::vector<std::vector<MacroblockRecord>> ReadBack(const std::vector<uint8_t>& bytes,
                                                    std::vector<ReaderWorkArea>* work) {
    // The work areas of all pictures go into one flat list in stream order, one for each
    // macroblock, and are appended to what the caller passes. Macroblock m of the second picture
    // is therefore found at the first picture's macroblock count plus m.
    SequenceParams read = DefaultSequenceParams(kFormatMpeg4Visual, 0);
    PictureParser parser(&read);
    std::vector<std::vector<MacroblockRecord>> pictures;
    for (const PictureSpan& span : SplitPictures(bytes)) {
        std::vector<MacroblockRecord> records;
        const auto result = parser.Parse(std::span(bytes).subspan(span.offset, span.size),
                                         [&](const MacroblockRecord& mb, const ReaderWorkArea& w) {
                                             // Both are stored as copies, so the levels of each
                                             // macroblock can still be compared after the parser
                                             // has moved on.
                                             records.push_back(mb);
                                             work->push_back(w);
                                         });
        // EXPECT and not ASSERT, since an ASSERT returns without a value and cannot stand in a
        // function that returns one. Callers check the picture count themselves.
        EXPECT_EQ(result.status, kDone);
        EXPECT_FALSE(result.damaged);
        pictures.push_back(records);
    }
    return pictures;
}

// Puts the coefficients in one of the six blocks and leaves the other five empty; 0 to 3 are luma,
// 4 and 5 chroma, and a larger index would run past the array.
std::array<std::vector<test::Coefficient>, 6> OneBlock(std::size_t block,
                                                       std::vector<test::Coefficient> c) {
    std::array<std::vector<test::Coefficient>, 6> blocks;
    blocks[block] = std::move(c);
    return blocks;
}

TEST(Mpeg4WriterMacroblocks, RecordsReadBackAsWritten) {
    using test::Coefficient;
    auto intra = [](std::array<int, 6> dc, std::array<std::vector<Coefficient>, 6> blocks) {
        BuiltMacroblock mb;
        mb.flags = kMbIntra;
        mb.dc = dc;
        mb.blocks = blocks;
        return mb;
    };
    // A short list such as {-255} fills only the first vector and zeros the rest, which is enough
    // without the four-vector flag, where only index 0 counts.
    auto inter = [](std::array<int, 4> vx, std::array<int, 4> vy, bool four,
                    std::array<std::vector<Coefficient>, 6> blocks) {
        BuiltMacroblock mb;
        mb.flags = four ? kMbForward | kMbFourVectors : kMbForward;
        mb.vx = vx;
        mb.vy = vy;
        mb.blocks = blocks;
        return mb;
    };
    BuiltPicture i;
    i.type = kPictureI;
    i.ticks = 0;
    // Coefficients are pairs of run and level. Run 62 after the separately sent DC lands on place
    // 63, the last of the block. Levels 27 and 28 at run 0, and runs 14 and 15 at level 1, lie on
    // either side of the limits of the intra code table, so both plain codes and escapes are
    // written. The DC values swing between 0 and 255 to give the prediction large differences.
    i.macroblocks = {
        intra({128, 125, 1, 255, 60, 200}, {std::vector<Coefficient>{{0, 1}, {3, -2}},
                                            {},
                                            {},
                                            {},
                                            {},
                                            std::vector<Coefficient>{{62, 7}}}),
        intra({100, 100, 100, 100, 100, 100},
              {std::vector<Coefficient>{{0, 27}, {0, 28}, {14, 1}, {15, 1}, {20, 3}, {0, -200}},
               {},
               {},
               {},
               {},
               {}}),
        intra({0, 255, 0, 255, 128, 128}, {}),
        intra({90, 91, 92, 93, 94, 95}, OneBlock(3, {{1, 11}})),
        intra({7, 250, 7, 250, 7, 250}, {}),
        intra({128, 128, 128, 128, 128, 128}, {}),
    };
    BuiltPicture pp;
    pp.type = kPictureP;
    pp.ticks = 1;
    pp.roundingType = 1;
    // Levels above 12 at run 0 and runs above 26 at level 1 leave the inter code table, so 13 and
    // 27 are the first that need an escape, and -2047 is the end of the 12-bit level's range. The
    // vectors -255 and 255 lie outside -32 to 31, the range of the smallest vector code, so the
    // picture needs a larger one. An intra macroblock in between tests the predictions on its
    // neighbours.
    pp.macroblocks = {
        inter({0}, {0}, false, {}),                       // skipped: one bit
        inter({0, 6, -5, 33}, {0, 1, 2, -40}, true, {}),  // four vectors, the first zero
        inter({-255}, {255}, false,
              {std::vector<Coefficient>{{0, 200}},
               {},
               {},
               {},
               {},
               std::vector<Coefficient>{{0, 13}, {27, 1}, {30, 1}, {0, -2047}}}),
        intra({10, 20, 30, 40, 50, 60}, {std::vector<Coefficient>{{5, 5}}, {}, {}, {}, {}, {}}),
        inter({3, 3, 3, 3}, {-1, -1, -1, -1}, true, OneBlock(4, {{0, 1}})),
        inter({1}, {-1}, false, {}),
    };
    const SequenceParams p = test::WriterParams(3, 2, 25.0, 2);
    const auto bytes = BuildStream(p, {i, pp}, 4);
    std::vector<ReaderWorkArea> work;
    const auto pictures = ReadBack(bytes, &work);
    ASSERT_EQ(pictures.size(), 2U);
    // Index into the flat list of work areas; it runs on across both pictures and is not reset
    // with m.
    std::size_t at = 0;
    for (std::size_t n = 0; n < 2; ++n) {
        const BuiltPicture& written = n == 0 ? i : pp;
        ASSERT_EQ(pictures[n].size(), written.macroblocks.size());
        for (std::size_t m = 0; m < written.macroblocks.size(); ++m, ++at) {
            const BuiltMacroblock& w = written.macroblocks[m];
            const MacroblockRecord& r = pictures[n][m];
            const std::string where = "picture " + std::to_string(n) + " mb " + std::to_string(m);
            const bool isIntra = (w.flags & kMbIntra) != 0;
            EXPECT_EQ((r.flags & kMbIntra) != 0, isIntra) << where;
            // No macroblock here sets a quantiser, so all carry the builder's default of 5, the
            // skipped one included.
            EXPECT_EQ(r.quantiser, 5) << where;
            if (isIntra) {
                for (std::size_t k = 0; k < 6; ++k) {
                    EXPECT_EQ(r.dc[k], w.dc[k]) << where << " block " << k;
                }
            } else {
                const bool four = (w.flags & kMbFourVectors) != 0;
                EXPECT_EQ((r.flags & kMbFourVectors) != 0, four) << where;
                for (std::size_t k = 0; k < 4; ++k) {
                    // With a single vector the reader repeats it for all four blocks: {-255, 0, 0,
                    // 0} as written comes back as -255 four times.
                    EXPECT_EQ(r.vectorX[k], four ? w.vx[k] : w.vx[0]) << where << " block " << k;
                    EXPECT_EQ(r.vectorY[k], four ? w.vy[k] : w.vy[0]) << where << " block " << k;
                }
            }
            for (std::size_t k = 0; k < 6; ++k) {
                // The count is asserted first, so that the loop below compares only entries that
                // the reader filled.
                ASSERT_EQ(work[at].counts[k], static_cast<int>(w.blocks[k].size()))
                    << where << " block " << k;
                for (std::size_t c = 0; c < w.blocks[k].size(); ++c) {
                    EXPECT_EQ(work[at].runs[k][c], w.blocks[k][c].run) << where << " block " << k;
                    EXPECT_EQ(work[at].levels[k][c], w.blocks[k][c].level)
                        << where << " block " << k;
                }
            }
        }
    }
    // The skipped macroblock took one bit, the four-vector one with a zero
    // first vector did not: its motion survives (checked above).
    EXPECT_TRUE(pictures[1][0].notCoded);
    EXPECT_FALSE(pictures[1][1].notCoded);
}

TEST(Mpeg4WriterMacroblocks, SkippedAndEscapedMacroblocksBitForBit) {
    const SequenceParams p = test::WriterParams(2, 2, 25.0, 2);
    BuiltPicture header;
    header.type = kPictureP;
    header.ticks = 1;
    // A zero P macroblock: the single bit 1. Four of them and the stuffing.
    BuiltPicture zero = header;
    // Nothing marks these as skipped. The writer finds that they have no vector, no level and no
    // quantiser change, and picks the one-bit form itself.
    zero.macroblocks.assign(4, BuiltMacroblock{});
    auto bytes = BuildStream(p, {zero}, 4);
    // The VOP header is the sum after the sequence headers: 32 start code, 2 type, 1
    // modulo_time_base, 1 marker, 5 time increment, 1 marker, 1 vop_coded, 1 rounding type, 3 DC
    // threshold, 5 quantiser and 3 vector code, 55 bits in all.
    const std::size_t vopEnd =
        SequenceHeader(p).size() * 8 + 32 + 2 + 1 + 1 + 5 + 1 + 1 + 1 + 3 + 5 + 3;
    EXPECT_EQ(Bits(bytes, vopEnd, 4), "1111");
    // Four macroblock bits bring the VOP to 59 bits, and the stuffing 01111 fills it up to 64.
    EXPECT_EQ(bytes.size() * 8, (vopEnd + 4) / 8 * 8 + 8);  // then the stuffing
    // Level 200 in an inter block: escape type 3 with the 12-bit level.
    BuiltPicture escaped = zero;
    // The block pattern is 1000. Inter macroblocks send the complement, so cbpy is the code 1011
    // that stands for 0111 in an intra one.
    escaped.macroblocks[0].blocks[0] = {{0, 200}};
    bytes = BuildStream(p, {escaped}, 4);
    // not_coded 0, mcbpc 1, cbpy 1011, two zero vector parts 1 1.
    EXPECT_EQ(Bits(bytes, vopEnd, 8), "01101111");
    // In order: the escape code, 11 for the third type, last 1, run 0 in 6 bits, a marker, the
    // level 128 + 64 + 8 = 200 in 12 bits, and a marker.
    EXPECT_EQ(Bits(bytes, vopEnd + 8, 30),
              "0000011"
              "11"
              "1"
              "000000"
              "1"
              "000011001000"
              "1");
}

TEST(Mpeg4WriterMacroblocks, BMacroblocksAtSkippedPlacesTakeNoBits) {
    const SequenceParams p = test::WriterParams(2, 2, 25.0, 3);
    BuiltPicture i;
    i.type = kPictureI;
    BuiltMacroblock intra;
    intra.flags = kMbIntra;
    intra.dc = {128, 128, 128, 128, 128, 128};
    i.macroblocks.assign(4, intra);
    BuiltPicture pp;
    pp.type = kPictureP;
    pp.ticks = 3;
    BuiltMacroblock skipped;
    skipped.notCoded = true;
    BuiltMacroblock moved;
    moved.vx[0] = 4;
    // The skipped macroblock sits at place 0, and the B picture below asks for a forward vector at
    // that same place. The other three move, so their B macroblocks are really written.
    pp.macroblocks = {skipped, moved, moved, moved};
    BuiltPicture b;
    b.type = kPictureB;
    b.ticks = 1;
    BuiltMacroblock forward;
    forward.vx[0] = 2;
    b.macroblocks.assign(4, forward);
    const auto without = BuildStream(p, {i, pp}, 4);
    // The two streams differ only in the appended B picture, so the length of the first is where
    // the B picture starts in the second. The P picture at tick 3 comes before the B picture at
    // tick 1, as a B picture needs both of its references decoded.
    const auto with = BuildStream(p, {i, pp, b}, 4);
    // VOP header 32 + 2 + 1 + 1 + 5 + 1 + 1 + 3 + 5 + 3 + 3 = 57 bits; the
    // first macroblock nothing; the second modb 00 is not possible without
    // coefficients: 01, mb_type 0001, vector 2 from 0 (0101 0 0 ... ).
    const std::size_t at = without.size() * 8 + 57;
    EXPECT_EQ(Bits(with, at, 6), "010001");
    std::vector<ReaderWorkArea> work;
    const auto pictures = ReadBack(with, &work);
    ASSERT_EQ(pictures.size(), 3U);
    // The vector 2 given for this macroblock is not in the stream; the reader derives the skip
    // from the P picture alone.
    EXPECT_TRUE(pictures[2][0].notCoded);
    EXPECT_EQ(pictures[2][1].vectorX[0], 2);
    EXPECT_EQ(pictures[2][1].flags & (kMbForward | kMbBackward), kMbForward);
    // The vector is coded as a difference from the one before it, here 2 - 2 = 0, so this checks
    // that writer and reader carry the same prediction along the row.
    EXPECT_EQ(pictures[2][3].vectorX[0], 2);
}

// Quantisers per macroblock: steps of up to two travel in the macroblock
// header, a further jump (any jump in a four-vector macroblock) where the
// levels need it starts a video packet that carries the quantiser whole, and
// a macroblock without levels takes what step it can.
TEST(Mpeg4WriterMacroblocks, QuantiserChangesReadBackPerMacroblock) {
    auto intra = [](int q) {
        BuiltMacroblock mb;
        mb.flags = kMbIntra;
        mb.quantiser = q;
        mb.dc = {90, 91, 92, 93, 94, 95};
        mb.blocks[0] = {{0, 3}, {4, -1}};
        return mb;
    };
    auto inter = [](int q, bool coefficients, bool four = false) {
        BuiltMacroblock mb;
        mb.flags = four ? kMbForward | kMbFourVectors : kMbForward;
        mb.quantiser = q;
        mb.vx = {2, 4, 6, 8};
        mb.vy = {-2, 0, 2, 4};
        if (coefficients) {
            // Without this block a macroblock has only vectors, and the quantiser it asks for has
            // no effect on the decoded picture.
            mb.blocks[5] = {{1, 2}};
        }
        return mb;
    };
    BuiltMacroblock skipped = inter(10, false);
    skipped.vx = {};
    skipped.vy = {};
    struct Case {
        const char* name;
        uint8_t type;
        std::vector<BuiltMacroblock> macroblocks;
        int packets;
    };
    // Steps are +2, -1, -2, 0, -2 and need no packet. Jumps are +7, 0, -9, +28, -30, which gives
    // four packets. In the third case macroblock 1 has no levels and moves only part of the way
    // from 5 to 8, which brings 8 within reach of macroblock 2. The four-vector macroblock then
    // needs a packet for 10, and the intra one a second for the drop to 3.
    const std::vector<Case> cases = {
        {"steps", kPictureI, {intra(5), intra(7), intra(6), intra(4), intra(4), intra(2)}, 0},
        {"jumps", kPictureI, {intra(5), intra(12), intra(12), intra(3), intra(31), intra(1)}, 4},
        {"inter",
         kPictureP,
         {inter(5, true), inter(8, false), inter(8, true), inter(10, true, true), skipped,
          intra(3)},
         2},
    };
    for (const Case& c : cases) {
        BuiltPicture first;
        first.type = kPictureI;
        first.macroblocks.assign(6, intra(5));
        BuiltPicture picture;
        picture.type = c.type;
        picture.ticks = 1;
        // The picture header takes the first macroblock's quantiser, so that one needs neither a
        // step nor a packet.
        picture.quantiser = c.macroblocks[0].quantiser;
        picture.macroblocks = c.macroblocks;
        const auto bytes = BuildStream(test::WriterParams(3, 2, 25.0, 2), {first, picture}, 4);
        std::vector<ReaderWorkArea> work;
        const auto pictures = ReadBack(bytes, &work);
        ASSERT_EQ(pictures.size(), 2U) << c.name;
        ASSERT_EQ(pictures[1].size(), c.macroblocks.size()) << c.name;
        int packets = 0;
        for (std::size_t m = 0; m < c.macroblocks.size(); ++m) {
            const BuiltMacroblock& w = c.macroblocks[m];
            const MacroblockRecord& r = pictures[1][m];
            packets += r.startsPacket ? 1 : 0;
            // Blocks 0 and 5 are the only ones the two lambdas fill, so looking at these is
            // enough.
            const bool levels =
                (w.flags & kMbIntra) != 0 || !w.blocks[0].empty() || !w.blocks[5].empty();
            // The quantiser is compared only where levels depend on it; a macroblock without
            // levels may read back with another value than it asked for.
            if (levels) {
                EXPECT_EQ(r.quantiser, w.quantiser) << c.name << " mb " << m;
                const std::size_t block = w.blocks[0].empty() ? 5 : 0;
                // The first picture's six macroblocks fill entries 0 to 5 of the flat list.
                const ReaderWorkArea& a = work[6 + m];
                ASSERT_EQ(a.counts[block], static_cast<int>(w.blocks[block].size()))
                    << c.name << " mb " << m;
                EXPECT_EQ(a.levels[block][0], w.blocks[block][0].level) << c.name << " mb " << m;
            }
        }
        EXPECT_EQ(packets, c.packets) << c.name;
        EXPECT_TRUE(pictures[1][4].notCoded || c.type == kPictureI) << c.name;
    }
}

}  // namespace
}  // namespace pv::codec
