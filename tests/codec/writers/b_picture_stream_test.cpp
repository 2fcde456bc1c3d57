// A stream with B pictures written by the MPEG-4 writer straight from
// macroblock records (forward, backward, interpolated and direct macroblocks,
// skipped ones of both kinds) decodes the same in ffmpeg and in ours.
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <vector>

#include "codec/elementary_stream_decode.h"
#include "ffmpeg_runner.h"
#include "stream_building.h"

namespace pv::codec {
namespace {

using test::BuiltMacroblock;
using test::BuiltPicture;
using test::Coefficient;

// 11 by 9 macroblocks are 176 x 144 pixels, 99 macroblocks a picture.
constexpr int kWidthMb = 11;
constexpr int kHeightMb = 9;

std::vector<Coefficient> SomeCoefficients(std::mt19937& random, bool intra) {
    std::vector<Coefficient> out;
    // An intra block's first coefficient is its DC, which travels in the macroblock's dc array, so
    // its run/level list starts at position 1.
    int position = intra ? 1 : 0;
    const int count = 1 + static_cast<int>(random() % 6);
    for (int i = 0; i < count; ++i) {
        const int run = static_cast<int>(random() % 6);
        // A block has positions 0 to 63. Six coefficients with runs up to 5 reach position 36 at
        // most, 1 + 5 x 6 + 5; the check keeps the bound if those ranges grow.
        if (position + run > 63) {
            break;
        }
        int level = 1 + static_cast<int>(random() % 12);
        if (random() % 2 != 0) {
            level = -level;
        }
        out.push_back({run, level});
        position += run + 1;
    }
    return out;
}

BuiltPicture IntraPicture(std::mt19937& random, double ticks) {
    BuiltPicture picture;
    picture.type = kPictureI;
    picture.ticks = ticks;
    for (int i = 0; i < kWidthMb * kHeightMb; ++i) {
        BuiltMacroblock mb;
        mb.flags = kMbIntra;
        for (std::size_t k = 0; k < 6; ++k) {
            // The remainder is 0 to 119, so DCs lie between 40 and 159 and differ from block to
            // block.
            mb.dc[k] = 40 + static_cast<int>((i * 7 + k * 13 + random() % 9) % 120);
            if (random() % 3 != 0) {
                mb.blocks[k] = SomeCoefficients(random, true);
            }
        }
        picture.macroblocks.push_back(mb);
    }
    return picture;
}

// P picture: moved macroblocks with and without coefficients, some skipped,
// some intra. Records which places were skipped.
BuiltPicture PPicture(std::mt19937& random, double ticks, std::vector<bool>* skipped) {
    BuiltPicture picture;
    picture.type = kPictureP;
    picture.ticks = ticks;
    // The pictures at 3 and 6 get rounding types 1 and 0, so both are decoded.
    picture.roundingType = static_cast<int>(ticks) % 2;
    // The list is used again for each P picture; without the reset, places skipped in the previous
    // one would still be marked.
    skipped->assign(static_cast<std::size_t>(kWidthMb * kHeightMb), false);
    for (int i = 0; i < kWidthMb * kHeightMb; ++i) {
        BuiltMacroblock mb;
        // Of eight kinds, one is skipped, one is intra with DCs only, four are moved without
        // coefficients and two are moved with one coded block.
        const auto kind = random() % 8;
        if (kind == 0) {
            mb.notCoded = true;
            (*skipped)[static_cast<std::size_t>(i)] = true;
        } else if (kind == 1) {
            mb.flags = kMbIntra;
            mb.dc = {100, 110, 120, 130, 128, 128};
        } else {
            mb.vx[0] = static_cast<int>(random() % 13) - 6;
            mb.vy[0] = static_cast<int>(random() % 9) - 4;
            if (kind > 5) {
                mb.blocks[random() % 6] = SomeCoefficients(random, false);
            }
        }
        picture.macroblocks.push_back(mb);
    }
    return picture;
}

BuiltPicture BPicture(std::mt19937& random, double ticks, const std::vector<bool>& skipped) {
    BuiltPicture picture;
    picture.type = kPictureB;
    picture.ticks = ticks;
    picture.quantiser = 7;
    for (int i = 0; i < kWidthMb * kHeightMb; ++i) {
        BuiltMacroblock mb;
        mb.quantiser = 7;
        // The list must come from the P picture written just before this one, its later reference.
        // If the two disagreed, the reader would expect bits where none were written, or the
        // reverse.
        if (skipped[static_cast<std::size_t>(i)]) {
            mb.notCoded = true;  // no bits: the reader knows from the P picture
            picture.macroblocks.push_back(mb);
            continue;
        }
        switch (random() % 6) {
            case 0:
                mb.flags = kMbForward;
                break;
            case 1:
                mb.flags = kMbBackward;
                break;
            case 2:
                mb.flags = kMbForward | kMbBackward;
                // An interpolated macroblock needs two vectors: the backward one is set here, the
                // forward one below with the vectors of the one-directional kinds.
                mb.backwardX = static_cast<int>(random() % 7) - 3;
                mb.backwardY = static_cast<int>(random() % 7) - 3;
                break;
            case 3:
                mb.flags = kMbDirect;  // direct, nothing else: modb 1
                picture.macroblocks.push_back(mb);
                // Leaves before the coefficients are drawn, since a coded block would rule out the
                // one-bit form.
                continue;
            default:
                mb.flags = kMbDirect;  // direct with a delta
                mb.vx[0] = static_cast<int>(random() % 3) - 1;
                mb.vy[0] = static_cast<int>(random() % 3) - 1;
                break;
        }
        // In a direct macroblock vx and vy hold the small delta set above, which must not be
        // overwritten by a full vector.
        if (mb.flags != kMbDirect) {
            mb.vx[0] = static_cast<int>(random() % 11) - 5;
            mb.vy[0] = static_cast<int>(random() % 7) - 3;
        }
        if (random() % 3 == 0) {
            mb.blocks[random() % 6] = SomeCoefficients(random, false);
        }
        picture.macroblocks.push_back(mb);
    }
    return picture;
}

TEST(BPictureStream, DecodesTheSameInFfmpegAndOurs) {
    // The fixed seed gives the same stream in each run, as long as the number and order of the
    // draws stay the same.
    std::mt19937 random(20);
    SequenceParams params = test::WriterParams(kWidthMb, kHeightMb, 25.0, 3);
    // Decoding order I0 P3 B1 B2 P6 B4 B5 I9 B7 B8 (display order 0..9).
    std::vector<BuiltPicture> pictures;
    std::vector<bool> skipped;
    pictures.push_back(IntraPicture(random, 0));
    for (int anchor : {3, 6}) {
        pictures.push_back(PPicture(random, anchor, &skipped));
        pictures.push_back(BPicture(random, anchor - 2, skipped));
        pictures.push_back(BPicture(random, anchor - 1, skipped));
    }
    pictures.push_back(IntraPicture(random, 9));
    // Only the marks are cleared, the size stays. With the marks of picture 6 left in place,
    // pictures 7 and 8 would leave out macroblocks that the reader expects.
    skipped.assign(skipped.size(), false);  // an I picture: nothing skipped
    pictures.push_back(BPicture(random, 7, skipped));
    pictures.push_back(BPicture(random, 8, skipped));
    const auto bytes = test::BuildStream(params, pictures, 4);

    const DecodedStream ours = DecodeElementaryStream(bytes);
    ASSERT_TRUE(ours.error.empty()) << ours.error;
    EXPECT_EQ(ours.failedCalls, 0);
    EXPECT_EQ(ours.damagedPictures, 0);
    ASSERT_EQ(ours.frames.size(), pictures.size() - 1);

    testing::TempDir dir;
    const auto stream = dir.path() / "b.m4v";
    // The stream object is a temporary, so the file is flushed and closed at the end of this
    // statement, before ffmpeg opens it.
    std::ofstream(stream, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    EXPECT_EQ(testing::FfmpegComplaints(stream), "");
    const auto decoded = dir.path() / "ffmpeg.yuv";
    ASSERT_TRUE(testing::DecodeWithFfmpeg(stream, decoded, true));
    const auto reference = testing::ReadFile(decoded);
    // Full-size luminance and two chrominance planes of a quarter each: 176 x 144 x 3 / 2 = 38016
    // bytes.
    const std::size_t frameSize = kWidthMb * 16 * kHeightMb * 16 * 3 / 2;
    ASSERT_EQ(reference.size(), frameSize * pictures.size());
    for (std::size_t i = 0; i < ours.frames.size(); ++i) {
        // The frames must match byte for byte. The PSNR is worked out only on a failure, to show
        // how far apart they are.
        EXPECT_TRUE(ours.frames[i] ==
                    std::vector<uint8_t>(
                        reference.begin() + static_cast<std::ptrdiff_t>(i * frameSize),
                        reference.begin() + static_cast<std::ptrdiff_t>((i + 1) * frameSize)))
            << "picture " << i << ": "
            << testing::Psnr(ours.frames[i].data(), reference.data() + i * frameSize, frameSize)
            << " dB";
    }
}

}  // namespace
}  // namespace pv::codec
