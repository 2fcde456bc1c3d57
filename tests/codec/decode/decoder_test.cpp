// The decoder object through its interface: synchronisation, levels, output
// formats, user texts, the input ring, and hostile input.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "codec/colour.h"
#include "codec/output.h"
#include "codec/picture_split.h"
#include "codec/video_decoder.h"
#include "codec/video_decoder_file.h"
#include "ffmpeg_runner.h"

namespace pv::codec {
namespace {

struct DecoderDeleter {
    void operator()(VideoDecoder* d) const { DestroyVideoDecoder(d); }
};
using DecoderPtr = std::unique_ptr<VideoDecoder, DecoderDeleter>;

DecoderPtr MakeDecoder() {
    VideoDecoder* raw = nullptr;
    EXPECT_EQ(CreateVideoDecoder(&raw, kFormatMpeg4Visual, 0, 0, nullptr), 0);
    return DecoderPtr(raw);
}

// A small I/P/B stream made once by ffmpeg for all tests of this program.
const std::vector<uint8_t>& Stream() {
    static const std::vector<uint8_t> bytes = [] {
        testing::TempDir dir;
        const auto path = dir.path() / "s.m4v";
        if (!testing::EncodeWithFfmpeg("testsrc2=size=176x144:rate=25", 20, "-g 10 -bf 2 -q:v 4",
                                       path)) {
            return std::vector<uint8_t>{};
        }
        return testing::ReadFile(path);
    }();
    return bytes;
}

struct Pictures {
    std::vector<std::span<const uint8_t>> list;
    explicit Pictures(const std::vector<uint8_t>& stream) {
        for (const auto& p : SplitPictures(stream))
            list.push_back({stream.data() + p.offset, p.size});
    }
};

DecoderPtr ConfiguredDecoder(const Pictures& p, uint8_t pixelFormat = kPixelYuyv, int8_t mode = 0) {
    auto decoder = MakeDecoder();
    SequenceParams params;
    EXPECT_EQ(decoder->FindSequenceHeader(&params, nullptr, nullptr, nullptr, p.list[0]), kDone);
    const DecodeRect rect{mode, 0, 0, 4096, 4096};
    EXPECT_EQ(decoder->Configure(pixelFormat, -2, 0, &rect, nullptr, 0, {}, -1), kDone);
    return decoder;
}

TEST(VideoDecoder, FindsSequenceHeaderAtAnOffsetWithinTheWindow) {
    ASSERT_FALSE(Stream().empty());
    Pictures p(Stream());
    auto decoder = MakeDecoder();
    // Not synchronised yet: every decode call answers 4.
    uint8_t surface[16];
    EXPECT_EQ(decoder->DecodePicture(nullptr, surface, 0, nullptr, 4, nullptr, nullptr, nullptr,
                                     p.list[1].data()),
              kNotSynchronised);
    EXPECT_EQ(decoder->Configure(kPixelYuyv, -2, 0, nullptr, nullptr, 0, {}, -1), kNotSynchronised);
    EXPECT_EQ(decoder->RepeatLastPicture(surface, 16), kNotSynchronised);

    std::vector<uint8_t> shifted(10, 0xAB);
    shifted.insert(shifted.end(), p.list[0].begin(), p.list[0].end());
    SequenceParams params;
    int32_t consumed = 0;
    ASSERT_EQ(decoder->FindSequenceHeader(&params, nullptr, nullptr, &consumed, shifted), kDone);
    EXPECT_EQ(params.widthMb, 11);
    EXPECT_EQ(params.heightMb, 9);
    EXPECT_GT(consumed, 10);
    EXPECT_LT(consumed, static_cast<int32_t>(p.list[0].size()));
    // Empty data reports the header found last.
    int32_t again = 0;
    EXPECT_EQ(decoder->FindSequenceHeader(nullptr, nullptr, nullptr, &again, {}), kDone);
    EXPECT_EQ(again, consumed);

    // A header that starts beyond the 1024-byte window is not found, and the
    // failed search leaves the decoder unsynchronised.
    std::vector<uint8_t> late(1100, 0);
    late.insert(late.end(), p.list[0].begin(), p.list[0].end());
    EXPECT_EQ(decoder->FindSequenceHeader(nullptr, nullptr, nullptr, nullptr, late),
              kStartCodeNotFound);
    EXPECT_EQ(decoder->DecodePicture(nullptr, surface, 0, nullptr, 4, nullptr, nullptr, nullptr,
                                     p.list[1].data()),
              kNotSynchronised);
}

TEST(VideoDecoder, PictureHeaderErrorsAndNotCodedPictures) {
    ASSERT_FALSE(Stream().empty());
    Pictures p(Stream());
    auto decoder = ConfiguredDecoder(p);
    std::vector<uint8_t> surface(11 * 32 * 144, 0x33);
    const uint8_t garbage[] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10,
                               11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
    EXPECT_EQ(decoder->DecodePicture(nullptr, surface.data(), 11 * 32, nullptr, sizeof garbage,
                                     nullptr, nullptr, nullptr, garbage),
              kStartCodeNotFound);
    // A not-coded P picture (vop_coded 0): nothing delivered, surface untouched.
    const uint8_t notCoded[] = {0x00, 0x00, 0x01, 0xB6, 0x40, 0x00, 0x00, 0x00, 0x00,
                                0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    PictureInfo info;
    EXPECT_EQ(decoder->DecodePicture(nullptr, surface.data(), 11 * 32, &info, sizeof notCoded,
                                     nullptr, nullptr, nullptr, notCoded),
              kNothingDelivered);
    EXPECT_EQ(info.type, kPictureNotCoded);
    for (uint8_t v : surface)
        ASSERT_EQ(v, 0x33);
}

TEST(VideoDecoder, FirstPicturesOutputTimesAndQuantiserAverage) {
    ASSERT_FALSE(Stream().empty());
    Pictures p(Stream());
    auto decoder = ConfiguredDecoder(p);
    std::vector<uint8_t> surface(11 * 32 * 144);
    double seconds = 0;
    PictureInfo info;
    // First I picture: shows the (black) reference before it at time 1 / rate.
    EXPECT_EQ(decoder->DecodePicture(&seconds, surface.data(), 11 * 32, &info,
                                     static_cast<int32_t>(p.list[0].size()), nullptr, nullptr,
                                     nullptr, p.list[0].data()),
              kDone);
    EXPECT_EQ(info.type, kPictureI);
    EXPECT_DOUBLE_EQ(seconds, 1.0 / decoder->Params().rate);
    EXPECT_NEAR(info.quantSum, 4.0, 1e-9);  // average of the macroblock quantisers
    EXPECT_EQ(surface[0], 16);              // black luma
    // Next anchor (P): shows the I picture, whose time is 0: drawn, but -1.
    EXPECT_EQ(decoder->DecodePicture(&seconds, surface.data(), 11 * 32, &info,
                                     static_cast<int32_t>(p.list[1].size()), nullptr, nullptr,
                                     nullptr, p.list[1].data()),
              kNothingDelivered);
    EXPECT_EQ(info.type, kPictureP);
    EXPECT_DOUBLE_EQ(seconds, 0.0);
    EXPECT_NE(surface[0], 16);
    // The last picture can be put into another surface again.
    std::vector<uint8_t> again(surface.size());
    EXPECT_EQ(decoder->RepeatLastPicture(again.data(), 11 * 32), kDone);
    EXPECT_EQ(again, surface);
    EXPECT_EQ(decoder->RepeatLastPicture(nullptr, 11 * 32), kNothingDelivered);
}

TEST(VideoDecoder, LevelOneDecodesOnlyIPictures) {
    ASSERT_FALSE(Stream().empty());
    Pictures p(Stream());
    auto decoder = ConfiguredDecoder(p);
    decoder->SetDecodeLevels(1, -1, nullptr);
    std::vector<uint8_t> surface(11 * 32 * 144);
    int delivered = 0;
    for (const auto& picture : p.list) {
        PictureInfo info;
        const int r = decoder->DecodePicture(nullptr, surface.data(), 11 * 32, &info,
                                             static_cast<int32_t>(picture.size()), nullptr, nullptr,
                                             nullptr, picture.data());
        if (info.type != kPictureI) {
            EXPECT_EQ(r, kNothingDelivered);
        } else if (r == kDone) {
            ++delivered;
        }
    }
    EXPECT_GE(delivered, 1);
}

TEST(VideoDecoder, RgbSurfaceAndCopiesMatchTheYuvDecode) {
    ASSERT_FALSE(Stream().empty());
    Pictures p(Stream());
    auto yuv = ConfiguredDecoder(p, kPixelYuyv);
    auto rgb = ConfiguredDecoder(p, kPixelBgr32BottomUp);
    std::vector<uint8_t> yuvSurface(11 * 32 * 144);
    std::vector<uint8_t> rgbSurface(11 * 64 * 144);
    for (std::size_t i = 0; i < 4; ++i) {
        const auto size = static_cast<int32_t>(p.list[i].size());
        yuv->DecodePicture(nullptr, yuvSurface.data(), 11 * 32, nullptr, size, nullptr, nullptr,
                           nullptr, p.list[i].data());
        rgb->DecodePicture(nullptr, rgbSurface.data(), 11 * 64, nullptr, size, nullptr, nullptr,
                           nullptr, p.list[i].data());
    }
    // Bottom-up: picture line 0 is the surface's last line.
    for (int x = 0; x < 176; x += 13) {
        const uint8_t* px = rgbSurface.data() + 143 * 11 * 64 + 4 * x;
        const Bgr expected =
            YuvToBgr(yuvSurface[2 * x], yuvSurface[4 * (x / 2) + 1], yuvSurface[4 * (x / 2) + 3]);
        EXPECT_EQ(px[0], expected.b);
        EXPECT_EQ(px[1], expected.g);
        EXPECT_EQ(px[2], expected.r);
        EXPECT_EQ(px[3], 0);
    }
    // The copies give the reference picture due for display (what the
    // surface showed at the last anchor).
    std::vector<uint8_t> planes(11 * 9 * 384);
    EXPECT_EQ(yuv->CopyPictureYuv(nullptr), kNeedMoreData);
    ASSERT_EQ(yuv->CopyPictureYuv(planes.data()), kDone);
    std::vector<uint8_t> bgr(176 * 144 * 3);
    ASSERT_EQ(yuv->CopyPictureRgb(bgr.data(), true), kDone);
    const Bgr corner = YuvToBgr(planes[0], planes[176 * 144], planes[176 * 144 + 88 * 72]);
    EXPECT_EQ(bgr[143 * 176 * 3], corner.b);
    EXPECT_EQ(bgr[143 * 176 * 3 + 2], corner.r);
}

TEST(VideoDecoder, PostFilterModesChangeOnlyWhatTheyShould) {
    ASSERT_FALSE(Stream().empty());
    Pictures p(Stream());
    const auto plain = DecodeElementaryStream(Stream(), {0, true});
    const auto deblocked = DecodeElementaryStream(Stream(), {5, true});
    ASSERT_TRUE(plain.error.empty());
    ASSERT_EQ(plain.frames.size(), deblocked.frames.size());
    bool changed = false;
    for (std::size_t i = 0; i < plain.frames.size(); ++i)
        changed |= plain.frames[i] != deblocked.frames[i];
    EXPECT_TRUE(changed);
    // Mode 10 is not a mode: the filter pair stays as it was (none).
    auto decoder = ConfiguredDecoder(p);
    const DecodeRect notAMode{10, 0, 0, 1, 1};
    decoder->SetDecodeLevels(-1, -1, &notAMode);
    std::vector<uint8_t> surface(11 * 32 * 144);
    for (std::size_t i = 0; i < 3; ++i) {
        decoder->DecodePicture(nullptr, surface.data(), 11 * 32, nullptr,
                               static_cast<int32_t>(p.list[i].size()), nullptr, nullptr, nullptr,
                               p.list[i].data());
    }
    // Third call shows display picture 1 (a B picture): as without filter.
    const auto& expected = plain.frames[1];
    for (int x = 0; x < 176; ++x)
        ASSERT_EQ(surface[2 * x], expected[x]) << x;
}

TEST(VideoDecoder, MaskedMacroblocksAreDecodedButNotShown) {
    ASSERT_FALSE(Stream().empty());
    Pictures p(Stream());
    auto decoder = MakeDecoder();
    ASSERT_EQ(decoder->FindSequenceHeader(nullptr, nullptr, nullptr, nullptr, p.list[0]), kDone);
    std::vector<int8_t> mask(11 * 9, 1);
    mask[0] = 0;  // top-left macroblock hidden
    const DecodeRect rect{0, 0, 0, 4096, 4096};
    ASSERT_EQ(decoder->Configure(kPixelYuyv, -2, 0, &rect, nullptr, 1, mask, -1), kDone);
    std::vector<uint8_t> surface(11 * 32 * 144, 0x77);
    for (std::size_t i = 0; i < 2; ++i) {
        decoder->DecodePicture(nullptr, surface.data(), 11 * 32, nullptr,
                               static_cast<int32_t>(p.list[i].size()), nullptr, nullptr, nullptr,
                               p.list[i].data());
    }
    EXPECT_EQ(surface[0], 0x77);
    EXPECT_EQ(surface[31], 0x77);
    EXPECT_NE(surface[32 * 16 + 5], 0x77);
}

TEST(VideoDecoder, UserRecords) {
    auto decoder = MakeDecoder();
    char text[128];
    std::memset(text, 'x', sizeof text);
    EXPECT_EQ(decoder->SetUserRecord(text), 0);
    EXPECT_EQ(decoder->SetUserRecord(nullptr), 0);
    char out[128];
    std::memset(out, 'y', sizeof out);
    EXPECT_EQ(decoder->GetUserRecord(out), 0);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(decoder->SetOption(0x21), 0x21);
}

// The stream pushed in random-size pieces through the input ring decodes the
// same pictures as the whole pictures handed over one by one.
TEST(VideoDecoder, RingPiecesDecodeLikeWholePictures) {
    ASSERT_FALSE(Stream().empty());
    const auto& stream = Stream();
    const auto whole = DecodeElementaryStream(stream);
    ASSERT_TRUE(whole.error.empty());

    auto decoder = MakeDecoder();
    EXPECT_DOUBLE_EQ(decoder->GetInputFill(nullptr), 0.0);
    int32_t queued = -1;
    decoder->GetInputFill(&queued);
    EXPECT_EQ(queued, 0);
    std::vector<uint8_t> tooBig(InputRing::kMaxPush + 1);
    EXPECT_EQ(decoder->PushInput(tooBig.data(), static_cast<int32_t>(tooBig.size())),
              kNeedMoreData);
    EXPECT_EQ(decoder->PushInput(stream.data(), 0), kNeedMoreData);

    std::mt19937 rng(42);
    std::vector<std::vector<uint8_t>> frames;
    std::vector<uint8_t> surface(11 * 32 * 144);
    bool configured = false;
    bool firstAnchor = true;
    std::size_t offset = 0;
    auto drain = [&] {
        for (;;) {
            PictureInfo info;
            const int r = decoder->DecodePicture(nullptr, surface.data(), 11 * 32, &info, 1 << 20,
                                                 nullptr, nullptr, nullptr, nullptr);
            if (r == kNeedMoreData)
                return;
            ASSERT_TRUE(r == kDone || r == kNothingDelivered) << r;
            if (info.type == kPictureNotCoded)
                continue;
            if (info.type != kPictureB && firstAnchor) {
                firstAnchor = false;
                continue;
            }
            std::vector<uint8_t> luma(176 * 144);
            for (int y = 0; y < 144; ++y) {
                for (int x = 0; x < 176; ++x)
                    luma[y * 176 + x] = surface[y * 11 * 32 + 2 * x];
            }
            frames.push_back(std::move(luma));
        }
    };
    while (offset < stream.size()) {
        const std::size_t piece = std::min<std::size_t>(1 + rng() % 700, stream.size() - offset);
        ASSERT_EQ(decoder->PushInput(stream.data() + offset, static_cast<int32_t>(piece)), kDone);
        offset += piece;
        if (!configured && decoder->Synced()) {
            const DecodeRect rect{0, 0, 0, 4096, 4096};
            ASSERT_EQ(decoder->Configure(kPixelYuyv, -2, 0, &rect, nullptr, 0, {}, -1), kDone);
            configured = true;
        }
        if (configured)
            drain();
    }
    ASSERT_TRUE(configured);
    // Ring decoding always leaves the newest queued picture: fewer frames.
    ASSERT_GE(frames.size(), 10U);
    ASSERT_LE(frames.size(), whole.frames.size());
    for (std::size_t i = 0; i < frames.size(); ++i) {
        ASSERT_TRUE(std::equal(frames[i].begin(), frames[i].end(), whole.frames[i].begin()))
            << "picture " << i;
    }
    EXPECT_GT(decoder->GetInputFill(&queued), 0.0);
    EXPECT_GE(queued, 1);
    // A reset returns to unsynchronised.
    EXPECT_EQ(decoder->PushInput(nullptr, 0), kDone);
    EXPECT_FALSE(decoder->Synced());
}

TEST(VideoDecoder, RingQueueThresholdAndLimit) {
    testing::TempDir dir;
    const auto path = dir.path() / "long.m4v";
    ASSERT_TRUE(
        testing::EncodeWithFfmpeg("testsrc2=size=64x48:rate=25", 80, "-g 100 -q:v 10", path));
    const auto stream = testing::ReadFile(path);
    const auto pictures = SplitPictures(stream);
    ASSERT_EQ(pictures.size(), 80U);
    auto decoder = MakeDecoder();
    // The sequence header with the first picture, then two more pictures and
    // the start of a fourth (so that the third's header is complete).
    const std::size_t fourth = pictures[3].offset;
    ASSERT_EQ(decoder->PushInput(stream.data(), static_cast<int32_t>(fourth + 20)), kDone);
    ASSERT_TRUE(decoder->Synced());
    const DecodeRect rect{0, 0, 0, 4096, 4096};
    ASSERT_EQ(decoder->Configure(kPixelYuyv, -2, 0, &rect, nullptr, 0, {}, -1), kDone);
    int32_t queued = 0;
    decoder->GetInputFill(&queued);
    EXPECT_EQ(queued, 4);
    std::vector<uint8_t> surface(4 * 32 * 48);
    const auto decodeRing = [&] {
        return decoder->DecodePicture(nullptr, surface.data(), 4 * 32, nullptr, 1 << 20, nullptr,
                                      nullptr, nullptr, nullptr);
    };
    EXPECT_NE(decodeRing(), kNeedMoreData);
    EXPECT_NE(decodeRing(), kNeedMoreData);
    EXPECT_NE(decodeRing(), kNeedMoreData);
    EXPECT_EQ(decodeRing(), kNeedMoreData);  // one picture always stays queued
    // Push the rest without decoding: the queue stops at 64 pictures.
    std::size_t offset = fourth + 20;
    while (offset < stream.size()) {
        const std::size_t piece = std::min<std::size_t>(1000, stream.size() - offset);
        ASSERT_EQ(decoder->PushInput(stream.data() + offset, static_cast<int32_t>(piece)), kDone);
        offset += piece;
    }
    decoder->GetInputFill(&queued);
    EXPECT_EQ(queued, 64);
    EXPECT_NE(decodeRing(), kNeedMoreData);
    decoder->GetInputFill(&queued);
    EXPECT_EQ(queued, 63);
}

// An invalid code ends the picture: the macroblocks after it are not parsed
// from whatever bits follow nor reconstructed, so the picture's buffer keeps
// what it held (here still black, as the decoder was configured).
TEST(VideoDecoder, DamagedMacroblockEndsThePicture) {
    ASSERT_FALSE(Stream().empty());
    Pictures p(Stream());
    auto decoder = ConfiguredDecoder(p);
    std::vector<uint8_t> surface(11 * 32 * 144);
    const auto decode = [&](std::span<const uint8_t> picture) {
        decoder->DecodePicture(nullptr, surface.data(), 11 * 32, nullptr,
                               static_cast<int32_t>(picture.size()), nullptr, nullptr, nullptr,
                               picture.data());
    };
    // The first P picture with its macroblock data zeroed a few bytes in: a
    // run of zeros is no inter mcbpc code.
    std::vector<uint8_t> damaged(p.list[1].begin(), p.list[1].end());
    ASSERT_GT(damaged.size(), 40u);
    std::fill(damaged.begin() + 12, damaged.end(), 0);
    decode(p.list[0]);  // I picture
    decode(damaged);    // P picture into the other (black) buffer
    decode(p.list[0]);  // an I picture again: the damaged one becomes the older reference
    std::vector<uint8_t> planes(11 * 9 * 384);
    ASSERT_EQ(decoder->CopyPictureYuv(planes.data()), kDone);
    // Parsing on would have made every later macroblock a copy of the I
    // picture; the last macroblock row stays black instead.
    for (int line = 128; line < 144; ++line) {
        for (int x = 0; x < 176; ++x) {
            ASSERT_EQ(planes[static_cast<std::size_t>(line) * 176 + x], 16) << line << " " << x;
        }
    }
}

// Damaged streams: flipped bytes, cut pictures and random data decode
// without crashing or reading outside the buffers (checked by the
// sanitizers this suite runs under).
TEST(VideoDecoder, DamagedStreamsAreSafe) {
    ASSERT_FALSE(Stream().empty());
    std::mt19937 rng(99);
    for (int round = 0; round < 30; ++round) {
        std::vector<uint8_t> damaged = Stream();
        for (int i = 0; i < 20; ++i)
            damaged[64 + rng() % (damaged.size() - 64)] = static_cast<uint8_t>(rng());
        if (round % 3 == 0)
            damaged.resize(damaged.size() / 2 + rng() % 100);
        const auto result = DecodeElementaryStream(damaged);
        (void)result;
    }
    std::vector<uint8_t> noise(5000);
    for (auto& b : noise)
        b = static_cast<uint8_t>(rng());
    EXPECT_FALSE(DecodeElementaryStream(noise).error.empty());
}

// Features the decoder does not take (quarter samples, interlace, data
// partitioning, the short header, a size change without Configure) may decode
// wrongly, but never crash or read outside a buffer.
TEST(VideoDecoder, UnsupportedFeaturesAreSafe) {
    struct Case {
        const char* codec;
        const char* args;
    };
    const Case cases[] = {
        {"mpeg4", "-g 10 -flags +qpel -q:v 4"},
        {"mpeg4", "-g 10 -bf 2 -flags +qpel+mv4 -q:v 4"},
        {"mpeg4", "-g 10 -flags +ildct+ilme -q:v 4"},
        {"mpeg4", "-g 10 -data_partitioning 1 -ps 200 -q:v 4"},
        {"h263", "-g 10 -q:v 4"},
    };
    for (const auto& tc : cases) {
        testing::TempDir dir;
        const auto path = dir.path() / "s.bin";
        std::vector<std::string> args = {"ffmpeg",    "-nostdin", "-loglevel",
                                         "error",     "-y",       "-f",
                                         "lavfi",     "-i",       "testsrc2=size=176x144:rate=25",
                                         "-frames:v", "12",       "-c:v",
                                         tc.codec};
        for (auto& w : testing::ReproducibleEncoderArgs(tc.args))
            args.push_back(w);
        args.push_back("-f");
        args.push_back(std::string(tc.codec) == "h263" ? "h263" : "m4v");
        args.push_back(path.string());
        ASSERT_EQ(testing::RunProgram(args), 0) << tc.args;
        const auto bytes = testing::ReadFile(path);
        const auto result = DecodeElementaryStream(bytes);
        if (std::string(tc.codec) == "h263") {
            EXPECT_FALSE(result.error.empty());  // no sequence header to synchronise on
        }
    }
    // A sequence header with another picture size in the middle of the
    // stream: its pictures are not decoded into the configured buffers.
    testing::TempDir dir;
    const auto other = dir.path() / "o.m4v";
    ASSERT_TRUE(
        testing::EncodeWithFfmpeg("testsrc2=size=352x288:rate=25", 4, "-g 4 -q:v 4", other));
    std::vector<uint8_t> joined = Stream();
    const auto tail = testing::ReadFile(other);
    joined.insert(joined.end(), tail.begin(), tail.end());
    const auto result = DecodeElementaryStream(joined);
    EXPECT_TRUE(result.error.empty());
    EXPECT_EQ(result.width, 176);
}

}  // namespace
}  // namespace pv::codec
