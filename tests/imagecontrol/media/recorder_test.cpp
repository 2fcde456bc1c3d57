// The recording on its own: the kit's camera pictures fed frame by frame
// with a clock moved by hand, every file checked by ffprobe and a full
// ffmpeg decode; positions, splits by size, time and the format's limit,
// names that never replace a recording and unusable folders.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "recorder_fixture.h"

namespace pv::imagecontrol::media::recorder_test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A frame's position is its time since the opening at 30 a second, rounded down: 100 ms gives 3,
// 101 ms gives 3.03 and so 3 again, 140 ms gives 4.2 and so 4. A false result means the frame was
// dropped, but true does not mean it was written.
TEST_F(RecorderTest, FramesAreWrittenAtTheirPositionsUntilTheHostStops) {
    Make();
    EXPECT_TRUE(FrameAt(0));
    EXPECT_TRUE(fs::is_empty(dir.path())) << "no request, no file";
    control.StartRecording();
    EXPECT_TRUE(FrameAt(0, 0));  // opens at tick 0 and writes position 0
    EXPECT_EQ(control.status.load(), 4);
    EXPECT_EQ(control.fileOpen.load(), 1);
    EXPECT_EQ(control.opening.load(), 0);
    EXPECT_EQ(clock->sleptMs(), 70) << "the opening pause the host sees as DuringInitRec";
    EXPECT_EQ(Events(), std::vector<int32_t>{kOpened});
    const fs::path file = dir.path() / "20240101000000.avi";
    EXPECT_TRUE(fs::exists(file));

    EXPECT_FALSE(FrameAt(0, 1)) << "a frame in the opening's millisecond is dropped";
    EXPECT_TRUE(FrameAt(100, 2));   // position 3
    EXPECT_TRUE(FrameAt(101, 3));   // position 3 again: not written, not dropped
    EXPECT_TRUE(FrameAt(140, 4));   // 4
    EXPECT_TRUE(FrameAt(200, 5));   // 6
    EXPECT_TRUE(FrameAt(1000, 6));  // 30
    EXPECT_GT(recorder->recordBytes(), 5 * 1000u);

    control.StopRecording();
    // The frame that arrives after the stop is not written itself. The count below stays at the
    // five frames of 0, 100, 140, 200 and 1000 ms.
    EXPECT_TRUE(FrameAt(1040, 7));
    EXPECT_EQ(control.fileOpen.load(), 0);
    EXPECT_EQ(control.status.load(), 2);
    EXPECT_EQ(Events(), (std::vector<int32_t>{kOpened, kClosed}));
    const std::vector<ClosedRecording> closed = recorder->closedRecordings();
    ASSERT_EQ(closed.size(), 1u);
    EXPECT_EQ(closed[0].file, file);
    EXPECT_EQ(closed[0].frames, 5u);
    ExpectRecording(file, 5);
    // The header counts positions, not stored pictures: the last frame sits at position 30, so
    // positions 0 to 30 make 31 although five pictures were written.
    EXPECT_EQ(testkit::ProbeFile(file).streams[0].headerFrames, 31);
}

// SplitDue takes the limit in MB or in minutes, depending on the mode, and is due as soon as the
// value reaches the limit. The rows come in pairs, one unit below the limit and exactly on it.
TEST_F(RecorderTest, SplitDueTable) {
    constexpr uint64_t MiB = 1048576;
    struct Case {
        int32_t mode, limit;
        uint64_t bytes;
        int64_t seconds;
        bool due;
    };
    // Each mode looks at its own measure: 1 GB at 1199 seconds is not due by time, since 20
    // minutes are 1200 seconds. 40000000 minutes are 2400000000 seconds, past the 32-bit signed
    // range, so the product needs 64 bits. A limit of 0 is due with the first byte, and mode 2
    // does not split at all.
    const Case cases[] = {
        {kSplitBySize, 30, 30 * MiB - 1, 0, false},
        {kSplitBySize, 30, 30 * MiB, 0, true},
        // Limits past 2 GB do not overflow.
        {kSplitBySize, 3000, 3000 * MiB - 1, 0, false},
        {kSplitBySize, 3000, 3000 * MiB, 0, true},
        {kSplitBySize, 0, 1, 0, true},
        {kSplitByTime, 20, 1 << 30, 1199, false},
        {kSplitByTime, 20, 0, 1200, true},
        {kSplitByTime, 40000000, 0, 2400000000LL - 1, false},
        {kSplitByTime, 40000000, 0, 2400000000LL, true},
        {2, 1, 1ULL << 40, 1LL << 40, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SplitDue(c.mode, c.limit, c.bytes, c.seconds), c.due)
            << c.mode << " " << c.limit << " " << c.bytes << " " << c.seconds;
    }
}

