/*
 * Records AVI files through AviWriter and checks them with a probe of the result as well as the
 * writer's own counters. A writer goes through Create, then WriteFrame with rising positions and,
 * given an audio format, WriteAudio, then Close or its destructor. The tests push this path to its
 * ends: refused calls, no pictures, a size limit, a full disk and a copy taken mid-recording. The
 * pictures are made once for the suite and only read afterwards.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "peer_process.h"
#include "picture_kit.h"
#include "pv/avi/avi_writer.h"
#include "recording_checks.h"
#include "small_disk.h"

namespace pv::avi {
namespace {

namespace fs = std::filesystem;

// The span borrows the string's bytes, so the string must outlive it; the pictures do, as they sit
// in a static vector.
std::span<const uint8_t> Bytes(const std::string& text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

using testkit::NonEmptyPackets;

class AviWriterTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        pictures = testkit::PatternJpegs(8, 320, 240);
        ASSERT_EQ(pictures.size(), 8u) << "ffmpeg makes the test pictures";
    }
    // Indexes wrap, so a test can pass its position directly: with eight pictures, position 9
    // gives picture 1. An empty set would make the modulo divide by zero.
    static const std::string& Picture(std::size_t i) { return pictures[i % pictures.size()]; }

    // Expects the number of pictures accepted, not the timeline length. The recordings passed here
    // have no audio stream.
    static void ExpectSound(const fs::path& file, long frames) {
        testkit::ExpectSoundRecording(file, frames, 320, 240);
    }

    static std::vector<std::string> pictures;
    // GoogleTest builds a new fixture object per test, so file names can repeat between tests
    // without meeting Create's refusal of existing files.
    testkit::TempFolder dir;
};
std::vector<std::string> AviWriterTest::pictures;

TEST_F(AviWriterTest, PicturesAtTheirPositionsGiveAFileFfmpegReads) {
    const fs::path file = dir.path() / "a.avi";
    AviWriter writer;
    ASSERT_FALSE(writer.Create(file, {320, 240, 30}));
    // Positions 0, 1, 5, 6, 40: the skipped ones become empty frames.
    const std::vector<uint32_t> positions = {0, 1, 5, 6, 40};
    uint64_t grown = 0;
    for (std::size_t i = 0; i < positions.size(); ++i) {
        const WriteResult r = writer.WriteFrame(positions[i], Bytes(Picture(i)));
        ASSERT_TRUE(r.ok());
        // A RIFF chunk starts with 8 bytes, a four-character id and a 32-bit size. This is a lower
        // bound because padding may add to it.
        EXPECT_GE(r.bytes, Picture(i).size() + 8);
        grown += r.bytes;
    }
    EXPECT_EQ(writer.framesWritten(), 5u);
    // The length is the last position plus one, 40 + 1 = 41, of which 36 positions are empty
    // frames.
    EXPECT_EQ(writer.videoLength(), 41u);
    // Taken before Close and compared with the size on disk after it, so fileBytes() must already
    // count what Close still has to write.
    const uint64_t expectedSize = writer.fileBytes();
    EXPECT_TRUE(writer.Close());
    EXPECT_FALSE(writer.isOpen());
    EXPECT_EQ(fs::file_size(file), expectedSize);
    ExpectSound(file, 5);
    const testkit::ProbeResult probe = testkit::ProbeFile(file);
    EXPECT_EQ(probe.streams[0].headerFrames, 41);  // the timeline: 41 positions
}

TEST_F(AviWriterTest, PositionsMustMoveOnAndTheFileIsNeverReplaced) {
    const fs::path file = dir.path() / "b.avi";
    { std::ofstream(file) << "an earlier recording"; }
    AviWriter writer;
    EXPECT_EQ(writer.Create(file, {320, 240, 30}), std::make_error_code(std::errc::file_exists));
    EXPECT_FALSE(writer.isOpen());
    std::ifstream in(file);
    std::string kept;
    std::getline(in, kept);
    EXPECT_EQ(kept, "an earlier recording");

    EXPECT_EQ(writer.WriteFrame(0, Bytes(Picture(0))).status, WriteStatus::kNotOpen);
    EXPECT_EQ(writer.Create(dir.path() / "c.avi", {0, 240, 30}),
              std::make_error_code(std::errc::invalid_argument));
    // A zero width must be refused without leaving a file; a leftover would make the later Create
    // of c.avi fail with file_exists.
    EXPECT_FALSE(fs::exists(dir.path() / "c.avi"));
    EXPECT_EQ(writer.Create(dir.path() / "none" / "d.avi", {320, 240, 30}),
              std::make_error_code(std::errc::no_such_file_or_directory));

    ASSERT_FALSE(writer.Create(dir.path() / "c.avi", {320, 240, 30}));
    ASSERT_TRUE(writer.WriteFrame(3, Bytes(Picture(0))).ok());
    // Repeating a position or going back is refused without ending the recording: position 4 is
    // still accepted, and the file ends up with two pictures.
    EXPECT_EQ(writer.WriteFrame(3, Bytes(Picture(1))).status, WriteStatus::kBadPosition);
    EXPECT_EQ(writer.WriteFrame(2, Bytes(Picture(1))).status, WriteStatus::kBadPosition);
    ASSERT_TRUE(writer.WriteFrame(4, Bytes(Picture(1))).ok());
    EXPECT_TRUE(writer.Close());
    ExpectSound(dir.path() / "c.avi", 2);
}

TEST_F(AviWriterTest, AnEmptyRecordingIsAValidFile) {
    const fs::path file = dir.path() / "empty.avi";
    {
        AviWriter writer;
        ASSERT_FALSE(writer.Create(file, {640, 480, 30}));
    }  // closed by the destructor
    const testkit::ProbeResult probe = testkit::ProbeFile(file);
    EXPECT_TRUE(probe.ran) << probe.errors;
    ASSERT_EQ(probe.streams.size(), 1u);
    EXPECT_EQ(probe.streams[0].width, 640);
    EXPECT_LE(probe.streams[0].framesRead, 0);  // none, or "N/A"
}

TEST_F(AviWriterTest, StopsBeforeTheFormatLimitAndStaysValid) {
    // A limit of a few pictures stands in for the format's 2 GiB.
    const uint64_t limit = 6 * Picture(0).size() + 4096;
    AviWriter writer(limit);
    const fs::path file = dir.path() / "limit.avi";
    ASSERT_FALSE(writer.Create(file, {320, 240, 30}));
    uint32_t position = 0;
    long written = 0;
    WriteResult r;
    while ((r = writer.WriteFrame(position, Bytes(Picture(position)))).ok()) {
        ++written;
        // Each picture after the first leaves a skipped position before it, so empty frames have
        // to fit under the limit too.
        position += 2;
        // Checked first because the subtraction below is unsigned and would wrap if the file had
        // passed the limit.
        ASSERT_LE(writer.fileBytes(), limit);
        ASSERT_EQ(writer.roomLeft(), limit - writer.fileBytes());
    }
    EXPECT_EQ(r.status, WriteStatus::kFileFull);
    EXPECT_GE(written, 4);
    EXPECT_TRUE(writer.Close());
    EXPECT_LE(fs::file_size(file), limit);
    ExpectSound(file, written);
}

TEST_F(AviWriterTest, AFullDiskKeepsEveryWholePictureAndTheIndex) {
    // Declared ahead of the writer and so destroyed after it: the disk outlives the open file even
    // when an ASSERT returns early.
    std::unique_ptr<testkit::SmallDisk> disk;
    try {
        disk = std::make_unique<testkit::SmallDisk>(512 * 1024);
    } catch (const std::exception& e) {
        GTEST_SKIP() << e.what();
    }
    const fs::path file = disk->path() / "full.avi";
    AviWriter writer;
    ASSERT_FALSE(writer.Create(file, {320, 240, 30}));
    long written = 0;
    WriteResult r;
    for (uint32_t position = 0; (r = writer.WriteFrame(position, Bytes(Picture(position)))).ok();
         ++position) {
        ++written;
    }
    EXPECT_EQ(r.status, WriteStatus::kDiskFull);
    EXPECT_GT(written, 5);
    // Once full it stays full; nothing of the refused pictures is in the file.
    EXPECT_EQ(writer.WriteFrame(1000, Bytes(Picture(0))).status, WriteStatus::kDiskFull);
    EXPECT_TRUE(writer.Close()) << "the index fits in the space held for it";
    ExpectSound(file, written);
}

TEST_F(AviWriterTest, AFileCopiedWhileBeingWrittenIsReadable) {
    // What a crash would leave: the headers still hold no sizes and there is
    // no index; readers take the pictures up to the end of the file.
    const fs::path file = dir.path() / "open.avi";
    const fs::path copy = dir.path() / "copy.avi";
    AviWriter writer;
    ASSERT_FALSE(writer.Create(file, {320, 240, 30}));
    for (uint32_t position = 0; position < 7; ++position) {
        ASSERT_TRUE(writer.WriteFrame(position * 3, Bytes(Picture(position))).ok());
    }
    // Copied without Close, so the seven pictures must have left the writer's own memory by now.
    fs::copy_file(file, copy);
    const testkit::ProbeResult probe = testkit::ProbeFile(copy);
    ASSERT_TRUE(probe.ran) << probe.errors;
    ASSERT_EQ(probe.streams.size(), 1u);
    EXPECT_EQ(probe.streams[0].framesRead, 7);
    EXPECT_EQ(testkit::DecodeComplaints(copy), "");
    EXPECT_TRUE(writer.Close());
}

TEST_F(AviWriterTest, SoundGoesToASecondStream) {
    const fs::path file = dir.path() / "sound.avi";
    AviWriter writer;
    const AudioFormat pcm{1, 1, 8000, 16000, 2, 16};
    ASSERT_FALSE(writer.Create(file, {320, 240, 30}, pcm));
    const std::vector<uint8_t> packet(1600, 0x10);  // 50 ms of sound
    for (uint32_t position = 0; position < 20; ++position) {
        ASSERT_TRUE(writer.WriteFrame(position, Bytes(Picture(position))).ok());
        // Positions 0, 3, 6, 9, 12, 15 and 18 add sound, which gives the 7 packets expected below.
        if (position % 3 == 0) {
            ASSERT_TRUE(writer.WriteAudio(packet).ok());
        }
    }
    EXPECT_TRUE(writer.Close());
    const testkit::ProbeResult probe = testkit::ProbeFile(file);
    ASSERT_TRUE(probe.ran) << probe.errors;
    ASSERT_EQ(probe.streams.size(), 2u);
    EXPECT_EQ(probe.streams[0].codecType, "video");
    EXPECT_EQ(probe.streams[0].framesRead, 20);
    EXPECT_EQ(probe.streams[1].codecType, "audio");
    EXPECT_EQ(probe.streams[1].codecName, "pcm_s16le");
    const auto packets = testkit::ProbePackets(file);
    EXPECT_EQ(NonEmptyPackets(packets, 1), 7);
    EXPECT_EQ(testkit::DecodeComplaints(file), "");

    AviWriter silent;
    ASSERT_FALSE(silent.Create(dir.path() / "silent.avi", {320, 240, 30}));
    // The file is open, yet sound is refused as kNotOpen because Create got no audio format.
    EXPECT_EQ(silent.WriteAudio(packet).status, WriteStatus::kNotOpen);
}

}  // namespace
}  // namespace pv::avi
