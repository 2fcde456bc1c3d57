// m4vdecode writes the decoded pictures as raw video that lines up with
// ffmpeg's decode of the same stream.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ffmpeg_runner.h"

namespace pv::codec {
namespace {

TEST(M4vDecodeTool, RawOutputMatchesFfmpeg) {
    testing::TempDir dir;
    const auto stream = dir.path() / "s.m4v";
    ASSERT_TRUE(testing::EncodeWithFfmpeg("testsrc2=size=176x144:rate=25", 12, "-g 6 -bf 2 -q:v 3",
                                          stream));
    const auto ours = dir.path() / "ours.yuv";
    const auto oursRgb = dir.path() / "ours.bgr";
    const auto theirs = dir.path() / "theirs.yuv";
    const auto theirsRgb = dir.path() / "theirs.bgr";
    ASSERT_EQ(testing::RunProgram({PV_M4VDECODE, stream.string(), ours.string()}), 0);
    ASSERT_EQ(testing::RunProgram({PV_M4VDECODE, "--rgb", stream.string(), oursRgb.string()}), 0);
    ASSERT_TRUE(testing::DecodeWithFfmpeg(stream, theirs));
    ASSERT_EQ(testing::RunProgram({"ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-flags",
                                   "+bitexact", "-threads", "1", "-i", stream.string(), "-f",
                                   "rawvideo", "-pix_fmt", "bgr24", theirsRgb.string()}),
              0);
    const auto a = testing::ReadFile(ours);
    const auto b = testing::ReadFile(theirs);
    const std::size_t frame = 176 * 144 * 3 / 2;
    ASSERT_EQ(a.size(), 11 * frame);  // 12 pictures, the newest still held
    ASSERT_GE(b.size(), a.size());
    EXPECT_TRUE(std::equal(a.begin(), a.end(), b.begin()));
    // Colour conversions differ between the two (ours is the integer one of
    // the surfaces); both are BT.601 studio range, so they stay close.
    const auto c = testing::ReadFile(oursRgb);
    const auto d = testing::ReadFile(theirsRgb);
    ASSERT_EQ(c.size(), 11 * 176 * 144 * 3);
    ASSERT_GE(d.size(), c.size());
    EXPECT_GE(testing::Psnr(c.data(), d.data(), c.size()), 30.0);
    // Usage errors.
    EXPECT_EQ(testing::RunProgram({PV_M4VDECODE, stream.string()}), 2);
    EXPECT_EQ(testing::RunProgram({PV_M4VDECODE, "--filter", "12", stream.string(), ours.string()}),
              2);
    EXPECT_EQ(
        testing::RunProgram({PV_M4VDECODE, (dir.path() / "none.m4v").string(), ours.string()}), 1);
}

}  // namespace
}  // namespace pv::codec