TEST_F(RecorderTest, FileNamesAreTheOpeningTimeWithASuffixWhenTaken) {
    // std::tm counts years from 1900 and months from 0, so the helper converts from calendar
    // numbers.
    auto at = [](int year, int month, int day, int hour, int minute, int second) {
        std::tm t{};
        t.tm_year = year - 1900;
        t.tm_mon = month - 1;
        t.tm_mday = day;
        t.tm_hour = hour;
        t.tm_min = minute;
        t.tm_sec = second;
        return t;
    };
    EXPECT_EQ(RecordingFileName(at(2023, 12, 31, 23, 59, 59)), "20231231235959.avi");
    EXPECT_EQ(RecordingFileName(at(2023, 12, 31, 23, 59, 59), 2), "20231231235959_2.avi");
    // One-digit parts are padded to two digits, which keeps the names at one length and in order
    // of time.
    EXPECT_EQ(RecordingFileName(at(2024, 3, 5, 9, 7, 2)), "20240305090702.avi");
}

TEST_F(RecorderTest, SplitsBySizeAndTheNextFileOfTheSameSecondIsKept) {
    control.splitSpace = 1;  // MB
    Make();
    control.StartRecording();
    uint32_t elapsed = 0;
    FrameAt(elapsed);
    // The bound of 600000 ms, or 15000 frames, lets a split that does not come fail the next
    // assertion instead of looping for ever.
    while (Events().size() < 2 && elapsed < 600000) {
        elapsed += 40;
        FrameAt(elapsed, elapsed / 40);
    }
    ASSERT_EQ(Events(), (std::vector<int32_t>{kOpened, kSplit}));
    // A split also clears the request, so the recorder does not start the next file by itself; the
    // host has to ask again, as it does further down.
    EXPECT_EQ(control.request.load(), 0);
    EXPECT_EQ(control.status.load(), 2);
    EXPECT_EQ(control.fileOpen.load(), 0);
    std::vector<ClosedRecording> closed = recorder->closedRecordings();
    ASSERT_EQ(closed.size(), 1u);
    // The split comes with the first frame that brings the bytes to 1 MB.
    std::size_t largest = 0;
    // The split is noticed after a picture has been written, so the file can pass the limit by up
    // to one picture and its overhead. The largest picture gives the upper bound.
    for (const std::string& p : Pictures()) {
        largest = std::max(largest, p.size());
    }
    EXPECT_GE(closed[0].bytes, 1048576u);
    EXPECT_LT(closed[0].bytes, 1048576u + largest + 2 * 8 + 1);
    const uintmax_t firstSize = fs::file_size(closed[0].file);

    // The host starts the next file within the same second: a new name.
    control.StartRecording();
    // FrameAt moves the tick but not the time of day that names the file. The second opening
    // therefore meets the name 20240101000000.avi again and has to take the suffix _1.
    FrameAt(elapsed + 40);
    FrameAt(elapsed + 80, 1);
    control.StopRecording();
    FrameAt(elapsed + 120);
    EXPECT_EQ(Events(), (std::vector<int32_t>{kOpened, kSplit, kOpened, kClosed}));
    closed = recorder->closedRecordings();
    ASSERT_EQ(closed.size(), 2u);
    EXPECT_EQ(closed[0].file.filename(), "20240101000000.avi");
    EXPECT_EQ(closed[1].file.filename(), "20240101000000_1.avi");
    EXPECT_EQ(fs::file_size(closed[0].file), firstSize) << "the first file is untouched";
    ExpectRecording(closed[0].file, closed[0].frames);
    ExpectRecording(closed[1].file, 2);
    EXPECT_EQ(recorder->framesRecorded(), closed[0].frames + 2u) << "counted over both files";
}

