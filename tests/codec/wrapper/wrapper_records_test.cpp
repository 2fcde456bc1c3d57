// The three records of the wrapper stream byte for byte, their reading back,
// and the reader's results for short data and wrong start codes.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "codec/stream_reader.h"
#include "codec/wrapper/wrapper_format.h"
#include "codec/wrapper/wrapper_reader.h"

namespace pv::codec::wrapper {
namespace {

using Bytes = std::vector<uint8_t>;

// Width and height, and coding and container format, carry different values, so two of them
// written in each other's place change the record. Tests that need matrices set them afterwards.
SequenceParams Params(uint8_t format, double rate) {
    SequenceParams p;
    p.interlaced = 0;
    p.format = format;
    p.pictureTypes = 3;
    p.widthMb = 22;
    p.heightMb = 18;
    p.rate = rate;
    p.codingFormat = 4;
    p.containerFormat = 5;
    p.modeDetail = 1;
    p.carriedFlag = 1;
    p.matricesPresent = 0;
    return p;
}

Bytes Written(std::size_t (*write)(const SequenceParams&, std::span<uint8_t>),
              const SequenceParams& p) {
    // The writer returns how many bytes it used and the buffer is cut to that. A byte that is
    // counted but not set stays 0xEE and shows up in a comparison. The 256 bytes leave room for
    // the longest record written through here, 152 bytes.
    Bytes out(256, 0xEE);
    out.resize(write(p, out));
    return out;
}

TEST(WrapperRecords, SequenceRecordLayout) {
    const Bytes record = Written(WriteSequenceRecord, Params(2, 29.97));
    const Bytes expected = {0x00, 0x00, 0x01, 0xF2,  // start code
                            0x00,                    // interlaced
                            0x42,                    // format 2 with the wrapper bit
                            0x03,                    // picture types
                            0x00, 0x00, 0x00, 0x16,  // width 22
                            0x00, 0x00, 0x00, 0x12,  // height 18
                            0x00, 0x00, 0x75, 0x2F,  // 29.97 x 1001 = 29999
                            0x04, 0x05, 0x01, 0x01,  // coding, container, mode, flag
                            0x00};                   // no matrices
    EXPECT_EQ(record, expected);

    // The format handed to the reader's defaults already has the wrapper bit. The record stores 2
    // as 0x42, the read value keeps that bit, and only InnerFormat takes it away again.
    SequenceParams read = DefaultSequenceParams(0x42, 0);
    const RecordRead r = ReadSequenceRecord(record, &read);
    EXPECT_EQ(r.status, kDone);
    EXPECT_EQ(r.bytes, 24U);
    EXPECT_EQ(read.format, 0x42);
    EXPECT_EQ(InnerFormat(read.format), 2);
    EXPECT_EQ(read.widthMb, 22);
    EXPECT_EQ(read.heightMb, 18);
    // The rate doesn't come back as 29.97: the field holds the truncated product 29999, and
    // dividing by 1001 gives about 29.96903.
    EXPECT_DOUBLE_EQ(read.rate, 29999.0 / 1001.0);
    EXPECT_EQ(read.containerFormat, 5);
    EXPECT_EQ(read.carriedFlag, 1);
}

TEST(WrapperRecords, MatricesTravelRowMajorAfterBothRecords) {
    SequenceParams p = Params(4, 25.0);
    p.matricesPresent = 7;  // any non-zero value is stored as 1
    // The intra values run from 1 to 64 and the others from 100 to 163. The ranges don't overlap,
    // so exchanged or shifted matrices can't compare equal.
    for (int i = 0; i < 64; ++i) {
        p.intraMatrix[static_cast<std::size_t>(i)] = static_cast<uint8_t>(i + 1);
        p.nonIntraMatrix[static_cast<std::size_t>(i)] = static_cast<uint8_t>(100 + i);
    }
    const Bytes sequence = Written(WriteSequenceRecord, p);
    // 24 fixed bytes and two matrices of 64 bytes each. The intra matrix takes bytes 24 to 87, the
    // other one starts at 88.
    ASSERT_EQ(sequence.size(), 152U);
    EXPECT_EQ(sequence[23], 1);
    EXPECT_EQ(sequence[24], 1);
    EXPECT_EQ(sequence[24 + 63], 64);
    EXPECT_EQ(sequence[88], 100);

    Bytes group(400);
    group.resize(WriteGroupRecord(p, {}, group));
    ASSERT_EQ(group.size(), 152U);
    // In the group record the last fixed byte is a set of flags: bit 0 says that matrices follow,
    // bit 1 that a text block follows. Here there is no text, so only bit 0 is set.
    EXPECT_EQ(group[23], 0x01);
    // Bytes 4 to 22, from the interlaced field to the carried flag, are laid out alike in both
    // records. Only the start code before them and the meaning of byte 23 after them differ.
    EXPECT_TRUE(std::equal(sequence.begin() + 4, sequence.begin() + 23, group.begin() + 4));

    for (const Bytes& record : {sequence, group}) {
        SequenceParams read = DefaultSequenceParams(0x44, 0);
        std::array<char, 128> text{};
        // The fourth start code byte tells the two records apart: 0xF2 is the sequence record, so
        // the other one goes to the group reader.
        const RecordRead r = record[3] == 0xF2 ? ReadSequenceRecord(record, &read)
                                               : ReadGroupRecord(record, &read, text);
        EXPECT_EQ(r.status, kDone);
        EXPECT_EQ(r.bytes, 152U);
        EXPECT_EQ(read.matricesPresent, 1);
        EXPECT_EQ(read.intraMatrix, p.intraMatrix);
        EXPECT_EQ(read.nonIntraMatrix, p.nonIntraMatrix);
    }
}

TEST(WrapperRecords, TextBlocksArePaddedToFourBytes) {
    struct Case {
        const char* name;
        std::vector<char> text;
        Bytes block;  // the bytes after the fixed 24
        std::string readBack;
    };
    // The text includes its terminator, and that length is rounded up to a multiple of four with
    // zeros: 4 bytes stay 4, 5 become 8, 12 stay 12. The last expected string is built with its
    // length, because a constructor that looks for the terminator would stop at the zero in the
    // third byte.
    const std::vector<Case> cases = {
        {"three characters", {'a', 'b', 'c', 0}, {'a', 'b', 'c', 0}, "abc"},
        {"four characters", {'a', 'b', 'c', 'd', 0}, {'a', 'b', 'c', 'd', 0, 0, 0, 0}, "abcd"},
        {"raw bytes keep a zero",
         {'\xFF', 1, 0, 3, 4, 5, 6, 7, 8, 9, 'x', 0},
         {0xFF, 1, 0, 3, 4, 5, 6, 7, 8, 9, 'x', 0},
         std::string("\xFF\x01\x00\x03\x04\x05\x06\x07\x08\x09x", 11)},
    };
    for (const Case& c : cases) {
        Bytes record(400);
        record.resize(WriteGroupRecord(Params(4, 25.0), c.text, record));
        ASSERT_EQ(record.size(), 24 + c.block.size()) << c.name;
        EXPECT_EQ(record[23], 0x02) << c.name;
        EXPECT_EQ(Bytes(record.begin() + 24, record.end()), c.block) << c.name;

        SequenceParams read = DefaultSequenceParams(0x44, 0);
        std::array<char, 128> text{};
        const RecordRead r = ReadGroupRecord(record, &read, text);
        EXPECT_EQ(r.status, kDone) << c.name;
        EXPECT_EQ(r.bytes, record.size()) << c.name;
        // The comparison goes by length, not up to the first zero, so the bytes behind an embedded
        // zero are checked too. The terminator is then checked separately.
        EXPECT_EQ(std::string(text.data(), c.readBack.size()), c.readBack) << c.name;
        EXPECT_EQ(text[c.readBack.size()], 0) << c.name;
    }
    // No text, or an empty one: no block, flag bit 1 clear.
    Bytes record(400);
    // A text of nothing but its terminator counts as empty, so the record ends after the 24 fixed
    // bytes instead of carrying a block of four zeros.
    record.resize(WriteGroupRecord(Params(4, 25.0), std::vector<char>{0}, record));
    EXPECT_EQ(record.size(), 24U);
    EXPECT_EQ(record[23], 0);
}

TEST(WrapperRecords, LongTextsAreCutToTheBlockLimit) {
    // The last of the 300 entries becomes the terminator, which leaves 299 characters, far more
    // than the block takes.
    std::vector<char> text(300, 'k');
    text.back() = 0;
    Bytes record(400);
    record.resize(WriteGroupRecord(Params(4, 25.0), text, record));
    ASSERT_EQ(record.size(), 24U + 128U);
    EXPECT_EQ(record.back(), 0);  // 127 characters and the terminator
    SequenceParams read = DefaultSequenceParams(0x44, 0);
    std::array<char, 128> back{};
    EXPECT_EQ(ReadGroupRecord(record, &read, back).status, kDone);
    // The array has exactly the size of the largest block. Building the string from a plain
    // pointer relies on the terminator being in its last element.
    EXPECT_EQ(std::string(back.data()), std::string(127, 'k'));
}

TEST(WrapperRecords, PictureRecordLayout) {
    struct Case {
        uint8_t type;
        double ticks;
        bool interlaced;
        int reorderMode, fieldAdjustment, fieldParity;
        Bytes expected;
        double readTicks;
    };
    // Each of the two words after the start code begins with a set bit. In the first, two type
    // bits follow, so the top digit is 8 for I, A for P, C for B and E for not coded, with the
    // ticks below. In the second come 2 bits of parity, 9 of adjustment and 20 of reorder mode: 3,
    // 0x1FF and 0xABCDE give FF FA BC DE. An interlaced sequence stores doubled ticks, 300 as 600
    // or 0x258.
    const Case cases[] = {
        {kPictureP,
         300,
         false,
         0,
         0,
         0,
         {0, 0, 1, 0xF0, 0xA0, 0x00, 0x01, 0x2C, 0x80, 0, 0, 0},
         300},
        {kPictureP,
         300,
         true,
         0,
         0,
         0,
         {0, 0, 1, 0xF0, 0xA0, 0x00, 0x02, 0x58, 0x80, 0, 0, 0},
         300},
        {kPictureB,
         0x1234567,
         false,
         0xABCDE,
         0x1FF,
         3,
         {0, 0, 1, 0xF0, 0xC1, 0x23, 0x45, 0x67, 0xFF, 0xFA, 0xBC, 0xDE},
         0x1234567},
        {kPictureNotCoded, 7, false, 1, 2, 1, {0, 0, 1, 0xF0, 0xE0, 0, 0, 7, 0xA0, 0x20, 0, 1}, 7},
        {kPictureI, 0, false, 0, 0, 0, {0, 0, 1, 0xF0, 0x80, 0, 0, 0, 0x80, 0, 0, 0}, 0},
    };
    for (const Case& c : cases) {
        PictureInfo info;
        info.type = c.type;
        info.ticks = c.ticks;
        info.reorderMode = c.reorderMode;
        info.fieldAdjustment = c.fieldAdjustment;
        info.fieldParity = c.fieldParity;
        Bytes record(12);
        ASSERT_EQ(WritePictureRecord(info, c.interlaced, record), 12U);
        EXPECT_EQ(record, c.expected) << c.ticks;
        PictureInfo read;
        // The record itself doesn't say whether its ticks were doubled. The reader needs the same
        // interlaced flag as the writer to get 300 back from 600.
        const RecordRead r = ReadPictureRecord(record, c.interlaced, &read);
        EXPECT_EQ(r.status, kDone);
        EXPECT_EQ(read.type, c.type);
        EXPECT_EQ(read.ticks, c.readTicks);
        EXPECT_EQ(read.reorderMode, c.reorderMode);
        EXPECT_EQ(read.fieldAdjustment, c.fieldAdjustment);
        EXPECT_EQ(read.fieldParity, c.fieldParity);
    }
}

TEST(WrapperRecords, DcBytesByInnerFormat) {
    struct Case {
        int inner;
        int dc;
        uint8_t byte;
        int readBack;
    };
    // Inner formats 0, 1 and 8 store the distance from 128 as a sign bit and seven bits of size:
    // 100 is -28, so 0x80 + 0x1C = 0x9C, and 200 is +72 or 0x48. A DC of 0 would need a size of
    // 128, which doesn't fit; it is stored as 0 and reads back as 128. Inner formats 3 and 4 store
    // the value itself, and 300 is limited to 255.
    const Case cases[] = {
        {0, 100, 0x9C, 100}, {0, 200, 0x48, 200}, {0, 0, 0x00, 128},   {1, 127, 0x81, 127},
        {1, 130, 0x02, 130}, {8, 255, 0x7F, 255}, {3, 127, 0x7F, 127}, {3, 130, 0x82, 130},
        {4, 0, 0x00, 0},     {4, 255, 0xFF, 255}, {4, 300, 0xFF, 255},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DcToByte(c.inner, c.dc), c.byte) << c.inner << " " << c.dc;
        EXPECT_EQ(DcFromByte(c.inner, c.byte), c.readBack) << c.inner << " " << c.dc;
    }
}

TEST(WrapperRecords, RateTravelsTimes1001) {
    // 29.97 x 1001 is 29999.97, and the fraction is dropped rather than rounded up to 30000. 25 x
    // 1001 is whole, so 25 survives the round trip.
    EXPECT_EQ(RateToField(29.97), 29999U);
    EXPECT_NEAR(RateFromField(29999), 29.969030969, 1e-9);
    EXPECT_EQ(RateToField(25.0), 25025U);
    EXPECT_DOUBLE_EQ(RateFromField(25025), 25.0);
    EXPECT_EQ(RateToField(-2.0), 0U);  // not given
}

TEST(WrapperRecords, ChromaVectorsByInnerFormat) {
    struct Case {
        int inner;
        int v;
        int chroma;
    };
    // Inner formats 0, 1 and 8 halve toward zero: -5 gives -2 and -1 gives 0. The rows for 2 fit
    // the same halving with the lowest bit then cleared: 7 gives 3, then 2, and -7 gives -3, then
    // -4. For 4 the odd values here go away from zero, 5 to 3 and -5 to -3.
    const Case cases[] = {
        {0, 5, 2}, {0, -5, -2}, {1, -1, 0}, {8, 7, 3}, {2, 5, 2},   {2, -5, -2},
        {2, 7, 2}, {2, -7, -4}, {4, 5, 3},  {4, 4, 2}, {4, -5, -3}, {4, -4, -2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ChromaVector(c.inner, c.v), c.chroma) << c.inner << " " << c.v;
    }
}

// The reader object on the records: positions, short data, wrong codes.
class WrapperReaderRecords : public ::testing::Test {
protected:
    // The reader must stay the last member. Members are initialised in the order of declaration,
    // and its constructor gets pointers to the other three and works on the parameters.
    SequenceParams params = DefaultSequenceParams(0x42, 0);
    PictureInfo picture;
    ReaderWorkArea work;
    WrapperStreamReader reader{&params, &picture, &work};
};

TEST_F(WrapperReaderRecords, ConstructionFillsWhatIsNotGiven) {
    EXPECT_EQ(reader.innerFormat(), 2);
    EXPECT_EQ(params.pictureTypes, 2);
    EXPECT_EQ(params.modeDetail, 1);
    EXPECT_EQ(params.codingFormat, 2);
    EXPECT_EQ(params.containerFormat, 64);
    EXPECT_EQ(params.carriedFlag, 0);
    EXPECT_EQ(params.interlaced, 0);
}

TEST_F(WrapperReaderRecords, RecordsReportTheirLengthInBits) {
    // A sequence record of 24 bytes, a group record of 24 with a text block of 4, and a picture
    // record of 12: 64 bytes, or 512 bits.
    Bytes stream(24 + 28 + 12);
    SequenceParams written = Params(0x44, 25.0);
    WriteSequenceRecord(written, stream);
    WriteGroupRecord(written, std::vector<char>{'a', 'b', 'c', 0}, std::span(stream).subspan(24));
    PictureInfo info;
    info.ticks = 9;
    info.type = kPictureP;
    WritePictureRecord(info, false, std::span(stream).subspan(52));
    reader.SetInput(stream);
    int64_t position = 0;
    std::array<char, 128> text{};
    EXPECT_EQ(reader.ReadSequenceHeader(&position), kDone);
    // The position is counted in bits from the start of the input, not from the start of the
    // record: 192, then 192 + 224 = 416, then 416 + 96 = 512. Each call goes on where the last one
    // ended, so they must follow the order of the records.
    EXPECT_EQ(position, 192);
    // The fixture began with inner format 2; reading the sequence record switches the reader to
    // the format in the stream.
    EXPECT_EQ(reader.innerFormat(), 4);
    EXPECT_EQ(reader.ReadGroupHeader(&position, text), kDone);
    EXPECT_EQ(position, 192 + 224);
    EXPECT_STREQ(text.data(), "abc");
    EXPECT_EQ(reader.ReadPictureHeader(&position), kDone);
    EXPECT_EQ(position, 512);
    EXPECT_EQ(picture.ticks, 9);
    EXPECT_EQ(picture.type, kPictureP);
    EXPECT_EQ(params.format, 0x44);
}

TEST_F(WrapperReaderRecords, ShortDataAndWrongStartCodesTakeNothing) {
    Bytes stream(24);
    WriteSequenceRecord(Params(0x44, 25.0), stream);
    // Starting at -1 shows that a failed read still sets the position, to 0.
    int64_t position = -1;
    // A record without matrices is whole in 24 bytes; 23 are too few.
    reader.SetInput(std::span(stream).first(23));
    EXPECT_EQ(reader.ReadSequenceHeader(&position), kNeedMoreData);
    EXPECT_EQ(position, 0);
    reader.SetInput(stream);
    EXPECT_EQ(reader.ReadPictureHeader(&position), kStartCodeNotFound);
    EXPECT_EQ(position, 0);
    std::array<char, 128> text{};
    EXPECT_EQ(reader.ReadGroupHeader(&position, text), kStartCodeNotFound);
    EXPECT_EQ(position, 0);
    // This read succeeds only because the two refused ones before it left the input at the start
    // of the record.
    EXPECT_EQ(reader.ReadSequenceHeader(&position), kDone);
    EXPECT_EQ(position, 192);
}

TEST_F(WrapperReaderRecords, TextBlockLongerThanTheLimitIsRefusedAfterReading) {
    // The writer cuts texts to 128 bytes, so the long block is made by hand: the record is written
    // without text, its text flag is then set, and the 'z' filling behind it becomes the text, 199
    // characters and a terminator.
    Bytes record(24 + 200, 'z');
    WriteGroupRecord(Params(0x44, 25.0), {}, record);
    record[23] = 0x02;
    record.back() = 0;  // 200 bytes with the terminator
    reader.SetInput(record);
    int64_t position = 0;
    std::array<char, 128> text{};
    EXPECT_EQ(reader.ReadGroupHeader(&position, text), kStartCodeNotFound);
    // Despite the error status the whole record is taken, 224 bytes or 1792 bits, and the caller's
    // array holds the first 127 characters, terminated.
    EXPECT_EQ(position, static_cast<int64_t>(record.size()) * 8);
    EXPECT_EQ(std::strlen(text.data()), 127U);
}

TEST(WrapperFactory, EveryFormatButFourMakesTheWrapperReader) {
    for (uint8_t format : {uint8_t{0x42}, uint8_t{0x44}, uint8_t{0}, uint8_t{6}}) {
        SequenceParams params = DefaultSequenceParams(format, 0);
        PictureInfo info;
        ReaderWorkArea area;
        // Declared after the objects it is given pointers to, so it is destroyed before them.
        std::unique_ptr<StreamReader> reader;
        EXPECT_EQ(CreateStreamReader(&reader, &params, &info, &area), kDone);
        ASSERT_NE(reader, nullptr);
        // The wrapper reader's default for the container format.
        EXPECT_EQ(params.containerFormat, 64) << int{format};
    }
}

}  // namespace
}  // namespace pv::codec::wrapper
