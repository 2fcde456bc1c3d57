// Sequence, group and picture headers of the MPEG-4 visual reader, and
// macroblocks built bit by bit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bit_builder.h"
#include "codec/mpeg4_reader.h"
#include "codec/picture_parser.h"
#include "codec/records.h"
#include "codec/sequence_search.h"

namespace pv::codec {
namespace {

using test::BitBuilder;
using test::PutVol;
using test::PutVop;
using test::VolFields;
using test::VopFields;

// Builds headers and small pictures bit by bit and checks what the MPEG-4 reader makes of them:
// the status, the bit position it stops at and the fields it fills in. The header tests drive the
// reader directly through this fixture, whose params and info receive the results. Layer and time
// state stays in the reader when new input is attached, so a test can send a layer header first
// and the pictures after it in separate buffers. The macroblock tests go through PictureParser
// instead, which takes whole pictures and hands each macroblock to a callback.
struct Reader {
    SequenceParams params = DefaultSequenceParams(kFormatMpeg4Visual, 0);
    PictureInfo info;
    ReaderWorkArea area;
    // The reader writes its results through these pointers, so a copied Reader would still fill
    // the records of the original.
    Mpeg4VisualReader reader{&params, &info, &area};
    std::vector<uint8_t> data;

    // Keeps an own copy of the bytes, so the builder may grow or go out of scope while the reader
    // still works on them. Only the input changes; the reader is not reset.
    void Attach(const BitBuilder& b) {
        data = b.bytes();
        reader.SetInput(data);
    }
};

TEST(Mpeg4SequenceHeaderTest, LayerWithoutSequenceAndObjectHeadersIsAccepted) {
    BitBuilder b;
    PutVol(b, VolFields{});
    Reader r;
    r.Attach(b);
    // Starts at a value that neither success nor failure should leave behind, so the check below
    // shows that the call wrote the position.
    int64_t position = -1;
    ASSERT_EQ(r.reader.ReadSequenceHeader(&position), kDone);
    EXPECT_EQ(position, static_cast<int64_t>(b.bitCount()));
    // Sizes are in macroblocks of 16 pixels: 11 by 9 stands for 176 by 144.
    EXPECT_EQ(r.params.widthMb, 11);
    EXPECT_EQ(r.params.heightMb, 9);
    EXPECT_DOUBLE_EQ(r.params.rate, 29.97);  // fixed_vop_rate 0
    EXPECT_EQ(r.params.interlaced, 0);
    EXPECT_EQ(r.params.matricesPresent, 0);
    EXPECT_TRUE(IsComplete(r.params));
}

TEST(Mpeg4SequenceHeaderTest, SequenceAndTwoByteObjectHeadersInFrontAreRead) {
    VolFields f;
    f.visualObjectSequence = true;
    BitBuilder b;
    PutVol(b, f);
    Reader r;
    r.Attach(b);
    int64_t position = 0;
    ASSERT_EQ(r.reader.ReadSequenceHeader(&position), kDone);
    // The position counts from the start of the input, so it includes the headers in front of the
    // layer.
    EXPECT_EQ(position, static_cast<int64_t>(b.bitCount()));
    EXPECT_EQ(r.params.widthMb, 11);
}

TEST(Mpeg4SequenceHeaderTest, FieldVariantsKeepTheLayerInStep) {
    struct Case {
        const char* name;
        VolFields f;
    };
    std::vector<Case> cases;
    VolFields f;
    f.layerIdentifier = false;
    cases.push_back({"no layer identifier", f});
    // Goes back to the defaults, so that a case differs from the plain header in one feature only.
    f = {};
    f.verid = 2;
    cases.push_back({"verid 2", f});
    f = {};
    f.extendedAspect = true;
    cases.push_back({"extended aspect", f});
    f = {};
    f.vbv = true;
    cases.push_back({"vbv parameters", f});
    f = {};
    f.controlParameters = false;
    cases.push_back({"no control parameters", f});
    f = {};
    f.mpegQuant = true;
    f.loadIntra = true;
    cases.push_back({"intra matrix", f});
    for (const auto& c : cases) {
        BitBuilder b;
        PutVol(b, c.f);
        Reader r;
        r.Attach(b);
        int64_t position = 0;
        ASSERT_EQ(r.reader.ReadSequenceHeader(&position), kDone) << c.name;
        // One optional field read too long or too short moves everything behind it. Ending exactly
        // on the last bit written, with the right size, shows that the reader stayed in step.
        EXPECT_EQ(position, static_cast<int64_t>(b.bitCount())) << c.name;
        EXPECT_EQ(r.params.widthMb, 11) << c.name;
        EXPECT_EQ(r.params.heightMb, 9) << c.name;
    }
}

TEST(Mpeg4SequenceHeaderTest, FixedRateAndTimeIncrementWidth) {
    struct Case {
        int resolution;
        bool fixed;
        int increment;
        double rate;
        int bits;
    };
    // The rate is resolution / increment when the rate is fixed, else 29.97. The width is the
    // number of bits that hold resolution - 1, but at least 1: 16 needs 4 bits for 0 to 15, 25
    // needs 5 for 0 to 24, and 1 still takes one bit.
    const Case cases[] = {
        {30000, true, 1001, 30000.0 / 1001, 15},
        {30000, false, 0, 29.97, 15},
        {1, true, 1, 1.0, 1},
        {2, true, 1, 2.0, 1},
        {16, true, 1, 16.0, 4},
        {25, true, 1, 25.0, 5},
        {25, true, 0, 29.97, 5},  // a zero increment falls back
    };
    for (const auto& c : cases) {
        VolFields f;
        f.resolution = c.resolution;
        f.fixedRate = c.fixed;
        f.fixedIncrement = c.increment;
        BitBuilder b;
        PutVol(b, f);
        Reader r;
        r.Attach(b);
        // The position is optional; a null pointer is accepted here.
        ASSERT_EQ(r.reader.ReadSequenceHeader(nullptr), kDone) << c.resolution;
        EXPECT_NEAR(r.params.rate, c.rate, 1e-9) << c.resolution;
        EXPECT_EQ(r.reader.timeIncrementBits(), c.bits) << c.resolution;
    }
}

TEST(Mpeg4SequenceHeaderTest, SizeInMacroblocksCountsPartialOnes) {
    struct Case {
        int width, height, widthMb, heightMb;
    };
    // Sizes round up to whole macroblocks: 1080 / 16 = 67.5 gives 68, and 33 pixels need 3.
    const Case cases[] = {{176, 144, 11, 9}, {1920, 1080, 120, 68}, {33, 32, 3, 2}};
    for (const auto& c : cases) {
        VolFields f;
        f.width = c.width;
        f.height = c.height;
        BitBuilder b;
        PutVol(b, f);
        Reader r;
        r.Attach(b);
        ASSERT_EQ(r.reader.ReadSequenceHeader(nullptr), kDone);
        EXPECT_EQ(r.params.widthMb, c.widthMb);
        EXPECT_EQ(r.params.heightMb, c.heightMb);
        // The details keep the exact pixel width, which the rounded macroblock count has lost.
        EXPECT_EQ(r.reader.details().widthPixels, c.width);
    }
}

// A layer header with a size the tables cannot hold, or a zero time
// resolution, is refused as no header: the record keeps what it had, and a
// search goes on past it to the usable header behind it.
TEST(Mpeg4SequenceHeaderTest, UnusableHeadersAreRefusedAndTheSearchGoesOn) {
    struct Case {
        int width, height, resolution;
    };
    // One macroblock (16 pixels) is too small in either direction, while 32 pixels pass in other
    // tests; 2064 pixels are 129 macroblocks and too large. The last case has a good size and
    // fails on its time resolution alone.
    const Case cases[] = {{0, 144, 25},    {176, 0, 25},    {16, 144, 25},    {176, 16, 25},
                          {2064, 144, 25}, {176, 2064, 25}, {8191, 8191, 25}, {176, 144, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " @" << c.resolution);
        VolFields f;
        f.width = c.width;
        f.height = c.height;
        f.resolution = c.resolution;
        BitBuilder b;
        PutVol(b, f);
        // Taken before the second header is appended to the same builder, so it is the byte offset
        // at which that header must be found.
        const std::size_t refusedBytes = b.bytes().size();
        Reader r;
        // 22 by 18 matches neither the refused sizes nor the 11 by 9 of the usable header, so a
        // partial write would show.
        r.params.widthMb = 22;
        r.params.heightMb = 18;
        r.Attach(b);
        int64_t position = -1;
        EXPECT_EQ(r.reader.ReadSequenceHeader(&position), kStartCodeNotFound);
        EXPECT_EQ(position, 0);
        EXPECT_EQ(r.params.widthMb, 22);  // the record keeps the size it had
        EXPECT_EQ(r.params.heightMb, 18);

        PutVol(b, VolFields{});
        // A fresh reader, so the 11 by 9 below can only come from the header behind the refused
        // one.
        Reader s;
        s.Attach(b);
        const auto found = FindSequenceHeader(s.reader, s.data);
        ASSERT_EQ(found.status, kDone);
        EXPECT_EQ(found.headerStart, refusedBytes);
        EXPECT_EQ(s.params.widthMb, 11);
        EXPECT_EQ(s.params.heightMb, 9);
    }
}

TEST(Mpeg4SequenceHeaderTest, TruncatedHeaderRestoresThePosition) {
    BitBuilder b;
    PutVol(b, VolFields{});
    // Tries each shorter prefix, leaving out the full length, which would succeed.
    for (size_t cut = 1; cut < b.bytes().size(); ++cut) {
        Reader r;
        // The block is exactly as long as the input, so a memory checker can catch a read past the
        // end.
        auto heap = std::make_unique<uint8_t[]>(cut);
        std::memcpy(heap.get(), b.bytes().data(), cut);
        r.reader.SetInput(std::span<const uint8_t>(heap.get(), cut));
        int64_t position = -1;
        EXPECT_EQ(r.reader.ReadSequenceHeader(&position), kNeedMoreData) << cut;
        EXPECT_EQ(position, 0);
        // A header that breaks off must not leave the record looking usable, however many fields
        // were already read.
        EXPECT_FALSE(IsComplete(r.params));
    }
}

TEST(Mpeg4SequenceHeaderTest, OtherStartCodesAreNotAHeader) {
    for (uint32_t code : {0x1B6u, 0x1B3u, 0x101u, 0x1B5u}) {
        BitBuilder b;
        // The bits after the code make sure that the refusal comes from the code itself and not
        // from running out of data, which would give kNeedMoreData.
        b.StartCode(code).Put(32, 0x00000120).Put(32, 0);
        Reader r;
        r.Attach(b);
        int64_t position = -1;
        EXPECT_EQ(r.reader.ReadSequenceHeader(&position), kStartCodeNotFound) << code;
        EXPECT_EQ(position, 0);
    }
}

TEST(Mpeg4SequenceHeaderTest, MpegQuantiserUsesDefaultOrLoadedMatrices) {
    VolFields f;
    f.mpegQuant = true;
    BitBuilder b;
    PutVol(b, f);
    Reader r;
    r.Attach(b);
    ASSERT_EQ(r.reader.ReadSequenceHeader(nullptr), kDone);
    EXPECT_EQ(r.params.matricesPresent, 1);
    // The first and last entries stand for the built-in matrices, used when the layer asks for
    // this quantiser but loads none.
    EXPECT_EQ(r.params.intraMatrix[0], 8);
    EXPECT_EQ(r.params.intraMatrix[1], 17);
    EXPECT_EQ(r.params.intraMatrix[63], 45);
    EXPECT_EQ(r.params.nonIntraMatrix[0], 16);
    EXPECT_EQ(r.params.nonIntraMatrix[63], 33);

    // f still has mpegQuant set. Only the intra matrix is loaded, so the other one must keep its
    // default 33 at the end.
    f.loadIntra = true;
    f.intraValue = 20;
    BitBuilder loaded;
    PutVol(loaded, f);
    Reader r2;
    r2.Attach(loaded);
    ASSERT_EQ(r2.reader.ReadSequenceHeader(nullptr), kDone);
    EXPECT_EQ(r2.params.intraMatrix[0], 20);
    EXPECT_EQ(r2.params.intraMatrix[63], 20);
    EXPECT_EQ(r2.params.nonIntraMatrix[63], 33);
}

TEST(Mpeg4GroupHeaderTest, GroupFollowedByPictureEndsAfterItsThreeBytes) {
    BitBuilder b;
    // The 24 bits are 5 for hours, 6 for minutes, a marker 1, 6 for seconds, two flags and the
    // stuffing 0111. 0x001007 therefore means time 0 with both flags clear.
    b.StartCode(0x1B3).Put(24, 0x001007);
    PutVop(b, VopFields{}, 25);
    Reader r;
    r.Attach(b);
    std::array<char, 128> text{};
    text[0] = 'x';
    int64_t position = 0;
    ASSERT_EQ(r.reader.ReadGroupHeader(&position, text), kDone);
    // 32 bits of start code and 24 bits of header make 56; the next read has to begin at the
    // picture's start code.
    EXPECT_EQ(position, 56);
    EXPECT_EQ(r.reader.ReadPictureHeader(&position), kDone);
}

TEST(Mpeg4GroupHeaderTest, LongUserTextKeeps127CharactersAndATerminator) {
    BitBuilder b;
    // The byte after the user data start code selects the kind of block: 0xF1 brings text, 0xF0 in
    // the next test brings parameters.
    b.StartCode(0x1B3).Put(24, 0x001007).StartCode(0x1B2).Put(8, 0xF1);
    for (int i = 0; i < 200; ++i) {
        b.Put(8, 'a' + i % 26);
    }
    b.Put(8, 0);
    PutVop(b, VopFields{}, 25);
    Reader r;
    r.Attach(b);
    std::array<char, 128> text{};
    ASSERT_EQ(r.reader.ReadGroupHeader(nullptr, text), kDone);
    EXPECT_EQ(std::strlen(text.data()), 127u);
    // The last character kept is number 126, and 126 % 26 = 22 gives 'w'. The other 73 characters
    // are dropped from the text but must still be passed over, or the picture header behind them
    // would not be found.
    EXPECT_EQ(text[126], 'a' + 126 % 26);
    EXPECT_EQ(r.reader.ReadPictureHeader(nullptr), kDone);
}

TEST(Mpeg4GroupHeaderTest, ParameterBlockSetsTheSequenceFields) {
    BitBuilder b;
    b.StartCode(0x1B3).Put(24, 0x001007).StartCode(0x1B2).Put(8, 0xF0);
    // ignored bit, flags A C E G H K, ignored bit, ignored byte
    b.Put(1, 0).Put(6, 0b111110).Put(1, 0).Put(8, 0);
    // The fields follow in the order of the flags. 1200 is a divisor of 30000, giving the rate 25,
    // and the size 20 by 15 is already in macroblocks.
    b.Put(1, 0).Put(15, 1200).Put(8, 20).Put(8, 15);  // A: compactMacroblocks, 30000/1200, size
    b.Put(1, 0).Put(3, 2).Put(4, 6);                  // C
    // Coding format 5 is the low part of 0x85; its top bit is not part of the value.
    b.Put(8, 0x85).Put(8, 0x07);                      // E, G
    PutVop(b, VopFields{}, 25);
    Reader r;
    r.Attach(b);
    // The empty text buffer does no harm to a parameter block, whose values go to the sequence
    // record.
    ASSERT_EQ(r.reader.ReadGroupHeader(nullptr, {}), kDone);
    EXPECT_EQ(r.params.compactMacroblocks, 0);
    EXPECT_DOUBLE_EQ(r.params.rate, 25.0);
    EXPECT_EQ(r.params.widthMb, 20);
    EXPECT_EQ(r.params.heightMb, 15);
    EXPECT_EQ(r.params.pictureTypes, 2);
    EXPECT_EQ(r.params.modeDetail, 6);
    EXPECT_EQ(r.params.codingFormat, 5);
    EXPECT_EQ(r.params.containerFormat, 7);
    EXPECT_EQ(r.params.carriedFlag, 1);
    EXPECT_EQ(r.reader.ReadPictureHeader(nullptr), kDone);
}

TEST(Mpeg4PictureHeaderTest, TicksCountPicturePeriods) {
    struct Case {
        bool fixedRate;
        double expected[3];
    };
    // A tick count is time times rate, cut to a whole number. At the fixed rate 30000 / 1001 the
    // increment 1001 gives exactly 1. At the fallback rate it gives 1001 / 30000 * 29.97 =
    // 0.999999, which is cut to 0, and the later pictures lose one in the same way.
    const Case cases[] = {{true, {1, 2, 3}}, {false, {0, 1, 2}}};
    for (const auto& c : cases) {
        VolFields f;
        f.resolution = 30000;
        f.fixedRate = c.fixedRate;
        f.fixedIncrement = 1001;
        BitBuilder head;
        PutVol(head, f);
        Reader r;
        r.Attach(head);
        ASSERT_EQ(r.reader.ReadSequenceHeader(nullptr), kDone);
        for (int i = 0; i < 3; ++i) {
            VopFields v;
            v.type = i == 0 ? 0 : 1;
            v.increment = 1001 * (i + 1);
            BitBuilder b;
            // The last argument has to match the layer's resolution, as it sets how many bits the
            // increment takes.
            PutVop(b, v, 30000);
            r.Attach(b);
            ASSERT_EQ(r.reader.ReadPictureHeader(nullptr), kDone);
            EXPECT_EQ(r.info.ticks, c.expected[i]) << c.fixedRate << " " << i;
        }
    }
}

// A group header's time code restarts the whole seconds: the pictures after
// it count their modulo_time_base bits from the code, not from the last
// picture (an encoder's code may lie past the previous picture's second).
TEST(Mpeg4PictureHeaderTest, GroupTimeCodeRestartsTheSeconds) {
    VolFields f;
    f.resolution = 25;
    f.fixedRate = true;
    f.fixedIncrement = 1;
    BitBuilder head;
    PutVol(head, f);
    Reader r;
    r.Attach(head);
    ASSERT_EQ(r.reader.ReadSequenceHeader(nullptr), kDone);
    struct Step {
        int groupSeconds;  // -1: no group header in front
        int type;
        int moduloSeconds;
        int increment;
        double ticks;
    };
    const Step steps[] = {
        {-1, 0, 0, 0, 0},        // I at 0 s
        {-1, 1, 0, 24, 24},      // P at 0 s + 24/25
        {1, 0, 0, 0, 25},        // group at 1 s, I at its start
        {-1, 2, 0, 12, 37},      // B: from the seconds in force before the I
        {-1, 1, 1, 3, 53},       // P one second after the I
        {3723, 0, 1, 5, 93105},  // group at 1:02:03, I a second later
    };
    for (const Step& s : steps) {
        BitBuilder b;
        if (s.groupSeconds >= 0) {
            // Splits the seconds into the fields of the time code: 3723 becomes 1 hour, 2 minutes
            // and 3 seconds.
            const int h = s.groupSeconds / 3600;
            const int m = s.groupSeconds / 60 % 60;
            b.StartCode(0x1B3).Put(5, h).Put(6, m).Put(1, 1).Put(6, s.groupSeconds % 60);
            b.Put(2, 0).Put(4, 0b0111);  // closed_gov, broken_link, stuffing
        }
        VopFields v;
        v.type = s.type;
        v.moduloSeconds = s.moduloSeconds;
        v.increment = s.increment;
        PutVop(b, v, 25);
        r.Attach(b);
        // Asked on each step, with or without a group. When there is none, the call must leave the
        // input where it was, so that the picture header can still be read.
        ASSERT_EQ(r.reader.ReadGroupHeader(nullptr, {}),
                  s.groupSeconds >= 0 ? kDone : kStartCodeNotFound);
        ASSERT_EQ(r.reader.ReadPictureHeader(nullptr), kDone);
        EXPECT_EQ(r.info.ticks, s.ticks) << s.increment;
        EXPECT_EQ(r.reader.pictureTime(), static_cast<int64_t>(s.ticks)) << s.increment;
    }
}

TEST(Mpeg4PictureHeaderTest, HeaderFieldsAndTruncation) {
    VopFields v;
    v.type = 2;
    v.quantiser = 9;
    v.fcode = 3;
    v.bcode = 2;
    BitBuilder b;
    PutVop(b, v, 30000);  // the reader's time increment width before any sequence header
    Reader r;
    r.Attach(b);
    int64_t position = 0;
    ASSERT_EQ(r.reader.ReadPictureHeader(&position), kDone);
    EXPECT_EQ(position, static_cast<int64_t>(b.bitCount()));
    EXPECT_EQ(r.info.type, kPictureB);
    EXPECT_EQ(r.reader.quantiser(), 9);
    // After the header alone, quantSum holds the picture's own quantiser.
    EXPECT_EQ(r.info.quantSum, 9);
    EXPECT_EQ(r.reader.forwardFcode(), 3);
    EXPECT_EQ(r.reader.backwardFcode(), 2);
    for (size_t cut = 0; cut < b.bytes().size(); ++cut) {
        // cut starts at 0 here, so the block is one byte longer than the input; the span still
        // ends at cut.
        auto heap = std::make_unique<uint8_t[]>(cut + 1);
        std::memcpy(heap.get(), b.bytes().data(), cut);
        r.reader.SetInput(std::span<const uint8_t>(heap.get(), cut));
        EXPECT_EQ(r.reader.ReadPictureHeader(&position), kNeedMoreData) << cut;
        EXPECT_EQ(position, 0);
    }
}

// An I picture of 2 x 2 macroblocks, each intra with no coded blocks and DC
// differentials of 0, optionally changing the quantiser by `dquant` (index).
BitBuilder IntraPicture(int quantiser, int dquantCode) {
    BitBuilder b;
    PutVol(b, VolFields{.width = 32, .height = 32});
    PutVop(b, VopFields{.type = 0, .quantiser = quantiser}, 25);
    // The order within a macroblock is fixed: mcbpc, ac_pred_flag, cbpy, then dquant if mcbpc
    // announced it, then the DC sizes. A negative dquantCode selects the form without dquant.
    for (int mb = 0; mb < 4; ++mb) {
        if (dquantCode >= 0) {
            b.Put(4, 0b0001);  // mcbpc: intra + dquant, cbpc 0
        } else {
            b.Put(1, 1);  // mcbpc: intra, cbpc 0
        }
        b.Put(1, 0);       // ac_pred_flag
        // With cbpy and cbpc both 0, no coefficients follow the DC values.
        b.Put(4, 0b0011);  // cbpy 0
        if (dquantCode >= 0) {
            b.Put(2, static_cast<uint32_t>(dquantCode));
        }
        // Size 0 means that no differential bits follow, so the six DC values of a macroblock take
        // only 4 * 3 + 2 * 2 = 16 bits.
        for (int k = 0; k < 4; ++k) {
            b.Put(3, 0b011);  // luminance dc size 0
        }
        b.Put(2, 0b11).Put(2, 0b11);  // chrominance dc size 0
    }
    b.Stuff();
    return b;
}

TEST(Mpeg4MacroblockTest, IntraDcIsPredictedFromTheDefault) {
    const BitBuilder b = IntraPicture(5, -1);
    SequenceParams params = DefaultSequenceParams(kFormatMpeg4Visual, 0);
    PictureParser parser(&params);
    std::vector<MacroblockRecord> seen;
    const auto r =
        parser.Parse(b.bytes(), [&](const MacroblockRecord& mb, const ReaderWorkArea& blocks) {
            seen.push_back(mb);
            // The DC value in the record and the first coefficient of the block must be the same
            // number.
            EXPECT_EQ(blocks.coefficients[0][0], mb.dc[0]);
        });
    ASSERT_EQ(r.status, kDone);
    // Ends at the stuffing, or before a whole stuffing byte.
    const auto bits = static_cast<int64_t>(b.bytes().size()) * 8;
    EXPECT_TRUE(r.bitsConsumed == bits || r.bitsConsumed == bits - 8) << r.bitsConsumed;
    ASSERT_EQ(seen.size(), 4u);
    for (const auto& mb : seen) {
        EXPECT_EQ(mb.flags, kMbIntra);
        // Rounded to the nearest: 1024 / 10 = 102.4 gives 102 and 1024 / 9 = 113.8 gives 114. With
        // differentials of 0, the later macroblocks keep the value predicted for the first.
        EXPECT_EQ(mb.quantiser, 5);
        // 1024 / dc_scaler: 10 for luminance at quantiser 5, 9 for chrominance.
        EXPECT_EQ(mb.dc[0], 102);
        EXPECT_EQ(mb.dc[3], 102);
        EXPECT_EQ(mb.dc[4], 114);
        EXPECT_EQ(mb.dc[5], 114);
    }
    // Four macroblocks at quantiser 5 end up as 5 and not 20: once the picture is parsed, the
    // field holds the average.
    EXPECT_DOUBLE_EQ(parser.pictureInfo().quantSum, 5.0);
}

TEST(Mpeg4MacroblockTest, QuantiserChangesStayWithinRange) {
    struct Case {
        int start;
        int dquantCode;  // 0: -1, 1: -2, 2: +1, 3: +2
        int expected[4];
    };
    // A change applies to the quantiser of the macroblock before and is held within 1 to 31: from
    // 29 with +1 come 30 and 31, then 31 again.
    const Case cases[] = {
        {31, 3, {31, 31, 31, 31}},
        {1, 1, {1, 1, 1, 1}},
        {29, 2, {30, 31, 31, 31}},
        {3, 0, {2, 1, 1, 1}},
    };
    for (const auto& c : cases) {
        const BitBuilder b = IntraPicture(c.start, c.dquantCode);
        SequenceParams params = DefaultSequenceParams(kFormatMpeg4Visual, 0);
        PictureParser parser(&params);
        std::vector<int> quantisers;
        const auto r =
            parser.Parse(b.bytes(), [&](const MacroblockRecord& mb, const ReaderWorkArea&) {
                quantisers.push_back(mb.quantiser);
                // The flag tells that a change was coded, and it is set even where the limit
                // leaves the value as it was.
                EXPECT_TRUE(mb.flags & kMbQuantChange);
            });
        ASSERT_EQ(r.status, kDone);
        EXPECT_FALSE(r.damaged);
        ASSERT_EQ(quantisers.size(), 4u);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(quantisers[i], c.expected[i]) << c.start << " " << i;
        }
    }
}

TEST(Mpeg4MacroblockTest, UncodedPictureMakesTheNextBPictureSkipEverything) {
    SequenceParams params = DefaultSequenceParams(kFormatMpeg4Visual, 0);
    PictureParser parser(&params);
    const auto intra = IntraPicture(5, -1);
    // This picture brings the layer header with the size of 2 x 2 macroblocks, which the two
    // pictures after it rely on.
    ASSERT_EQ(parser.Parse(intra.bytes()).status, kDone);

    BitBuilder p;
    // The uncoded P picture lies at increment 2 and the B picture at 1: the later reference comes
    // first in the stream, and the B picture takes its skipping from it.
    PutVop(p, VopFields{.type = 1, .increment = 2, .coded = false}, 25);
    const auto rp = parser.Parse(p.bytes());
    EXPECT_EQ(rp.status, kDone);
    EXPECT_EQ(parser.pictureInfo().type, kPictureNotCoded);
    EXPECT_EQ(rp.macroblocks, 0);

    BitBuilder bpic;
    PutVop(bpic, VopFields{.type = 2, .increment = 1}, 25);
    // Measured before the stuffing is added, to know where the header itself ends.
    const int64_t headerBits = static_cast<int64_t>(bpic.bitCount());
    bpic.Stuff();
    int skipped = 0;
    const auto rb =
        parser.Parse(bpic.bytes(), [&](const MacroblockRecord& mb, const ReaderWorkArea& blocks) {
            skipped += mb.notCoded ? 1 : 0;
            // Skipped macroblocks still reach the callback, as forward prediction without blocks.
            EXPECT_EQ(mb.flags, kMbForward);
            EXPECT_EQ(mb.codedBlockPattern, 0);
            EXPECT_EQ(blocks.counts[0], 0);
        });
    EXPECT_EQ(rb.status, kDone);
    EXPECT_EQ(skipped, 4);
    // The four macroblocks take no bits of their own, so the end is the header rounded up to a
    // whole byte: 61 bits would give 64, and 64 would stay 64.
    EXPECT_EQ(rb.bitsConsumed, (headerBits + 7) / 8 * 8);
}

TEST(Mpeg4MacroblockTest, PrivateBSyntaxReadsSkipDirectionModeAndOneVector) {
    BitBuilder b;
    PutVol(b, VolFields{.width = 32, .height = 32});
    PutVop(b, VopFields{.type = 2, .quantiser = 6, .fcode = 2, .bcode = 1}, 25);
    // The first bit is 1 for uncoded. The meaning of the next one depends on it: after uncoded, 1
    // is backward and 0 forward, while after coded, 1 is forward.
    b.Put(2, 0b11);                              // uncoded, backward
    b.Put(2, 0b10);                              // uncoded, forward
    b.Put(2, 0b01);                              // coded, forward
    // The cbpy pattern is inverted for inter macroblocks: the code 11 means no blocks here, while
    // the intra macroblock below needs 0011 for the same.
    b.Put(1, 1).Put(2, 0b11);                    // mcbpc inter cbpc 0, cbpy "11" = no blocks
    // With f_code 2 one residual bit follows a nonzero motion code: (1 - 1) * 2 + 1 + 1 = 2. The
    // zero code for y has no residual.
    b.Put(2, 0b01).Put(1, 0).Put(1, 1);          // x: motion code +1, residual 1 (f_code 2) = +2
    b.Put(1, 1);                                 // y: 0
    b.Put(3, 0b000);                             // coded, intra
    b.Put(5, 0b00011).Put(1, 0).Put(4, 0b0011);  // mcbpc intra cbpc 0, ac_pred 0, cbpy 0
    for (int k = 0; k < 4; ++k) {
        b.Put(3, 0b011);
    }
    b.Put(2, 0b11).Put(2, 0b11);
    b.Stuff();

    // The second argument is 1 here and 0 in the other tests; this B syntax goes with it.
    SequenceParams params = DefaultSequenceParams(kFormatMpeg4Visual, 1);
    PictureParser parser(&params);
    std::vector<MacroblockRecord> seen;
    const auto r = parser.Parse(
        b.bytes(), [&](const MacroblockRecord& mb, const ReaderWorkArea&) { seen.push_back(mb); });
    ASSERT_EQ(r.status, kDone);
    EXPECT_FALSE(r.damaged);
    const auto bits = static_cast<int64_t>(b.bytes().size()) * 8;
    EXPECT_TRUE(r.bitsConsumed == bits || r.bitsConsumed == bits - 8);
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0].flags, kMbBackward);
    EXPECT_TRUE(seen[0].notCoded);
    EXPECT_EQ(seen[1].flags, kMbForward);
    EXPECT_TRUE(seen[1].notCoded);
    EXPECT_EQ(seen[2].flags, kMbForward);
    EXPECT_EQ(seen[2].vectorX[0], 2);
    // The single vector is copied to the four luminance entries, and the chrominance vector is
    // half of it, 2 / 2 = 1.
    EXPECT_EQ(seen[2].vectorX[3], 2);
    EXPECT_EQ(seen[2].vectorX[4], 1);  // chrominance
    EXPECT_EQ(seen[2].vectorY[0], 0);
    EXPECT_EQ(seen[3].flags, kMbIntra);
    // No dquant was coded, so the quantiser is still the one from the picture header.
    EXPECT_EQ(seen[3].quantiser, 6);
}

}  // namespace
}  // namespace pv::codec