TEST_F(RecorderTest, TwoRecordingsWithinOneSecondAreBothKept) {
    Make();
    for (int round = 0; round < 2; ++round) {
        control.StartRecording();
        // Both rounds open at the same time of day, with ticks 0 and 1000, so their names would
        // collide without a suffix.
        FrameAt(round * 1000);
        FrameAt(round * 1000 + 100, 1);
        FrameAt(round * 1000 + 200, 2);
        control.StopRecording();
        FrameAt(round * 1000 + 300);
    }
    const std::vector<ClosedRecording> closed = recorder->closedRecordings();
    ASSERT_EQ(closed.size(), 2u);
    EXPECT_NE(closed[0].file, closed[1].file);
    for (const ClosedRecording& c : closed) {
        EXPECT_EQ(c.frames, 3u);
        ExpectRecording(c.file, 3);
    }
}

TEST_F(RecorderTest, SplitsByTimeIntoFilesOfTheirMinutes) {
    control.splitMode = kSplitByTime;
    control.splitTime = 1;  // minute
    Make();
    uint32_t elapsed = 0;
    for (int file = 0; file < 3; ++file) {
        control.StartRecording();
        // A frame every second; the split comes with the first frame 60
        // whole seconds after the opening.
        for (int second = 0; second <= 60; ++second) {
            FrameAt(elapsed, static_cast<std::size_t>(second));
            elapsed += 1000;
            clock->AdvanceSeconds(1);
        }
        // The loop has stepped one second past its last frame. Stepping back lets the next file
        // open at the moment of the split, at 60 seconds and not 61, which gives the name
        // 20240101000100.avi.
        clock->AdvanceSeconds(-1);
        elapsed -= 1000;
    }
    std::vector<int32_t> expected;
    for (int i = 0; i < 3; ++i) {
        expected.insert(expected.end(), {kOpened, kSplit});
    }
    EXPECT_EQ(Events(), expected);
    const std::vector<ClosedRecording> closed = recorder->closedRecordings();
    ASSERT_EQ(closed.size(), 3u);
    const char* names[] = {"20240101000000.avi", "20240101000100.avi", "20240101000200.avi"};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(closed[i].file.filename(), names[i]);
        // Seconds 0 to 60 make 61 frames: the frame that brings the split is still written to the
        // file it ends.
        EXPECT_EQ(closed[i].frames, 61u);
        ExpectRecording(closed[i].file, 61);
    }
}

TEST_F(RecorderTest, SplitsBeforeTheFormatLimit) {
    const uint64_t limit = 700000;  // stands in for the format's 2 GiB
    Make(limit);
    uint32_t elapsed = 0;
    for (int file = 0; file < 2; ++file) {
        control.StartRecording();
        const std::size_t before = Events().size();
        // One file adds two events, its opening and its split, so the loop runs until both have
        // come for this round.
        while (Events().size() < before + 2 && elapsed < 600000) {
            FrameAt(elapsed, elapsed / 40);
            elapsed += 40;
        }
    }
    EXPECT_EQ(Events(), (std::vector<int32_t>{kOpened, kSplit, kOpened, kSplit}));
    for (const ClosedRecording& c : recorder->closedRecordings()) {
        // The size is taken from the closed file on disk, so the split has to come early enough to
        // leave room for what closing still writes.
        EXPECT_LE(fs::file_size(c.file), limit);
        EXPECT_GT(c.frames, 5u);
        ExpectRecording(c.file, c.frames);
    }
}

TEST_F(RecorderTest, AnUnusableFolderReportsEveryFrameAndKeepsTheRequest) {
    Make();
    const fs::path notAFolder = dir.path() / "file";
    std::ofstream(notAFolder) << "x";
    // An empty path, a plain file and a missing folder are to behave alike: nothing opens, the
    // event comes with both frames, and the request stays set so that the next frame tries again.
    for (const fs::path& folder : {fs::path(), notAFolder, dir.path() / "missing"}) {
        SCOPED_TRACE(folder.string());
        ClearEvents();
        control.SetFolder(folder);
        control.StartRecording();
        FrameAt(0);
        FrameAt(100);
        EXPECT_EQ(Events(), (std::vector<int32_t>{kNotOpened, kNotOpened}));
        EXPECT_EQ(control.request.load(), 1);
        EXPECT_EQ(control.status.load(), 3);
        EXPECT_EQ(control.fileOpen.load(), 0);
        EXPECT_EQ(control.opening.load(), 0);
    }
    // Once the folder is there, the next frame opens the file.
    ClearEvents();
    control.SetFolder(dir.path());
    // No new StartRecording is needed here, because the request of the last failed round is still
    // set.
    FrameAt(200);
    EXPECT_EQ(Events(), std::vector<int32_t>{kOpened});
    EXPECT_EQ(control.status.load(), 4);
}

