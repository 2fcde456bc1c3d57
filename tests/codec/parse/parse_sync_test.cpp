// Parse sync over the corpus: every picture of every case is parsed through
// all its macroblocks and must end exactly where the picture ends (or one
// byte before it, when the encoder closed the picture with a stuffing byte).
// Any table, syntax or state fault loses sync and fails here.
#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "codec/picture_parser.h"
#include "codec/picture_split.h"
#include "codec/sequence_search.h"
#include "corpus.h"

namespace pv::codec {
namespace {

using test::CorpusCase;

// What the macroblocks of a stream used; proves the case exercises what its
// name says.
struct Tally {
    std::map<uint8_t, int> pictureTypes;
    int intra = 0;
    int notCoded = 0;
    int fourVectors = 0;
    int quantChanges = 0;
    int acPredicted = 0;
    int forward = 0;
    int backward = 0;
    int interpolated = 0;
    int direct = 0;
    int maxAbsVector = 0;
};

class ParseSyncTest : public testing::TestWithParam<CorpusCase> {};

TEST_P(ParseSyncTest, EveryPictureEndsWhereItsDataEnds) {
    const auto stream = test::ReadFile(GetParam().path);
    ASSERT_FALSE(stream.empty()) << "corpus file missing: " << GetParam().path;
    const auto pictures = SplitPictures(stream);
    ASSERT_GT(pictures.size(), 0u);

    SequenceParams params = DefaultSequenceParams(kFormatMpeg4Visual, 0);
    PictureParser parser(&params);
    {
        // The first picture goes through the search, as a viewer does it.
        auto first = std::make_unique<uint8_t[]>(pictures[0].size);
        std::copy_n(stream.begin(), pictures[0].size, first.get());
        const auto found =
            FindSequenceHeader(parser.reader(), std::span(first.get(), pictures[0].size));
        ASSERT_EQ(found.status, kDone);
        EXPECT_EQ(found.headerStart, 0u);
    }

    Tally tally;
    for (size_t i = 0; i < pictures.size(); ++i) {
        // Each picture in a heap block of its exact size.
        auto data = std::make_unique<uint8_t[]>(pictures[i].size);
        std::copy_n(stream.begin() + static_cast<std::ptrdiff_t>(pictures[i].offset),
                    pictures[i].size, data.get());
        int expectedIndex = 0;
        const auto r = parser.Parse(
            std::span(data.get(), pictures[i].size),
            [&](const MacroblockRecord& mb, const ReaderWorkArea& blocks) {
                const int index = mb.row * params.widthMb + mb.column;
                EXPECT_EQ(index, expectedIndex++);
                tally.intra += (mb.flags & kMbIntra) ? 1 : 0;
                tally.notCoded += mb.notCoded ? 1 : 0;
                tally.fourVectors += (mb.flags & kMbFourVectors) ? 1 : 0;
                tally.quantChanges += (mb.flags & kMbQuantChange) ? 1 : 0;
                tally.acPredicted += mb.acPredicted ? 1 : 0;
                const uint8_t dir = mb.flags & (kMbForward | kMbBackward | kMbDirect);
                tally.forward += dir == kMbForward ? 1 : 0;
                tally.backward += dir == kMbBackward ? 1 : 0;
                tally.interpolated += dir == (kMbForward | kMbBackward) ? 1 : 0;
                tally.direct += dir == kMbDirect ? 1 : 0;
                for (int k = 0; k < 4; ++k) {
                    tally.maxAbsVector = std::max(
                        {tally.maxAbsVector, std::abs(mb.vectorX[k]), std::abs(mb.vectorY[k])});
                }
                EXPECT_GE(mb.quantiser, 1);
                EXPECT_LE(mb.quantiser, 31);
                for (int k = 0; k < 6; ++k) {
                    const bool coded = (mb.codedBlockPattern >> (5 - k)) & 1;
                    if (!coded) {
                        EXPECT_EQ(blocks.counts[k], 0);
                    }
                    // A coded inter block holds at least one coefficient.
                    if (coded && !(mb.flags & kMbIntra)) {
                        EXPECT_GT(blocks.counts[k], 0);
                    }
                }
            });
        const int64_t consumed = r.bitsConsumed / 8;
        const auto size = static_cast<int64_t>(pictures[i].size);
        ASSERT_EQ(r.status, kDone) << "picture " << i;
        ASSERT_FALSE(r.damaged) << "picture " << i << " after " << r.macroblocks << " macroblocks";
        ASSERT_FALSE(r.overrun) << "picture " << i;
        ASSERT_TRUE(consumed == size || consumed == size - 1)
            << "picture " << i << ": consumed " << consumed << " of " << size;
        const uint8_t type = parser.pictureInfo().type;
        ++tally.pictureTypes[type];
        if (type != kPictureNotCoded) {
            EXPECT_EQ(r.macroblocks, params.widthMb * params.heightMb) << "picture " << i;
            EXPECT_GE(parser.pictureInfo().quantSum, 1.0);
            EXPECT_LE(parser.pictureInfo().quantSum, 31.0);
        }
    }

    // The features each case is named for.
    const std::string& name = GetParam().name;
    const auto has = [&](const char* word) { return name.find(word) != std::string::npos; };
    EXPECT_GT(tally.pictureTypes[kPictureI], 0);
    if (has("intra")) {
        EXPECT_EQ(tally.pictureTypes.size(), 1u);
    } else {
        EXPECT_GT(tally.pictureTypes[kPictureP], 0);
        EXPECT_GT(tally.notCoded, 0);
    }
    if (has("still")) {
        EXPECT_EQ(tally.maxAbsVector, 0);
    }
    if (has("motion") || has("scroll") || has("bframes")) {
        EXPECT_GT(tally.maxAbsVector, 0);
    }
    if (has("scroll")) {
        EXPECT_GT(tally.maxAbsVector, 32);  // needs an f_code above 1
    }
    if (has("mv4")) {
        EXPECT_GT(tally.fourVectors, 0);
    }
    if (has("200k") || has("300k")) {
        EXPECT_GT(tally.quantChanges, 0);
    }
    if (has("acpred")) {
        EXPECT_GT(tally.acPredicted, 0);
    }
    if (has("mpegquant")) {
        EXPECT_TRUE(parser.reader().details().mpegQuantiser);
        EXPECT_EQ(params.matricesPresent, 1);
    }
    if (has("bframes")) {
        EXPECT_GT(tally.pictureTypes[kPictureB], 0);
        EXPECT_GT(tally.forward, 0);
        EXPECT_GT(tally.backward, 0);
        EXPECT_GT(tally.interpolated, 0);
        EXPECT_GT(tally.direct, 0);
    }
}

std::string CaseName(const testing::TestParamInfo<CorpusCase>& info) {
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Corpus, ParseSyncTest, testing::ValuesIn(test::LoadCorpusCases()),
                         CaseName);

// A second sequence header with another picture size in the middle of a
// stream: the reader and the parser follow the new size without touching
// memory sized for the old one, and stay in sync.
TEST(ParseSyncSizeChangeTest, StreamsOfDifferentSizesBackToBack) {
    std::vector<std::vector<uint8_t>> parts;
    for (const auto& c : test::LoadCorpusCases()) {
        if (c.name == "motion_q4_176x144" || c.name == "motion_q6_720x576" ||
            c.name == "bframes_q5_352x288") {
            parts.push_back(test::ReadFile(c.path));
        }
    }
    ASSERT_EQ(parts.size(), 3u);
    std::vector<uint8_t> stream;
    for (const int order : {0, 2, 1, 0}) {
        stream.insert(stream.end(), parts[order].begin(), parts[order].end());
    }
    SequenceParams params = DefaultSequenceParams(kFormatMpeg4Visual, 0);
    PictureParser parser(&params);
    int sizes = 0;
    int lastWidth = 0;
    for (const auto& p : SplitPictures(stream)) {
        auto data = std::make_unique<uint8_t[]>(p.size);
        std::copy_n(stream.begin() + static_cast<std::ptrdiff_t>(p.offset), p.size, data.get());
        const auto r = parser.Parse(std::span(data.get(), p.size));
        ASSERT_EQ(r.status, kDone);
        ASSERT_FALSE(r.damaged);
        const int64_t consumed = r.bitsConsumed / 8;
        ASSERT_TRUE(consumed == static_cast<int64_t>(p.size) ||
                    consumed == static_cast<int64_t>(p.size) - 1);
        if (r.widthMb != lastWidth) {
            ++sizes;
            lastWidth = r.widthMb;
        }
    }
    EXPECT_EQ(sizes, 4);
}

}  // namespace
}  // namespace pv::codec
