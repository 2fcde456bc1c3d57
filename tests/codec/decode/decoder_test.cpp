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
#include "codec/elementary_stream_decode.h"
#include "codec/picture_split.h"
#include "codec/postfilter.h"
#include "codec/surface_conversion.h"
#include "codec/video_decoder.h"
#include "decoder_handle.h"
#include "ffmpeg_runner.h"

namespace pv::codec {
namespace {

using test::DecoderPtr;
using test::MakeDecoder;

// A 176x144 stream of ffmpeg's encoder; empty when it failed.
std::vector<uint8_t> EncodeSmall(int frames, const char* args) {
    testkit::TempFolder dir;
    const auto path = dir.path() / "s.m4v";
    if (!testing::EncodeWithFfmpeg("testsrc2=size=176x144:rate=25", frames, args, path))
        return {};
    return testkit::ReadBytes(path);
}

// A small I/P/B stream made once for all tests of this program.
const std::vector<uint8_t>& Stream() {
    static const std::vector<uint8_t> bytes = EncodeSmall(20, "-g 10 -bf 2 -q:v 4");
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
    EXPECT_EQ(decoder->FindSequenceHeader(p.list[0]).result, kDone);
    DecodeRect rect = kWholePicture;
    rect.mode = mode;
    EXPECT_EQ(decoder->Configure({.pixelFormat = pixelFormat, .rect = rect}), kDone);
    return decoder;
}

TEST(VideoDecoder, FindsSequenceHeaderAtAnOffsetWithinTheWindow) {
    ASSERT_FALSE(Stream().empty());
    Pictures p(Stream());
    auto decoder = MakeDecoder();
    // Not synchronised yet: every decode call answers 4.
    uint8_t surface[16];
    EXPECT_EQ(decoder->DecodePicture({.picture = p.list[1].first(4), .surface = surface}).result,
              kNotSynchronised);
    EXPECT_EQ(decoder->Configure({.pixelFormat = kPixelYuyv}), kNotSynchronised);
    EXPECT_EQ(decoder->RepeatLastPicture(surface, 16), kNotSynchronised);

    std::vector<uint8_t> shifted(10, 0xAB);
    shifted.insert(shifted.end(), p.list[0].begin(), p.list[0].end());
    const SequenceFound found = decoder->FindSequenceHeader(shifted);
    ASSERT_EQ(found.result, kDone);
    EXPECT_EQ(found.params.widthMb, 11);
    EXPECT_EQ(found.params.heightMb, 9);
    EXPECT_GT(found.headerBytes, 10);
    EXPECT_LT(found.headerBytes, static_cast<int32_t>(p.list[0].size()));
    // Empty data reports the header found last.
    const SequenceFound again = decoder->FindSequenceHeader({});
    EXPECT_EQ(again.result, kDone);
    EXPECT_EQ(again.headerBytes, found.headerBytes);

    // A header that starts beyond the 1024-byte window is not found, and the
    // failed search leaves the decoder unsynchronised.
    std::vector<uint8_t> late(1100, 0);
    late.insert(late.end(), p.list[0].begin(), p.list[0].end());
    EXPECT_EQ(decoder->FindSequenceHeader(late).result, kStartCodeNotFound);
    EXPECT_EQ(decoder->DecodePicture({.picture = p.list[1].first(4), .surface = surface}).result,
              kNotSynchronised);
}

TEST(VideoDecoder, PictureHeaderErrorsAndNotCodedPictures) {
    ASSERT_FALSE(Stream().empty());
    Pictures p(Stream());
    auto decoder = ConfiguredDecoder(p);
    std::vector<uint8_t> surface(11 * 32 * 144, 0x33);
    const uint8_t garbage[] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10,
                               11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
    EXPECT_EQ(
        decoder->DecodePicture({.picture = garbage, .surface = surface.data(), .pitch = 11 * 32})
            .result,
        kStartCodeNotFound);
    // A not-coded P picture (vop_coded 0): nothing delivered, surface untouched.
    const uint8_t notCoded[] = {0x00, 0x00, 0x01, 0xB6, 0x40, 0x00, 0x00, 0x00, 0x00,
                                0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    const PictureOutcome outcome =
        decoder->DecodePicture({.picture = notCoded, .surface = surface.data(), .pitch = 11 * 32});
    EXPECT_EQ(outcome.result, kNothingDelivered);
    EXPECT_EQ(outcome.info.type, kPictureNotCoded);
    for (uint8_t v : surface)
        ASSERT_EQ(v, 0x33);
}

TEST(VideoDecoder, FirstPicturesOutputTimesAndQuantiserAverage) {
    ASSERT_FALSE(Stream().empty());
    Pictures p(Stream());
    auto decoder = ConfiguredDecoder(p);
    std::vector<uint8_t> surface(11 * 32 * 144);
    // First I picture: shows the (black) reference before it at time 1 / rate.
    PictureOutcome outcome =
        decoder->DecodePicture({.picture = p.list[0], .surface = surface.data(), .pitch = 11 * 32});
    EXPECT_EQ(outcome.result, kDone);
    EXPECT_EQ(outcome.info.type, kPictureI);
    EXPECT_DOUBLE_EQ(outcome.outputSeconds, 1.0 / decoder->Params().rate);
    EXPECT_NEAR(outcome.info.quantSum, 4.0, 1e-9);  // average of the macroblock quantisers
    EXPECT_EQ(surface[0], 16);                      // black luma
    // Next anchor (P): shows the I picture, whose time is 0: drawn, but -1.
    outcome =
        decoder->DecodePicture({.picture = p.list[1], .surface = surface.data(), .pitch = 11 * 32});
    EXPECT_EQ(outcome.result, kNothingDelivered);
    EXPECT_EQ(outcome.info.type, kPictureP);
    EXPECT_DOUBLE_EQ(outcome.outputSeconds, 0.0);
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
    decoder->SetDecodeLevels(1, kKeepLevel);
    std::vector<uint8_t> surface(11 * 32 * 144);
    int delivered = 0;
    for (const auto& picture : p.list) {
        const PictureOutcome outcome = decoder->DecodePicture(
            {.picture = picture, .surface = surface.data(), .pitch = 11 * 32});
        if (outcome.info.type != kPictureI) {
            EXPECT_EQ(outcome.result, kNothingDelivered);
        } else if (outcome.result == kDone) {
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
        yuv->DecodePicture({.picture = p.list[i], .surface = yuvSurface.data(), .pitch = 11 * 32});
        rgb->DecodePicture({.picture = p.list[i], .surface = rgbSurface.data(), .pitch = 11 * 64});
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
    EXPECT_EQ(yuv->CopyPictureYuv({}), kNeedMoreData);
    EXPECT_EQ(yuv->CopyPictureYuv(std::span(planes).first(planes.size() - 1)), kNeedMoreData);
    ASSERT_EQ(yuv->CopyPictureYuv(planes), kDone);
    std::vector<uint8_t> bgr(176 * 144 * 3);
    EXPECT_EQ(yuv->CopyPictureRgb(std::span(bgr).first(bgr.size() - 1), true), kNeedMoreData);
    ASSERT_EQ(yuv->CopyPictureRgb(bgr, true), kDone);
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
    decoder->SetDecodeLevels(kKeepLevel, kKeepLevel, notAMode);
    std::vector<uint8_t> surface(11 * 32 * 144);
    for (std::size_t i = 0; i < 3; ++i) {
        decoder->DecodePicture({.picture = p.list[i], .surface = surface.data(), .pitch = 11 * 32});
    }
    // Third call shows display picture 1 (a B picture): as without filter.
    const auto& expected = plain.frames[1];
    for (int x = 0; x < 176; ++x)
        ASSERT_EQ(surface[2 * x], expected[x]) << x;
}

// Post-filtered pictures equal the unfiltered ones filtered anew, macroblock
// by macroblock over the whole picture, on a scene that holds still (P
// pictures whose macroblocks are all skipped, whose filtered result the
// decoder keeps instead of filtering again), then moves (P pictures of inter
// macroblocks alone, which must be filtered anew), then holds still again.
// The decoder filters and converts a macroblock row at a time: deblocking
// changes four lines above a row and deringing eight, which a row converted
// too early would miss. The fixed quantiser gives every macroblock the
// filter's QP.
TEST(VideoDecoder, PostFilteredStillAndMovingPicturesEqualFilteringAnew) {
    testkit::TempFolder dir;
    const auto path = dir.path() / "still.m4v";
    ASSERT_TRUE(testing::EncodeWithFfmpeg(
        "smptebars=size=352x288:rate=25:duration=0.6[a];"
        "smptebars=size=352x288:rate=25:duration=0.4,scroll=h=0.01[b];"
        "smptebars=size=352x288:rate=25:duration=0.6[c];[a][b][c]concat=n=3",
        40, "-g 100 -bf 0 -q:v 5 -flags +bitexact -threads 1", path));
    const auto stream = testkit::ReadBytes(path);
    const auto plain = DecodeElementaryStream(stream, {0, true});
    ASSERT_TRUE(plain.error.empty());
    ASSERT_GE(plain.frames.size(), 36u);
    struct ModeCase {
        int8_t mode;
        int lumaLevel, chromaLevel;
    };
    for (const ModeCase& c : {ModeCase{5, 2, 2}, ModeCase{9, 3, 3}}) {
        SCOPED_TRACE("mode " + std::to_string(c.mode));
        const auto filtered = DecodeElementaryStream(stream, {c.mode, true});
        ASSERT_TRUE(filtered.error.empty());
        ASSERT_EQ(plain.frames.size(), filtered.frames.size());
        const FilterRegion region{0, 21, 0, 17};
        for (std::size_t i = 0; i < plain.frames.size(); ++i) {
            std::vector<uint8_t> frame = plain.frames[i];
            uint8_t* y = frame.data();
            uint8_t* cb = y + 352 * 288;
            uint8_t* cr = cb + 176 * 144;
            for (int row = 0; row < 18; ++row) {
                for (int column = 0; column < 22; ++column) {
                    PostFilterMacroblock({y, 352, 352, 288}, {cb, 176, 176, 144},
                                         {cr, 176, 176, 144}, column, row, c.lumaLevel,
                                         c.chromaLevel, 5, region);
                }
            }
            ASSERT_EQ(frame, filtered.frames[i]) << "picture " << i;
        }
    }
}

TEST(VideoDecoder, MaskedMacroblocksAreDecodedButNotShown) {
    ASSERT_FALSE(Stream().empty());
    Pictures p(Stream());
    auto decoder = MakeDecoder();
    ASSERT_EQ(decoder->FindSequenceHeader(p.list[0]).result, kDone);
    std::vector<int8_t> mask(11 * 9, 1);
    mask[0] = 0;  // top-left macroblock hidden
    ASSERT_EQ(decoder->Configure({.pixelFormat = kPixelYuyv, .showMask = mask, .showValue = 1}),
              kDone);
    std::vector<uint8_t> surface(11 * 32 * 144, 0x77);
    for (std::size_t i = 0; i < 2; ++i) {
        decoder->DecodePicture({.picture = p.list[i], .surface = surface.data(), .pitch = 11 * 32});
    }
    EXPECT_EQ(surface[0], 0x77);
    EXPECT_EQ(surface[31], 0x77);
    EXPECT_NE(surface[32 * 16 + 5], 0x77);
}

TEST(VideoDecoder, UserRecords) {
    auto decoder = MakeDecoder();
    char text[128];
    std::memset(text, 'x', sizeof text);
    decoder->SetUserRecord(text);
    decoder->SetUserRecord({});
    char out[128];
    std::memset(out, 'y', sizeof out);
    decoder->GetUserRecord(out);
    EXPECT_EQ(out[0], 0);
    const WriteFlags flags = WriteFlag::kNoSequenceHeader | WriteFlag::kSkipIPictures;
    EXPECT_EQ(flags.Bits(), 0x21);
    EXPECT_EQ(decoder->SetOption(flags), flags);
}

// The stream pushed in random-size pieces through the input ring decodes the
// same pictures as the whole pictures handed over one by one.
TEST(VideoDecoder, RingPiecesDecodeLikeWholePictures) {
    ASSERT_FALSE(Stream().empty());
    const auto& stream = Stream();
    const auto whole = DecodeElementaryStream(stream);
    ASSERT_TRUE(whole.error.empty());

    auto decoder = MakeDecoder();
    EXPECT_DOUBLE_EQ(decoder->GetInputFill().megabytes, 0.0);
    EXPECT_EQ(decoder->GetInputFill().queued, 0);
    std::vector<uint8_t> tooBig(InputRing::kMaxPush + 1);
    EXPECT_EQ(decoder->PushInput(tooBig), kNeedMoreData);
    EXPECT_EQ(decoder->PushInput(std::span(stream).first(0)), kNeedMoreData);

    std::mt19937 rng(42);
    std::vector<std::vector<uint8_t>> frames;
    std::vector<uint8_t> surface(11 * 32 * 144);
    bool configured = false;
    bool firstAnchor = true;
    std::size_t offset = 0;
    auto drain = [&] {
        for (;;) {
            const PictureOutcome outcome = decoder->DecodePicture({.fromRing = true,
                                                                   .ringWindow = 1 << 20,
                                                                   .surface = surface.data(),
                                                                   .pitch = 11 * 32});
            const PictureInfo& info = outcome.info;
            const Result r = outcome.result;
            if (r == kNeedMoreData)
                return;
            ASSERT_TRUE(r == kDone || r == kNothingDelivered) << static_cast<int>(r);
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
        ASSERT_EQ(decoder->PushInput(std::span(stream).subspan(offset, piece)), kDone);
        offset += piece;
        if (!configured && decoder->Synced()) {
            ASSERT_EQ(decoder->Configure({.pixelFormat = kPixelYuyv}), kDone);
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
    EXPECT_GT(decoder->GetInputFill().megabytes, 0.0);
    EXPECT_GE(decoder->GetInputFill().queued, 1);
    // A reset returns to unsynchronised.
    decoder->ResetInput();
    EXPECT_FALSE(decoder->Synced());
}

TEST(VideoDecoder, RingQueueThresholdAndLimit) {
    testkit::TempFolder dir;
    const auto path = dir.path() / "long.m4v";
    ASSERT_TRUE(
        testing::EncodeWithFfmpeg("testsrc2=size=64x48:rate=25", 80, "-g 100 -q:v 10", path));
    const auto stream = testkit::ReadBytes(path);
    const auto pictures = SplitPictures(stream);
    ASSERT_EQ(pictures.size(), 80U);
    auto decoder = MakeDecoder();
    // The sequence header with the first picture, then two more pictures and
    // the start of a fourth (so that the third's header is complete).
    const std::size_t fourth = pictures[3].offset;
    ASSERT_EQ(decoder->PushInput(std::span(stream).first(fourth + 20)), kDone);
    ASSERT_TRUE(decoder->Synced());
    ASSERT_EQ(decoder->Configure({.pixelFormat = kPixelYuyv}), kDone);
    EXPECT_EQ(decoder->GetInputFill().queued, 4);
    std::vector<uint8_t> surface(4 * 32 * 48);
    const auto decodeRing = [&] {
        return decoder
            ->DecodePicture({.fromRing = true,
                             .ringWindow = 1 << 20,
                             .surface = surface.data(),
                             .pitch = 4 * 32})
            .result;
    };
    EXPECT_NE(decodeRing(), kNeedMoreData);
    EXPECT_NE(decodeRing(), kNeedMoreData);
    EXPECT_NE(decodeRing(), kNeedMoreData);
    EXPECT_EQ(decodeRing(), kNeedMoreData);  // one picture always stays queued
    // Push the rest without decoding: the queue stops at 64 pictures.
    std::size_t offset = fourth + 20;
    while (offset < stream.size()) {
        const std::size_t piece = std::min<std::size_t>(1000, stream.size() - offset);
        ASSERT_EQ(decoder->PushInput(std::span(stream).subspan(offset, piece)), kDone);
        offset += piece;
    }
    EXPECT_EQ(decoder->GetInputFill().queued, 64);
    EXPECT_NE(decodeRing(), kNeedMoreData);
    EXPECT_EQ(decoder->GetInputFill().queued, 63);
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
        decoder->DecodePicture({.picture = picture, .surface = surface.data(), .pitch = 11 * 32});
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
    ASSERT_EQ(decoder->CopyPictureYuv(planes), kDone);
    // Parsing on would have made every later macroblock a copy of the I
    // picture; the last macroblock row stays black instead.
    for (int line = 128; line < 144; ++line) {
        for (int x = 0; x < 176; ++x) {
            ASSERT_EQ(planes[static_cast<std::size_t>(line) * 176 + x], 16) << line << " " << x;
        }
    }
}

// An I/P stream whose I pictures come every ten pictures, made once.
const std::vector<uint8_t>& KeyEveryTenStream() {
    static const std::vector<uint8_t> bytes = EncodeSmall(30, "-g 10 -bf 0 -q:v 4");
    return bytes;
}

// Damaged pictures: each round damages one picture after the first (its
// macroblock data zeroed from the middle on, overwritten with random bytes
// that form no start code, or the stream cut inside it). The decoder goes on
// without failing a call, counts the picture as damaged when its data ended
// early or held an invalid code, shows the pictures before it as the clean
// stream does, and from the next I picture on is back in step: every later
// picture equals the clean decode. Then bytes flipped anywhere, and noise:
// no crash, no read outside a buffer (the sanitizers watch), calls counted.
TEST(VideoDecoder, DamagedStreamsAreSafe) {
    const auto& stream = KeyEveryTenStream();
    ASSERT_FALSE(stream.empty());
    const auto pictures = SplitPictures(stream);
    ASSERT_EQ(pictures.size(), 30U);
    const auto clean = DecodeElementaryStream(stream);
    ASSERT_TRUE(clean.error.empty());
    ASSERT_EQ(clean.damagedPictures, 0);
    ASSERT_EQ(clean.frames.size(), 29U);

    enum class Damage { kZeroed, kRandomBytes, kCut };
    std::mt19937 rng(99);
    for (int round = 0; round < 30; ++round) {
        const auto damage = static_cast<Damage>(round % 3);
        const std::size_t victim = 1 + static_cast<std::size_t>(round) % 19;  // 1..19
        const std::size_t nextKey = (victim / 10 + 1) * 10;
        const PictureSpan& p = pictures[victim];
        ASSERT_GT(p.size, 40U);
        SCOPED_TRACE(::testing::Message() << "round " << round << ", picture " << victim);
        std::vector<uint8_t> damaged = stream;
        const std::size_t middle = p.offset + p.size / 2;
        switch (damage) {
            case Damage::kZeroed:  // a run of zeros is no macroblock code
                std::fill_n(damaged.begin() + static_cast<std::ptrdiff_t>(middle),
                            p.offset + p.size - middle, 0);
                break;
            case Damage::kRandomBytes:  // past the picture header, bytes 2..255
                for (int i = 0; i < 8; ++i)
                    damaged[p.offset + 8 + rng() % (p.size - 8)] =
                        static_cast<uint8_t>(2 + rng() % 254);
                break;
            case Damage::kCut:
                damaged.resize(middle);
                break;
        }
        const auto result = DecodeElementaryStream(damaged);
        ASSERT_TRUE(result.error.empty()) << result.error;
        EXPECT_EQ(result.failedCalls, 0);
        if (damage == Damage::kCut) {
            EXPECT_EQ(result.decodeCalls, static_cast<int>(victim) + 1);
            EXPECT_EQ(result.damagedPictures, 1);
            continue;
        }
        EXPECT_EQ(result.decodeCalls, 30);
        if (damage == Damage::kZeroed) {
            EXPECT_EQ(result.damagedPictures, 1);
        } else {
            EXPECT_LE(result.damagedPictures, 1);  // random codes may still be valid ones
        }
        ASSERT_EQ(result.frames.size(), clean.frames.size());
        // Frame k shows picture k or k + 1 (by whether I and P pictures are
        // shown one reference late): before the victim all is as it was...
        for (std::size_t k = 0; k + 1 < victim; ++k)
            EXPECT_EQ(result.frames[k], clean.frames[k]) << "frame " << k;
        // ...and from the next I picture on the decoder is in step again.
        for (std::size_t k = nextKey; k < clean.frames.size(); ++k)
            EXPECT_EQ(result.frames[k], clean.frames[k]) << "frame " << k;
    }

    for (int round = 0; round < 10; ++round) {
        std::vector<uint8_t> flipped = Stream();
        for (int i = 0; i < 20; ++i)
            flipped[64 + rng() % (flipped.size() - 64)] = static_cast<uint8_t>(rng());
        const auto result = DecodeElementaryStream(flipped);
        if (result.error.empty()) {
            EXPECT_EQ(result.decodeCalls, static_cast<int>(SplitPictures(flipped).size()));
            EXPECT_LE(result.frames.size(), static_cast<std::size_t>(result.decodeCalls));
        }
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
        testkit::TempFolder dir;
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
        ASSERT_EQ(testkit::Run(args, {.quiet = true}), 0) << tc.args;
        const auto bytes = testkit::ReadBytes(path);
        const auto result = DecodeElementaryStream(bytes);
        if (std::string(tc.codec) == "h263") {
            EXPECT_FALSE(result.error.empty());  // no sequence header to synchronise on
        }
    }
    // A sequence header with another picture size in the middle of the
    // stream: its pictures are not decoded into the configured buffers.
    testkit::TempFolder dir;
    const auto other = dir.path() / "o.m4v";
    ASSERT_TRUE(
        testing::EncodeWithFfmpeg("testsrc2=size=352x288:rate=25", 4, "-g 4 -q:v 4", other));
    std::vector<uint8_t> joined = Stream();
    const auto tail = testkit::ReadBytes(other);
    joined.insert(joined.end(), tail.begin(), tail.end());
    const auto result = DecodeElementaryStream(joined);
    EXPECT_TRUE(result.error.empty());
    EXPECT_EQ(result.width, 176);
}

}  // namespace
}  // namespace pv::codec