TEST_F(RecorderTest, AFailedFreeSpaceQueryIsNoFullDisk) {
    control.reserve = 100;
    // The replaced query reports an error instead of a number. That has to count as unknown: taken
    // as no free space, it would fall below the reserve of 100 MB and end the recording with
    // kDiskLow.
    Make(avi::kMaxFileBytes, [](const fs::path&) {
        common::DiskFreeSpaceResult unknown;
        unknown.error = std::make_error_code(std::errc::io_error);
        return unknown;
    });
    control.StartRecording();
    EXPECT_TRUE(FrameAt(0));
    EXPECT_TRUE(FrameAt(100, 1));
    control.StopRecording();
    FrameAt(200);
    EXPECT_EQ(Events(), (std::vector<int32_t>{kOpened, kClosed}));
    ExpectRecording(recorder->closedRecordings().at(0).file, 2);
}

TEST_F(RecorderTest, LockRecordHoldsTheOpeningBack) {
    Make();
    control.lock = 1;
    control.StartRecording();
    FrameAt(0);
    FrameAt(100);
    EXPECT_TRUE(Events().empty());
    EXPECT_TRUE(fs::is_empty(dir.path()));
    // The request made under the lock is kept, so the first frame after the release opens the file
    // without a second StartRecording.
    control.lock = 0;
    FrameAt(200);
    EXPECT_EQ(Events(), std::vector<int32_t>{kOpened});
}

TEST_F(RecorderTest, AQuietCloseReopensAtTheNewSizeWithoutEvents) {
    Make();
    control.StartRecording();
    FrameAt(0);
    FrameAt(100, 1);
    // The picture size changed: closed at once, without an event.
    EXPECT_TRUE(recorder->CloseFile({}));
    // With no file open, CloseFile returns false and does not post the event it was given; the
    // list checked below still holds just kOpened.
    EXPECT_FALSE(recorder->CloseFile({kClosed})) << "nothing open any more";
    EXPECT_EQ(control.status.load(), 4);
    const std::string small = testkit::PatternJpegs(1, 160, 120).at(0);
    // The request is still set after the quiet close, so this frame opens a second file at its own
    // size of 160 by 120.
    FrameAt(200, 0, 160, 120, &small);
    FrameAt(300, 0, 160, 120, &small);
    EXPECT_EQ(Events(), std::vector<int32_t>{kOpened}) << "no event 8 for the new file";
    control.StopRecording();
    FrameAt(400, 0, 160, 120, &small);
    const std::vector<ClosedRecording> closed = recorder->closedRecordings();
    ASSERT_EQ(closed.size(), 2u);
    ExpectRecording(closed[0].file, 2);
    ExpectRecording(closed[1].file, 2);
    EXPECT_EQ(testkit::ProbeFile(closed[1].file).streams.at(0).width, 160);
}

TEST_F(RecorderTest, ClosingFromTheHostThreadWhileFramesArriveLeavesAWholeFile) {
    Make();
    control.StartRecording();
    std::atomic<bool> stop{false};
    std::atomic<uint32_t> frames{0};
    std::thread acquisition([&] {
        // Real-time frames: the manual clock is moved by this thread only.
        for (uint32_t elapsed = 0; !stop; elapsed += 40) {
            FrameAt(elapsed, elapsed / 40);
            ++frames;
        }
    });
    // Waiting for 20 frames makes sure that the file is open and holds pictures before the close
    // competes with the other thread.
    while (frames < 20) {
        std::this_thread::sleep_for(1ms);
    }
    // PutNewStatus: the request goes, the file is closed at once (unless
    // the next frame was quicker to close it).
    control.request = 0;
    // The request must be cleared before this call. Otherwise a frame arriving between the two
    // steps would find the request set and open another file. Whichever thread closes first,
    // kClosed is posted once.
    recorder->CloseFile({kClosed});
    stop = true;
    // The thread uses the fixture and the local atomics by reference, so it has to end before the
    // results are read and the locals go away.
    acquisition.join();
    EXPECT_EQ(Events(), (std::vector<int32_t>{kOpened, kClosed}));
    EXPECT_EQ(control.fileOpen.load(), 0);
    const std::vector<ClosedRecording> closed = recorder->closedRecordings();
    ASSERT_EQ(closed.size(), 1u);
    ExpectRecording(closed[0].file, closed[0].frames);
}

}  // namespace
}  // namespace pv::imagecontrol::media::recorder_test
