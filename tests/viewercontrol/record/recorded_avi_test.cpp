// The recorded AVI file's header area, chunks, index and padding, and the
// subtitle lines, checked byte for byte against their fixed layouts.
#include "viewercontrol/record/recorded_avi.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <variant>
#include <vector>

namespace pv::viewercontrol {
namespace {

// Reads a little-endian value without a bounds check, so at + 4 must not pass the end. The top
// byte is cast before its shift because a byte of 0x80 or more would otherwise land in the sign
// bit of an int.
uint32_t U32At(const std::vector<uint8_t>& b, std::size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}
uint16_t U16At(const std::vector<uint8_t>& b, std::size_t at) {
    return static_cast<uint16_t>(b[at] | b[at + 1] << 8);
}
// The length of 4 is passed explicitly because tags in the file have no terminator.
std::string TagAt(const std::vector<uint8_t>& b, std::size_t at) {
    return std::string(reinterpret_cast<const char*>(b.data() + at), 4);
}

// One field of the layout: a four-letter tag, a u32 or a u16 (tagged by
// the width).
struct Field {
    std::size_t offset;
    // The alternative held decides both the reader and the width in the test below: a string or a
    // u32 covers four bytes, a u16 two. The literals therefore need their u suffix or uint16_t
    // cast.
    std::variant<std::string, uint32_t, uint16_t> value;
};

RecordedAviValues SampleValues() {
    RecordedAviValues v;
    // The RIFF size leaves out its own eight-byte header, so 10000 appears as 9992 at offset 4.
    v.fileLength = 10000;
    // Gives two fields: 1000000 / 30 = 33333 microseconds per frame at offset 32, rounded down,
    // and the rate 30 * 1000 = 30000 at 132 over the scale of 1000 at 128.
    v.framesPerSecond = 30;
    v.videoMode = 1;
    v.videoFormat = 0;
    // The count is repeated at offsets 48, 140 and 264, which have to agree.
    v.videoChunks = 77;
    // Stored as a number of 256-byte blocks: 5120 / 256 = 20 at offset 528.
    v.audioBytes = 5120;
    v.startTime = {2024, 5, 17, 12, 30, 7};
    return v;
}

TEST(RecordedAviHeader, EveryFieldAtItsOffsetAndEverythingElseZero) {
    // List and chunk sizes count from just after the size field, so the header list at 12 holds
    // 2028 bytes and ends at 20 + 2028 = 2048. The last JUNK chunk ends there too: 650 + 1398 =
    // 2048. The audio numbers depend on each other: 8000 samples a second in blocks of 500 samples
    // make 16 blocks, and 16 * 256 bytes is the 4096 bytes a second at 520 and 560. Changing one
    // of them means changing the rest.
    const std::vector<Field> layout = {
        {0, "RIFF"},
        {4, 9992u},
        {8, "AVI "},
        {12, "LIST"},
        {16, 2028u},
        {20, "hdrl"},
        {24, "avih"},
        {28, 56u},
        {32, 33333u},
        {44, 0x110u},
        {48, 77u},
        {56, 2u},
        {64, 320u},
        {68, 240u},
        {88, "LIST"},
        {92, 148u},
        {96, "strl"},
        {100, "strh"},
        {104, 48u},
        {108, "vids"},
        {112, "XVID"},
        {124, 1u},
        {128, 1000u},
        {132, 30000u},
        {140, 77u},
        {148, 2000u},
        {156, "strf"},
        {160, 40u},
        {164, 40u},
        {168, 320u},
        {172, 240u},
        {176, uint16_t{1}},
        {178, uint16_t{24}},
        {180, "XVID"},
        {184, 129600u},
        {204, "JUNK"},
        {208, 32u},
        {244, "LIST"},
        {248, 224u},
        {252, "odml"},
        {256, "dmlh"},
        {260, 172u},
        {264, 77u},
        {436, "JUNK"},
        {440, 32u},
        {476, "LIST"},
        {480, 158u},
        {484, "strl"},
        {488, "strh"},
        {492, 48u},
        {496, "auds"},
        {516, 256u},
        {520, 4096u},
        {528, 20u},
        {536, 2000u},
        {540, 256u},
        {544, "strf"},
        {548, 50u},
        {552, uint16_t{2}},
        {554, uint16_t{1}},
        {556, 8000u},
        {560, 4096u},
        {564, uint16_t{256}},
        {566, uint16_t{4}},
        {568, uint16_t{32}},
        {570, uint16_t{500}},
        {572, uint16_t{7}},
        {574, uint16_t{256}},
        {576, uint16_t{0}},
        {578, uint16_t{512}},
        {580, uint16_t(-256)},
        {582, uint16_t{0}},
        {584, uint16_t{0}},
        {586, uint16_t{192}},
        {588, uint16_t{64}},
        {590, uint16_t{240}},
        {592, uint16_t{0}},
        {594, uint16_t{460}},
        {596, uint16_t(-208)},
        {598, uint16_t{392}},
        {600, uint16_t(-232)},
        {602, "JUNK"},
        {606, 32u},
        {642, "JUNK"},
        {646, 1398u},
    };
    const auto area = RecordedAviHeaderArea(SampleValues());
    ASSERT_TRUE(area);
    ASSERT_EQ(area->size(), 2048u);
    // Marks each byte that a layout entry accounts for, so that the last loop can demand zero from
    // the remaining ones. A field added to the header without an entry here fails that loop when
    // its value is not zero.
    std::vector<bool> covered(area->size(), false);
    for (const Field& f : layout) {
        SCOPED_TRACE(f.offset);
        std::size_t width = 4;
        if (const auto* tag = std::get_if<std::string>(&f.value)) {
            EXPECT_EQ(TagAt(*area, f.offset), *tag);
        } else if (const auto* u32 = std::get_if<uint32_t>(&f.value)) {
            EXPECT_EQ(U32At(*area, f.offset), *u32);
        } else {
            EXPECT_EQ(U16At(*area, f.offset), std::get<uint16_t>(f.value));
            width = 2;
        }
        std::fill_n(covered.begin() + static_cast<long>(f.offset), width, true);
    }
    // The start time is the content of the last JUNK chunk, whose header takes offsets 642 to 649.
    // The text ends in a space.
    const std::string text = "StartTime: 2024/05/17 12:30:07 ";
    EXPECT_EQ(std::memcmp(area->data() + 650, text.data(), text.size()), 0);
    // The 256 bytes from 650 are left out of the zero check. Of these, the comparison above covers
    // the 31 characters of the text.
    std::fill_n(covered.begin() + 650, 256, true);
    for (std::size_t i = 0; i < area->size(); ++i) {
        if (!covered[i]) {
            ASSERT_EQ((*area)[i], 0) << "at offset " << i;
        }
    }
}

TEST(RecordedAviHeader, FrameSizesAndCodecTagsByModeAndFormat) {
    struct Case {
        uint8_t mode;
        int16_t format;
        uint32_t width, height;
        std::string handler, compression;
    };
    // Modes 0 and 1 have sizes of their own, while 2 and 255 share 160 by 112. Formats 5 and -1
    // likewise share one pair of tags, the only pair here in which the stream handler and the
    // compression differ.
    const Case cases[] = {
        {0, 0, 640, 480, "XVID", "XVID"},
        {1, 1, 320, 240, "MJPG", "MJPG"},
        {2, 5, 160, 112, "DIVX", "DX50"},
        {255, -1, 160, 112, "DIVX", "DX50"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int{c.mode});
        RecordedAviValues v = SampleValues();
        v.videoMode = c.mode;
        v.videoFormat = c.format;
        const auto area = RecordedAviHeaderArea(v);
        ASSERT_TRUE(area);
        // The picture size is stored twice, in the main header and in the video format, each time
        // with the height four bytes after the width.
        for (const std::size_t at : {64, 168}) {
            EXPECT_EQ(U32At(*area, at), c.width);
            EXPECT_EQ(U32At(*area, at + 4), c.height);
        }
        EXPECT_EQ(TagAt(*area, 112), c.handler);
        EXPECT_EQ(TagAt(*area, 180), c.compression);
    }
}

TEST(RecordedAviHeader, FrameRateOfZeroIsRefusedAndOthersDivideWhole) {
    RecordedAviValues v = SampleValues();
    // The frame time is a division by this rate, so zero has no valid header and yields an empty
    // result.
    v.framesPerSecond = 0;
    EXPECT_FALSE(RecordedAviHeaderArea(v));
    // 1000000 / 7 is 142857.14, which is stored as 142857. The rate at 132 is a product and stays
    // exact.
    v.framesPerSecond = 7;
    const auto area = RecordedAviHeaderArea(v);
    ASSERT_TRUE(area);
    EXPECT_EQ(U32At(*area, 32), 142857u);
    EXPECT_EQ(U32At(*area, 132), 7000u);
}

TEST(RecordedAviHeader, WhileTheFileIsWrittenItsSizesAndCountsAreZero) {
    // The fields not set here keep their defaults. A file length of 0 has to give a RIFF size of
    // 0, not 0 - 8 wrapped round to a huge number.
    RecordedAviValues v;
    v.framesPerSecond = 25;
    v.videoMode = 0;
    const auto area = RecordedAviHeaderArea(v);
    ASSERT_TRUE(area);
    EXPECT_EQ(TagAt(*area, 0), "RIFF");
    EXPECT_EQ(U32At(*area, 4), 0u);  // the RIFF size: up to the end of the file
    EXPECT_EQ(U32At(*area, 32), 40000u);
    EXPECT_EQ(U32At(*area, 64), 640u);
    for (const std::size_t count : {48, 140, 264, 528}) {
        EXPECT_EQ(U32At(*area, count), 0u) << count;
    }
    // The year is written without padding, month, day and time with two digits. The subtitle lines
    // differ: they pad the year to four.
    const std::string text = "StartTime: 0/00/00 00:00:00 ";
    EXPECT_EQ(std::memcmp(area->data() + 650, text.data(), text.size()), 0);
    EXPECT_EQ(IndexHeader(0), (std::array<uint8_t, 8>{'i', 'd', 'x', '1', 0, 0, 0, 0}));
}

TEST(RecordedAviChunks, InitialBlockChunkHeadersAndIndexEntries) {
    // A new file: the header area of its values, then an empty 'movi' list
    // whose size of 0 reads as "up to the end of the file".
    RecordedAviValues open = SampleValues();
    open.fileLength = 0;
    const auto block = InitialAviBlock(open);
    ASSERT_TRUE(block);
    // The 2048 bytes of the header area plus 12 for the list tag, its size and the 'movi' tag.
    ASSERT_EQ(block->size(), 2060u);
    const auto area = RecordedAviHeaderArea(open);
    EXPECT_TRUE(std::equal(area->begin(), area->end(), block->begin()));
    EXPECT_EQ(TagAt(*block, 2048), "LIST");
    EXPECT_EQ(U32At(*block, 2052), 0u);
    EXPECT_EQ(TagAt(*block, 2056), "movi");
    // The refusal of a zero frame rate passes through from the header area.
    open.framesPerSecond = 0;
    EXPECT_FALSE(InitialAviBlock(open));

    struct Case {
        uint32_t body;
        uint32_t chunk;
    };
    // Video chunks are rounded up to an even length, so 1001 becomes 1002, while even lengths and
    // 0 stay as they are.
    for (const Case c : {Case{1001, 1002}, Case{1000, 1000}, Case{1, 2}, Case{0, 0}}) {
        EXPECT_EQ(VideoChunkLength(c.body), c.chunk) << c.body;
    }
    // The length follows the tag in little-endian order: 1002 is 0x03EA, stored as EA 03 00 00.
    EXPECT_EQ(ChunkHeader(ChunkKind::kVideoKeyFrame, 1002),
              (std::array<uint8_t, 8>{'0', '0', 'd', 'c', 0xEA, 0x03, 0, 0}));
    EXPECT_EQ(ChunkHeader(ChunkKind::kAudio, 1024),
              (std::array<uint8_t, 8>{'0', '1', 'w', 'b', 0x00, 0x04, 0, 0}));

    struct EntryCase {
        ChunkKind kind;
        std::array<uint8_t, 16> bytes;
    };
    // An entry is the tag, the flags, the offset and the length, four bytes each. Both video kinds
    // share the tag '00dc' and differ only in the key frame flag 0x10, which audio entries carry
    // as well.
    const EntryCase entries[] = {
        {ChunkKind::kVideoKeyFrame, {'0', '0', 'd', 'c', 0x10, 0, 0, 0, 4, 0, 0, 0, 0xEA, 3, 0, 0}},
        {ChunkKind::kVideoFrame, {'0', '0', 'd', 'c', 0, 0, 0, 0, 4, 0, 0, 0, 0xEA, 3, 0, 0}},
        {ChunkKind::kAudio, {'0', '1', 'w', 'b', 0x10, 0, 0, 0, 4, 0, 0, 0, 0xEA, 3, 0, 0}},
    };
    for (const EntryCase& e : entries) {
        EXPECT_EQ(IndexEntry(e.kind, 4, 1002), e.bytes);
    }
    // The size counts 16 bytes for each entry, 3 * 16 = 48, without the header's own eight.
    EXPECT_EQ(IndexHeader(3), (std::array<uint8_t, 8>{'i', 'd', 'x', '1', 48, 0, 0, 0}));
}

TEST(RecordedAviChunks, PaddingEndsTheFileOnAMultipleOf2048) {
    struct Case {
        uint32_t fileLength;
        uint32_t padding;
    };
    // The padding is 4096 - fileLength % 2048. For 10000 the remainder is 1808, which leaves 2288.
    // A length already on a multiple still gets a full 4096, and the smallest possible padding is
    // 2049, so there is always room for the chunk header.
    for (const Case c : {Case{10000, 2288}, Case{2068, 4076}, Case{4096, 4096}, Case{6143, 2049}}) {
        SCOPED_TRACE(c.fileLength);
        const std::vector<uint8_t> pad = PaddingChunk(c.fileLength);
        ASSERT_EQ(pad.size(), c.padding);
        EXPECT_EQ(TagAt(pad, 0), "JUNK");
        EXPECT_EQ(U32At(pad, 4), c.padding);
        EXPECT_EQ((c.fileLength + pad.size()) % 2048, 0u);
        for (std::size_t i = 8; i < pad.size(); ++i) {
            ASSERT_EQ(pad[i], 0);
        }
    }
}

TEST(RecordedAviChunks, NoChunkTakesTheFilePastItsThirtyTwoBitSizes) {
    // Movi list size, index bytes, chunk length; whether it still fits.
    struct Case {
        uint32_t movi;
        uint32_t index;
        uint32_t length;
        bool fits;
    };
    // The file ends at 2056 + movi + 8 + length + index + 16 + 4096.
    constexpr uint32_t kFixed = 2056 + 8 + 16 + 4096;
    // kFixed is 6176, counting the largest padding of 4096. In the second row the file ends
    // exactly at 0xFFFFFFFF, which still fits, and one more byte in the third does not. The last
    // two rows need a sum wider than 32 bits, as a wrapped one would look small and pass.
    const Case cases[] = {
        {4, 8, 1024, true},
        {0xFFFFFFFFu - kFixed - 8 - 1024, 8, 1024, true},
        {0xFFFFFFFFu - kFixed - 8 - 1024, 8, 1025, false},
        {0xFFFFFF00u, 8, 1024, false},  // the sum itself would wrap in 32 bits
        {4, 8, 0xFFFFFFF0u, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ChunkFitsInFile(c.movi, c.index, c.length), c.fits)
            << c.movi << " " << c.index << " " << c.length;
    }
}

TEST(RecordedSubtitle, LinesNameFramesTimeAndCamera) {
    struct Case {
        uint32_t first, end;
        CameraTime time;
        std::string name;
        std::string line;
    };
    // The braces hold the first and the end frame, and the end of one line is the start of the
    // next. An empty name leaves the space after the time in place. Frame numbers above 2147483647
    // must print as unsigned.
    const Case cases[] = {
        {0, 30, {2024, 5, 17, 12, 30, 7}, "Door", "{0}{30}2024.05.17 12:30:07 Door\r\n"},
        {30, 60, {2024, 12, 31, 23, 59, 59}, "", "{30}{60}2024.12.31 23:59:59 \r\n"},
        {4000000000u,
         4000000030u,
         {999, 1, 2, 3, 4, 5},
         "Kit Camera",
         "{4000000000}{4000000030}0999.01.02 03:04:05 Kit Camera\r\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SubtitleLine(c.first, c.end, c.time, c.name), c.line);
    }
}

}  // namespace
}  // namespace pv::viewercontrol
