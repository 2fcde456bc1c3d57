// The decoder's re-emit output: the caller's buffer bounds what is stored and
// the write counts report only stored bytes, as many entries as their table
// holds; m4vdecode writes the re-emitted stream and says when pictures were
// damaged.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "codec/elementary_stream_decode.h"
#include "codec/picture_split.h"
#include "codec/surface_conversion.h"
#include "codec/video_decoder.h"
#include "ffmpeg_runner.h"
#include "stream_building.h"

namespace pv::codec {
namespace {

using test::BuiltMacroblock;
using test::BuiltPicture;

// An I picture and two P pictures five periods apart (ticks 0, 5, 10), with
// coefficients everywhere so that each picture takes some room.
std::vector<uint8_t> SourceStream() {
    SequenceParams params = DefaultSequenceParams(kFormatMpeg4Visual, 0);
    params.widthMb = 4;
    params.heightMb = 3;
    params.rate = 25.0;
    params.pictureTypes = 2;
    params.codingFormat = 4;
    params.containerFormat = 4;
    params.modeDetail = 1;
    params.carriedFlag = 0;
    std::vector<BuiltPicture> pictures;
    for (int n = 0; n < 3; ++n) {
        BuiltPicture picture;
        picture.type = n == 0 ? kPictureI : kPictureP;
        picture.ticks = 5 * n;
        for (int i = 0; i < 12; ++i) {
            BuiltMacroblock mb;
            mb.flags = n == 0 ? kMbIntra : kMbForward;
            mb.dc = {100, 110, 120, 130, 128, 128};
            mb.vx[0] = n;
            for (auto& block : mb.blocks) {
                block = {{0, 3}, {2, -1}, {5, 2}};
            }
            picture.macroblocks.push_back(mb);
        }
        pictures.push_back(picture);
    }
    return test::BuildStream(params, pictures, 4);
}

struct Reemitter {
    VideoDecoderPtr decoder;
    std::vector<PictureSpan> pictures;
};

Reemitter Start(const std::vector<uint8_t>& stream, int8_t writerCode) {
    Reemitter r;
    r.pictures = SplitPictures(stream);
    r.decoder = CreateVideoDecoder(kFormatMpeg4Visual, static_cast<uint8_t>(writerCode));
    EXPECT_NE(r.decoder, nullptr);
    return r;
}

TEST(ReemitOutput, SequenceHeaderStopsAtTheOutputsEnd) {
    const auto stream = SourceStream();
    for (int8_t code : {int8_t{4}, int8_t{6}}) {
        Reemitter r = Start(stream, code);
        const auto first = std::span(stream).subspan(r.pictures[0].offset, r.pictures[0].size);
        std::vector<uint8_t> room(64, 0xEE);
        const SequenceFound found = r.decoder->FindSequenceHeader(first, room);
        ASSERT_EQ(found.result, kDone);
        const int32_t whole = found.writtenBytes;
        EXPECT_TRUE(r.decoder->ReemitComplete());
        ASSERT_GT(whole, 10);
        // Ten bytes of room: ten stored, nothing beyond, the loss reported.
        std::fill(room.begin(), room.end(), 0xEE);
        const SequenceFound again = r.decoder->FindSequenceHeader({}, std::span(room).first(10));
        ASSERT_EQ(again.result, kDone);
        const int32_t stored = again.writtenBytes;
        EXPECT_EQ(stored, 10) << int{code};
        EXPECT_FALSE(r.decoder->ReemitComplete()) << int{code};
        EXPECT_TRUE(
            std::all_of(room.begin() + 10, room.end(), [](uint8_t b) { return b == 0xEE; }));
    }
}

TEST(ReemitOutput, PicturesAndCountsStayInsideTheirBuffers) {
    const auto stream = SourceStream();
    for (int8_t code : {int8_t{4}, int8_t{6}}) {
        Reemitter r = Start(stream, code);
        const auto first = std::span(stream).subspan(r.pictures[0].offset, r.pictures[0].size);
        ASSERT_EQ(r.decoder->FindSequenceHeader(first).result, kDone);
        // Write level 4: the periods between pictures get filler pictures.
        ASSERT_EQ(
            r.decoder->Configure(
                {.pixelFormat = kPixelYuyv, .level = 0, .writeLevel = 4, .rect = kWholePicture}),
            kDone);
        std::vector<uint8_t> output(100000, 0xEE);
        for (std::size_t n = 0; n < r.pictures.size(); ++n) {
            const PictureSpan& p = r.pictures[n];
            // A table of three entries: the count, the picture, one filler.
            std::vector<int32_t> counts(3 + 4, -7);
            const std::size_t room = n == 1 ? 40 : output.size();
            std::fill(output.begin(), output.end(), 0xEE);
            r.decoder->DecodePicture({.picture = std::span(stream).subspan(p.offset, p.size),
                                      .writerOutput = std::span(output).first(room),
                                      .writeCounts = std::span(counts).first(3)});
            ASSERT_GE(counts[0], 1) << int{code} << " picture " << n;
            EXPECT_LE(counts[0], 2) << int{code} << " picture " << n;
            EXPECT_EQ(counts[3], -7);  // beyond the table: untouched
            int64_t total = 0;
            for (int32_t i = 1; i <= counts[0]; ++i) {
                total += counts[static_cast<std::size_t>(i)];
            }
            EXPECT_LE(total, static_cast<int64_t>(room)) << int{code} << " picture " << n;
            EXPECT_TRUE(std::all_of(output.begin() + static_cast<std::ptrdiff_t>(room),
                                    output.end(), [](uint8_t b) { return b == 0xEE; }));
            // The small output of the second picture overflows, and says so.
            EXPECT_EQ(r.decoder->ReemitComplete(), n != 1) << int{code} << " picture " << n;
            if (n == 2) {
                // Five periods after the last picture: four filler pictures,
                // of which the table holds one.
                EXPECT_EQ(counts[0], 2);
            }
        }
    }
}

TEST(ReemitTool, WritesTheStreamAndReportsDamagedPictures) {
    testing::TempDir dir;
    const auto stream = SourceStream();
    const auto source = dir.path() / "source.m4v";
    std::ofstream(source, std::ios::binary)
        .write(reinterpret_cast<const char*>(stream.data()),
               static_cast<std::streamsize>(stream.size()));
    const auto written = dir.path() / "written.m4v";
    const auto raw = dir.path() / "raw.yuv";
    for (const char* code : {"4", "6"}) {
        EXPECT_EQ(testing::RunProgram(
                      {PV_M4VDECODE, "--reemit", code, source.string(), written.string()}),
                  0)
            << code;
        const auto bytes = testing::ReadFile(written);
        ASSERT_FALSE(bytes.empty()) << code;
        if (std::string(code) == "4") {
            const DecodedStream ours = DecodeElementaryStream(bytes);
            EXPECT_TRUE(ours.error.empty()) << ours.error;
            EXPECT_EQ(ours.frames, DecodeElementaryStream(stream).frames);
        } else {
            EXPECT_EQ(bytes[5], 0x44);  // the wrapper stream's sequence record
        }
    }
    EXPECT_EQ(
        testing::RunProgram({PV_M4VDECODE, "--reemit", "x", source.string(), written.string()}), 2);

    // The last picture cut in half: its decoding ends early. Both modes
    // count it and exit with 1.
    const auto pictures = SplitPictures(stream);
    const auto cut = dir.path() / "cut.m4v";
    std::ofstream(cut, std::ios::binary)
        .write(reinterpret_cast<const char*>(stream.data()),
               static_cast<std::streamsize>(pictures.back().offset + pictures.back().size / 2));
    const auto report = dir.path() / "report.txt";
    EXPECT_EQ(testing::RunProgramCapturing({PV_M4VDECODE, cut.string(), raw.string()}, report, {}),
              1);
    const auto text = testing::ReadFile(report);
    EXPECT_NE(std::string(text.begin(), text.end()).find("1 damaged"), std::string::npos)
        << std::string(text.begin(), text.end());
    EXPECT_EQ(testing::RunProgram({PV_M4VDECODE, "--reemit", "4", cut.string(), written.string()}),
              1);
    // The whole stream: no damage, exit 0.
    EXPECT_EQ(
        testing::RunProgramCapturing({PV_M4VDECODE, source.string(), raw.string()}, report, {}), 0);
    const auto clean = testing::ReadFile(report);
    EXPECT_NE(std::string(clean.begin(), clean.end()).find("0 failed, 0 damaged"),
              std::string::npos);
}

}  // namespace
}  // namespace pv::codec
