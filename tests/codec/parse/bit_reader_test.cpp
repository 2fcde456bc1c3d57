// Bit reader and writer primitives, the time code and the factories.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

#include "codec/bit_reader.h"
#include "codec/records.h"
#include "codec/stream_reader.h"
#include "codec/stream_writer.h"

namespace pv::codec {
namespace {

// Exactly-sized heap copy, so the sanitizer sees any read past the end.
std::unique_ptr<uint8_t[]> HeapCopy(const std::vector<uint8_t>& bytes) {
    auto copy = std::make_unique<uint8_t[]>(bytes.size());
    // An empty vector gives a zero-length array and copies nothing, which lets the model test
    // below start at length 0.
    std::copy(bytes.begin(), bytes.end(), copy.get());
    return copy;
}

TEST(BitReaderTest, OneByteBufferReadsZerosPastItsEnd) {
    auto data = HeapCopy({0xA5});
    BitReader r(std::span<const uint8_t>(data.get(), 1));
    EXPECT_EQ(r.BitLength(), 8);
    EXPECT_EQ(r.Peek(24), 0xA50000u);
    EXPECT_EQ(r.Peek(32), 0xA5000000u);
    EXPECT_EQ(r.Read(4), 0xAu);
    // The peeks above already looked past the end; only consuming bits can cause an overrun.
    EXPECT_FALSE(r.Overrun());
    // Four real bits (0101) are left, and eight zeros fill the read up to 0x500. The position
    // still advances by the full 12 bits, to 16.
    EXPECT_EQ(r.Read(12), 0x500u);
    EXPECT_TRUE(r.Overrun());
    EXPECT_EQ(r.Position(), 16);
}

TEST(BitReaderTest, PeekReturnsLeadingBytesMostSignificantFirst) {
    auto data = HeapCopy({0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0, 0x11});
    BitReader r(std::span<const uint8_t>(data.get(), 9));
    EXPECT_EQ(r.Peek(24), 0x123456u);
    EXPECT_EQ(r.Peek(32), 0x12345678u);
    EXPECT_EQ(r.Peek(1), 0u);
    EXPECT_EQ(r.Peek(0), 0u);
    r.Skip(4);
    EXPECT_EQ(r.Peek(32), 0x23456789u);
    r.Skip(3);
    // Unaligned peeks across the fast path and the byte-by-byte path agree.
    for (int pos = 7; pos < 72; ++pos) {
        BitReader slow(std::span<const uint8_t>(data.get(), 9));
        slow.Skip(pos);
        uint32_t expected = 0;
        for (int i = 0; i < 32; ++i) {
            const int bit = pos + i;
            // The expected value is built from single bits, high bit of each byte first, with
            // zeros beyond bit 72, so it does not depend on how the reader loads its bytes.
            const uint32_t b = bit < 72 ? (data[bit / 8] >> (7 - bit % 8)) & 1 : 0;
            expected = expected << 1 | b;
        }
        EXPECT_EQ(slow.Peek(32), expected) << "at bit " << pos;
    }
}

TEST(BitReaderTest, AlignSkipsToTheNextByteOnlyWhenInsideOne) {
    auto data = HeapCopy({0xFF, 0x0F, 0xF0});
    BitReader r(std::span<const uint8_t>(data.get(), 3));
    r.AlignToByte();
    EXPECT_EQ(r.Position(), 0);
    r.Skip(3);
    r.AlignToByte();
    EXPECT_EQ(r.Position(), 8);
    EXPECT_EQ(r.Read(8), 0x0Fu);
}

// Overrun follows the position and is not a lasting error: going back to a saved state clears it
// and makes the data readable again.
TEST(BitReaderTest, RestoreUndoesAnOverrun) {
    auto data = HeapCopy({0x01, 0x02});
    BitReader r(std::span<const uint8_t>(data.get(), 2));
    const auto saved = r.Save();
    r.Skip(100);
    EXPECT_TRUE(r.Overrun());
    EXPECT_EQ(r.Peek(32), 0u);
    r.Restore(saved);
    EXPECT_FALSE(r.Overrun());
    EXPECT_EQ(r.Peek(16), 0x0102u);
}

TEST(BitReaderTest, HugeSkipsAndEmptyInputStayDefined) {
    BitReader r(std::span<const uint8_t>{});
    EXPECT_EQ(r.Peek(32), 0u);
    // Two skips of 2^40 bits need a position wider than 32 bits, and BitsLeft() has to answer 0
    // here, not a negative count.
    r.Skip(int64_t{1} << 40);
    r.Skip(int64_t{1} << 40);
    EXPECT_TRUE(r.Overrun());
    EXPECT_EQ(r.Read(32), 0u);
    EXPECT_EQ(r.BitsLeft(), 0);
}

// The cached reader against a bit-by-bit model over random mixes of peeks,
// reads, skips (short, across the 64-bit cache, past the end), alignment and
// save/restore, on buffers of every small length.
TEST(BitReaderTest, CachedReadsMatchABitByBitModel) {
    // The fixed seed makes each run draw the same steps, so the length and step in a failure
    // message are enough to repeat it.
    std::mt19937 rng(7);
    for (size_t length = 0; length < 40; ++length) {
        std::vector<uint8_t> bytes(length);
        for (auto& b : bytes) {
            b = static_cast<uint8_t>(rng());
        }
        auto data = HeapCopy(bytes);
        BitReader r(std::span<const uint8_t>(data.get(), length));
        // The model is just a bit position that may run past the end; it is never clamped, because
        // Position() is expected to keep counting there.
        int64_t model = 0;
        const auto bitAt = [&](int64_t i) -> uint32_t {
            if (i < 0 || i >= static_cast<int64_t>(length) * 8) {
                return 0;
            }
            return (bytes[static_cast<size_t>(i / 8)] >> (7 - i % 8)) & 1;
        };
        // Gives the next n bits at the model's position without moving it, so each case compares
        // first and advances the model afterwards.
        const auto expected = [&](int n) {
            uint32_t v = 0;
            for (int i = 0; i < n; ++i) {
                v = (v << 1) | bitAt(model + i);
            }
            return v;
        };
        // A restore can be drawn before any save, so a default State has to mean bit 0, just as
        // savedModel does.
        BitReader::State saved;
        int64_t savedModel = 0;
        for (int step = 0; step < 400; ++step) {
            // The range is 0 to 32 inclusive, which covers the empty read and the full word.
            const int n = static_cast<int>(rng() % 33);
            switch (rng() % 7) {
                case 0:
                    ASSERT_EQ(r.Peek(n), expected(n)) << length << " " << step;
                    break;
                case 1:
                    ASSERT_EQ(r.Read(n), expected(n)) << length << " " << step;
                    model += n;
                    break;
                case 2: {
                    const int64_t skip = static_cast<int64_t>(rng() % 100);
                    r.Skip(skip);
                    model += skip;
                    break;
                }
                case 3:
                    r.AlignToByte();
                    // Rounds up to a multiple of 8: 13 becomes 16, while 16 stays 16.
                    model = (model + 7) / 8 * 8;
                    break;
                case 4:
                    saved = r.Save();
                    savedModel = model;
                    break;
                case 5: {
                    // A run of peeks and skips through a register cursor.
                    auto cursor = r.Begin();
                    const int reads = static_cast<int>(rng() % 8);
                    for (int i = 0; i < reads; ++i) {
                        const int bits = 1 + static_cast<int>(rng() % 32);
                        ASSERT_EQ(r.Peek(cursor, bits), expected(bits)) << length << " " << step;
                        // Between 1 and all of the peeked bits are consumed, so the next peek
                        // often overlaps the last one.
                        const int used = 1 + static_cast<int>(rng() % static_cast<uint32_t>(bits));
                        r.Skip(cursor, used);
                        model += used;
                        ASSERT_EQ(r.Overrun(cursor), model > static_cast<int64_t>(length) * 8);
                    }
                    r.End(cursor);
                    break;
                }
                default:
                    // Only about one step in 28 restores, which leaves the position room to run
                    // beyond the end of the buffer between restores.
                    if (rng() % 4 == 0) {
                        r.Restore(saved);
                        model = savedModel;
                    }
                    break;
            }
            ASSERT_EQ(r.Position(), model) << length << " " << step;
            // Standing exactly at the end is no overrun; it takes one bit more.
            ASSERT_EQ(r.Overrun(), model > static_cast<int64_t>(length) * 8);
        }
    }
}

// Makes the base class usable for tests that touch only its bit output; the header method is a
// stub that writes nothing.
class TestWriter : public StreamWriter {
public:
    TestWriter() : StreamWriter(nullptr, nullptr, nullptr, 9) {}
    int WritePictureHeader() override { return 0; }
};

TEST(StreamWriterTest, ThreeBitsThenAlignStoreOneByte) {
    std::vector<uint8_t> out(4, 0xEE);
    TestWriter w;
    w.SetOutput(out);
    w.PutBits(3, 0b101);
    // The bits 101 are padded with five zeros to 0xA0, and the padding counts in the result. The
    // 0xEE behind it shows that no second byte was stored.
    EXPECT_EQ(w.AlignAndFlush(), 8);
    EXPECT_EQ(out[0], 0xA0);
    EXPECT_EQ(out[1], 0xEE);
}

TEST(StreamWriterTest, BytesBeyondTheCapacityAreDropped) {
    std::vector<uint8_t> out(2, 0);
    TestWriter w;
    // The writer is given one byte of a two-byte vector, so out[1] acts as a guard that shows a
    // write past the capacity.
    w.SetOutput(std::span<uint8_t>(out.data(), 1));
    w.PutBits(32, 0x11223344);
    w.PutBits(32, 0x55667788);
    EXPECT_EQ(w.AlignAndFlush(), 8);
    EXPECT_EQ(out[0], 0x11);
    EXPECT_EQ(out[1], 0);
    // The loss is reported: only the stored bits count as written.
    EXPECT_TRUE(w.Overflowed());
    // BitCount() counts the bits put, dropped ones included, while AlignAndFlush() above returned
    // only the 8 that were stored.
    EXPECT_EQ(w.BitCount(), 64);
    w.ResetOutput(out);
    EXPECT_FALSE(w.Overflowed());
}

TEST(StreamWriterTest, WideValuesKeepTheirBitOrder) {
    std::vector<uint8_t> out(8, 0);
    TestWriter w;
    w.SetOutput(out);
    w.PutBits(4, 0xF);
    // This value starts in the middle of a byte, so each of its digits moves by one nibble: the
    // output is F1 23 45 67 89, 40 bits in all.
    w.PutBits(32, 0x12345678);
    w.PutBits(4, 0x9);
    EXPECT_EQ(w.AlignAndFlush(), 40);
    EXPECT_EQ(out[0], 0xF1);
    EXPECT_EQ(out[1], 0x23);
    EXPECT_EQ(out[4], 0x89);
}

TEST(TimeCodeTest, PacksHoursMinutesSecondsAndPictures) {
    // Picture 0 is not 0 but 1 << 12, because the bit between minutes and seconds is always set.
    EXPECT_EQ(PackTimeCode(0, 29.97), 4096);
    // The rate 29.97 counts as 30 pictures a second, so this is 3661 seconds, or 1:01:01, and 5
    // pictures. Hours start at bit 19, minutes at 13, seconds at 6, and pictures take the low six
    // bits.
    const int32_t t = PackTimeCode(30 * 3661 + 5, 29.97);
    EXPECT_EQ(t >> 19, 1);
    EXPECT_EQ((t >> 13) & 63, 1);
    EXPECT_EQ((t >> 12) & 1, 1);
    EXPECT_EQ((t >> 6) & 63, 1);
    EXPECT_EQ(t & 63, 5);
    EXPECT_EQ(PackTimeCode(25 * 86400, 25.0) >> 19, 0);  // hours wrap at 24
}

TEST(FactoryTest, WriterCodesSelectTheirWriter) {
    struct Case {
        int8_t code;
        WriterKind kind;
    };
    // Codes without a format of their own fall to the wrapper, negative ones included; 200 does
    // not fit an int8_t and arrives as -56.
    const Case cases[] = {
        {0, WriterKind::kMpeg1},       {1, WriterKind::kMpeg2},
        {2, WriterKind::kH261},        {3, WriterKind::kH263},
        {4, WriterKind::kMpeg4Visual}, {5, WriterKind::kMpeg4Compact},
        {8, WriterKind::kJpeg},        {6, WriterKind::kWrapper},
        {7, WriterKind::kWrapper},     {9, WriterKind::kWrapper},
        {127, WriterKind::kWrapper},   {static_cast<int8_t>(200), WriterKind::kWrapper},
        {-1, WriterKind::kWrapper},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WriterKindForCode(c.code), c.kind) << int{c.code};
    }
}

TEST(FactoryTest, ReaderFactoryMakesTheMpeg4ReaderForFormatFour) {
    SequenceParams params = DefaultSequenceParams(kFormatMpeg4Visual, 0xFE);
    PictureInfo info;
    ReaderWorkArea area;
    std::unique_ptr<StreamReader> reader;
    EXPECT_EQ(CreateStreamReader(&reader, &params, &info, &area), kDone);
    ASSERT_NE(reader, nullptr);
    // Construction fills the fields not given with the stream's defaults.
    EXPECT_EQ(params.pictureTypes, 3);
    EXPECT_EQ(params.codingFormat, 4);
    EXPECT_EQ(params.containerFormat, 4);
    EXPECT_EQ(params.modeDetail, 1);
    EXPECT_EQ(params.carriedFlag, 0);
    // The 0xFE passed in above landed in this field, and construction replaced it with 1. The
    // width has no such default and stays marked as not given.
    EXPECT_EQ(params.compactMacroblocks, 1);
    EXPECT_EQ(params.widthMb, kIntNotGiven);
}

TEST(FactoryTest, FactoriesRefuseNullArgumentsAndUnbuiltFormats) {
    SequenceParams params = DefaultSequenceParams(kFormatMpeg4Visual, 0);
    PictureInfo info;
    ReaderWorkArea area;
    std::unique_ptr<StreamReader> reader;
    // A null argument is answered with this result code and not with a crash, and the checks after
    // each group show that no object was made.
    EXPECT_EQ(CreateStreamReader(nullptr, &params, &info, &area), kNeedMoreData);
    EXPECT_EQ(CreateStreamReader(&reader, nullptr, &info, &area), kNeedMoreData);
    EXPECT_EQ(CreateStreamReader(&reader, &params, nullptr, &area), kNeedMoreData);
    EXPECT_EQ(CreateStreamReader(&reader, &params, &info, nullptr), kNeedMoreData);
    EXPECT_EQ(reader, nullptr);
    std::unique_ptr<StreamWriter> writer;
    EXPECT_EQ(CreateStreamWriter(nullptr, &params, &info, &area, 4), kNeedMoreData);
    EXPECT_EQ(CreateStreamWriter(&writer, nullptr, &info, &area, 4), kNeedMoreData);
    EXPECT_EQ(writer, nullptr);
    // Every code has a writer: 0 to 5 and 8 their own formats, the rest the
    // wrapper stream.
    for (const int8_t code : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, -1}) {
        SCOPED_TRACE(static_cast<int>(code));
        EXPECT_EQ(CreateStreamWriter(&writer, &params, &info, &area, code), kDone);
        EXPECT_NE(writer, nullptr);
    }
}

// Each kind of field has its own "not given" mark, for bytes, ints and the rate. The intra matrix
// is filled with a flat 16 instead, and the record does not count as complete while such marks
// remain.
TEST(RecordsTest, DefaultRecordMarksEverythingNotGiven) {
    const SequenceParams p = DefaultSequenceParams(4, 7);
    EXPECT_EQ(p.interlaced, 0);
    EXPECT_EQ(p.format, 4);
    EXPECT_EQ(p.compactMacroblocks, 7);
    EXPECT_EQ(p.matricesPresent, 0);
    EXPECT_EQ(p.pictureTypes, kByteNotGiven);
    EXPECT_EQ(p.carriedFlag, kByteNotGiven);
    EXPECT_EQ(p.widthMb, kIntNotGiven);
    EXPECT_EQ(p.rate, kRateNotGiven);
    for (uint8_t v : p.intraMatrix) {
        EXPECT_EQ(v, 16);
    }
    EXPECT_FALSE(IsComplete(p));
}

}  // namespace
}  // namespace pv::codec
