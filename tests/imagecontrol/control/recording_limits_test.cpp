// A recording that meets the disk's limits, as the host sees it: on a small
// disk of the test's own, the disk reserve ends the recording once, with a
// whole file, the status back to 2 and one event 14, so the host can make
// room and start anew.
#include <gtest/gtest.h>

#include "recording_fixture.h"
#include "small_disk.h"

namespace pv::imagecontrol::recording_test {
namespace {

TEST_F(RecordingControlTest, TheReserveEndsTheRecordingOnceOnASmallDisk) {
    std::unique_ptr<testkit::SmallDisk> disk;
    try {
        disk = std::make_unique<testkit::SmallDisk>(3 * 1048576);
    } catch (const std::exception& e) {
        GTEST_SKIP() << "no small disk can be made here: " << e.what();
    }
    Start({}, disk->path());
    host->Put("MinReservedSpace", Variant::I4(2));
    host->Call("StartRecording");
    ASSERT_TRUE(WaitFor(kEventRecordOpened, 1, testkit::kPatience));
    ASSERT_TRUE(WaitFor(kEventDiskLow, 1, 60s));
    ASSERT_TRUE(live_test::PumpUntil([&] { return host->Get("Status") == 2; }, testkit::kPatience));
    const std::vector<media::ClosedRecording> closed = Closed();
    ASSERT_EQ(closed.size(), 1u);
    EXPECT_GT(closed[0].frames, 50u);
    ExpectRecording(closed[0]);
    EXPECT_LT(disk->freeBytes(), 2u * 1048576);
    EXPECT_GT(disk->freeBytes(), 1u * 1048576) << "nothing written past the reserve";

    // Pictures keep coming: no further event, no further file.
    const uint64_t frames = Recorder().framesRecorded();
    const uint64_t drawn = server->records().frames->drawnFrames();
    ASSERT_TRUE(live_test::PumpUntil(
        [&] { return server->records().frames->drawnFrames() >= drawn + 10; }, testkit::kPatience));
    EXPECT_EQ(events->count(kEventDiskLow), 1u);
    EXPECT_EQ(events->count(kEventRecordClosed), 0u);
    EXPECT_EQ(Recorder().framesRecorded(), frames);
    EXPECT_EQ(Closed().size(), 1u);
    EXPECT_EQ(host->Get("Status"), 2);
    host->Call("Stop");
    server.reset();
}

}  // namespace
}  // namespace pv::imagecontrol::recording_test
