// Hostile and broken input: truncated pictures, a first frame holding only
// the sequence header, garbage and bit errors. Every picture lives in a heap
// block of exactly its size, so the sanitizers report any read outside it.
#include <gtest/gtest.h>

#include <memory>
#include <random>

#include "bit_builder.h"
#include "codec/picture_parser.h"
#include "codec/picture_split.h"
#include "codec/sequence_search.h"
#include "corpus.h"

namespace pv::codec {
namespace {

struct Exact {
    explicit Exact(std::span<const uint8_t> v) : size(v.size()), bytes(new uint8_t[v.size()]) {
        std::copy(v.begin(), v.end(), bytes.get());
    }
    std::span<const uint8_t> span() const { return {bytes.get(), size}; }
    size_t size;
    std::unique_ptr<uint8_t[]> bytes;
};

std::vector<uint8_t> CorpusStream(const std::string& name) {
    for (const auto& c : test::LoadCorpusCases()) {
        if (c.name == name) {
            return test::ReadFile(c.path);
        }
    }
    return {};
}

// Cases covering I, P, B pictures, four vectors, AC prediction and packets.
const char* const kStreams[] = {"motion_q4_176x144", "bframes_300k_352x288",
                                "acpred_mv4_200k_640x480", "intra_q1_176x144"};

TEST(RobustnessTest, TruncatedPicturesReportTheLossWithoutReadingPastTheData) {
    for (const char* name : kStreams) {
        const auto stream = CorpusStream(name);
        ASSERT_FALSE(stream.empty()) << name;
        SequenceParams params = DefaultSequenceParams(kFormatMpeg4Visual, 0);
        PictureParser parser(&params);
        for (const auto& p : SplitPictures(stream)) {
            const auto whole = std::span(stream).subspan(p.offset, p.size);
            for (size_t cut :
                 {size_t{1}, size_t{4}, size_t{5}, size_t{9}, p.size / 3, p.size / 2, p.size - 2}) {
                if (cut == 0 || cut >= p.size) {
                    continue;
                }
                const Exact part(whole.first(cut));
                const auto r = parser.Parse(part.span());
                if (r.status == kDone && parser.pictureInfo().type != kPictureNotCoded &&
                    cut <= p.size / 2) {
                    EXPECT_TRUE(r.damaged || r.overrun) << name << " cut " << cut;
                }
            }
            // The whole picture still parses in sync after the broken ones.
            const Exact full(whole);
            const auto r = parser.Parse(full.span());
            ASSERT_EQ(r.status, kDone) << name;
            ASSERT_FALSE(r.damaged || r.overrun) << name;
        }
    }
}

TEST(RobustnessTest, FirstFrameWithOnlyTheSequenceHeader) {
    test::BitBuilder b;
    test::PutVol(b, test::VolFields{.vbv = true});
    std::vector<uint8_t> frame = b.bytes();
    ASSERT_LE(frame.size(), 30u);
    frame.resize(30, 0);  // padded with zero bytes to the 30 bytes a camera sends
    const Exact exact(frame);

    SequenceParams params = DefaultSequenceParams(kFormatMpeg4Visual, 0);
    PictureParser parser(&params);
    const auto found = FindSequenceHeader(parser.reader(), exact.span());
    ASSERT_EQ(found.status, kDone);
    EXPECT_EQ(found.headerStart, 0u);
    EXPECT_EQ(found.headerBytes, b.bytes().size());
    EXPECT_EQ(params.widthMb, 11);

    // Handed to the picture parse, the frame is a header error, not a read
    // past its end.
    const auto r = parser.Parse(exact.span());
    EXPECT_TRUE(r.status == kStartCodeNotFound || r.status == kNeedMoreData) << r.status;
    EXPECT_EQ(r.macroblocks, 0);

    // The stream that follows parses in sync.
    const auto stream = CorpusStream("motion_q4_176x144");
    for (const auto& p : SplitPictures(stream)) {
        const Exact picture{std::span(stream).subspan(p.offset, p.size)};
        const auto rp = parser.Parse(picture.span());
        ASSERT_EQ(rp.status, kDone);
        ASSERT_FALSE(rp.damaged || rp.overrun);
    }
}

TEST(RobustnessTest, GarbageAfterAPictureHeaderEndsCleanly) {
    std::mt19937 random(7);
    SequenceParams params = DefaultSequenceParams(kFormatMpeg4Visual, 0);
    PictureParser parser(&params);
    test::BitBuilder vol;
    test::PutVol(vol, test::VolFields{.width = 720, .height = 576});
    // The data ends where the picture header should begin.
    ASSERT_EQ(parser.Parse(vol.bytes()).status, kNeedMoreData);
    ASSERT_EQ(params.widthMb, 45);
    for (int round = 0; round < 300; ++round) {
        test::BitBuilder b;
        test::PutVop(b,
                     test::VopFields{.type = round % 3,
                                     .quantiser = 1 + round % 31,
                                     .fcode = 1 + round % 7,
                                     .bcode = 1 + (round / 7) % 7},
                     25);
        std::vector<uint8_t> data = b.bytes();
        const size_t extra = random() % 3000;
        for (size_t i = 0; i < extra; ++i) {
            data.push_back(static_cast<uint8_t>(random()));
        }
        const Exact exact(data);
        const auto r = parser.Parse(exact.span());
        EXPECT_EQ(r.status, kDone);
        EXPECT_LE(r.macroblocks, 45 * 36);
    }
    // Pure garbage, with and without a sequence header search first.
    for (int round = 0; round < 200; ++round) {
        std::vector<uint8_t> data(random() % 2000);
        for (auto& x : data) {
            x = static_cast<uint8_t>(random());
        }
        const Exact exact(data);
        (void)FindSequenceHeader(parser.reader(), exact.span());
        (void)parser.Parse(exact.span());
    }
}

TEST(RobustnessTest, BitErrorsInRealPicturesEndCleanly) {
    std::mt19937 random(11);
    for (const char* name : kStreams) {
        const auto stream = CorpusStream(name);
        ASSERT_FALSE(stream.empty()) << name;
        SequenceParams params = DefaultSequenceParams(kFormatMpeg4Visual, 0);
        PictureParser parser(&params);
        for (const auto& p : SplitPictures(stream)) {
            std::vector<uint8_t> data(
                stream.begin() + static_cast<std::ptrdiff_t>(p.offset),
                stream.begin() + static_cast<std::ptrdiff_t>(p.offset + p.size));
            // Flip bits behind the headers so the macroblock layer meets them.
            const size_t flips = 1 + random() % 8;
            for (size_t i = 0; i < flips && data.size() > 40; ++i) {
                const size_t at = 24 + random() % (data.size() - 24);
                data[at] ^= static_cast<uint8_t>(1u << (random() % 8));
            }
            const Exact exact(data);
            const auto r = parser.Parse(exact.span());
            EXPECT_LE(r.macroblocks, params.widthMb * params.heightMb);
        }
    }
}

}  // namespace
}  // namespace pv::codec
