// Recording, snapshots and motion of the control as a host uses them: the
// kit's family-2 camera streams into an ImageServer that the test drives by
// member name through its dispatch interface, and every recording is read
// back by ffprobe and decoded by ffmpeg.
#include <gtest/gtest.h>

#include <QImage>

#include "recording_fixture.h"

namespace pv::imagecontrol::recording_test {
namespace {

TEST_F(RecordingControlTest, ARecordingSplitInThreeByTime) {
    auto calendar = std::make_shared<CalendarClock>();
    Start(calendar);
    host->Put("SplitFileMode", Variant::I4(media::kSplitByTime));
    host->Put("SplitFileTime", Variant::I4(1));
    host->Call("StartRecording");
    for (std::size_t split = 1; split <= 3; ++split) {
        ASSERT_TRUE(WaitFor(kEventRecordOpened, split, testkit::kPatience)) << split;
        // Ten pictures in this file, then its minute is over.
        const uint64_t opened = Recorder().framesRecorded();
        ASSERT_TRUE(live_test::PumpUntil([&] { return Recorder().framesRecorded() >= opened + 10; },
                                         testkit::kPatience));
        calendar->AdvanceSeconds(60);
        ASSERT_TRUE(WaitFor(kEventSplitLimit, split, testkit::kPatience)) << split;
        EXPECT_EQ(host->Get("Status"), kStatusRunning);
        // The host starts the next file, as the viewer does after a split.
        if (split < 3) {
            host->Call("StartRecording");
        }
    }
    host->Call("Stop");
    ASSERT_TRUE(live_test::PumpUntil([&] { return host->Get("Status") == 0; }, testkit::kPatience));
    EXPECT_EQ(events->count(kEventRecordOpened), 3u);
    EXPECT_EQ(events->count(kEventRecordClosed), 0u);
    EXPECT_EQ(events->count(kEventRecordOpenFailed), 0u);

    const std::vector<media::ClosedRecording> closed = Closed();
    ASSERT_EQ(closed.size(), 3u);
    for (std::size_t i = 0; i < closed.size(); ++i) {
        EXPECT_EQ(closed[i].file.parent_path(), dir.path());
        EXPECT_GE(closed[i].frames, 10u);
        if (i > 0) {
            EXPECT_LT(closed[i - 1].file.filename(), closed[i].file.filename());
        }
        ExpectRecording(closed[i]);
    }
}

TEST_F(RecordingControlTest, TwoRecordingsWithinOneSecondAreBothKept) {
    // The calendar stands still: every file opens in the same second.
    Start(std::make_shared<CalendarClock>());
    for (std::size_t round = 1; round <= 2; ++round) {
        host->Call("StartRecording");
        ASSERT_TRUE(WaitFor(kEventRecordOpened, round, testkit::kPatience));
        live_test::PumpUntil([] { return false; }, 300ms);
        host->Call("StopRecording");
        ASSERT_TRUE(WaitFor(kEventRecordClosed, round, testkit::kPatience));
    }
    const std::vector<media::ClosedRecording> closed = Closed();
    ASSERT_EQ(closed.size(), 2u);
    EXPECT_EQ(closed[1].file.stem().string(), closed[0].file.stem().string() + "_1");
    for (const media::ClosedRecording& r : closed) {
        ExpectRecording(r);
    }
}

TEST_F(RecordingControlTest, AnUnusablePathIsReported) {
    Start({}, dir.path() / "missing");
    host->Call("StartRecording");
    ASSERT_TRUE(WaitFor(kEventRecordOpenFailed, 2, testkit::kPatience))
        << "reported with every frame";
    EXPECT_EQ(host->Get("Status"), kStatusRecordRequested);
    host->Put("NormalFilePath", Variant::BStr(""));
    const std::size_t before = events->count(kEventRecordOpenFailed);
    ASSERT_TRUE(WaitFor(kEventRecordOpenFailed, before + 2, testkit::kPatience))
        << "an empty path too";
    // A usable folder: the next frame opens the file.
    host->Put("NormalFilePath", Variant::BStr(dir.path().string()));
    ASSERT_TRUE(WaitFor(kEventRecordOpened, 1, testkit::kPatience));
    EXPECT_EQ(host->Get("Status"), kStatusRecording);
}

TEST_F(RecordingControlTest, ADroppedCameraLeavesAWholeFile) {
    Start();
    host->Call("StartRecording");
    ASSERT_TRUE(WaitFor(kEventRecordOpened, 1, testkit::kPatience));
    ASSERT_TRUE(live_test::PumpUntil([&] { return Recorder().framesRecorded() >= 20; },
                                     testkit::kPatience));
    camera->silence();  // the camera holds the line without sending
    // The host gives up on the camera: the file is closed once, by the
    // thread's end or by a last frame still on its way (which decides
    // whether event 13 comes first).
    host->Call("Stop");
    ASSERT_TRUE(WaitFor(kEventRecordClosed, 1, testkit::kPatience));
    ASSERT_TRUE(live_test::PumpUntil([&] { return host->Get("Status") == 0; }, testkit::kPatience));
    EXPECT_EQ(events->count(kEventRecordClosed), 1u);
    const std::vector<media::ClosedRecording> closed = Closed();
    ASSERT_EQ(closed.size(), 1u);
    EXPECT_GE(closed[0].frames, 20u);
    ExpectRecording(closed[0]);
}

TEST_F(RecordingControlTest, SnapshotsAndCapturesReportWhatWasWritten) {
    Start();
    // Every served request posts one event; Snapshot returns before the
    // window has delivered it, so each step waits for its own.
    std::size_t served = 0;
    const auto waitServed = [&] {
        return WaitFor(kEventSnapshotWritten, ++served, testkit::kPatience);
    };
    const auto sizeOf = [](const fs::path& file) {
        return QImage(QString::fromStdString(file.string()), "JPEG").size();
    };

    const fs::path shot = dir.path() / "shot.jpg";
    EXPECT_EQ(host->Call("Snapshot", {Variant::BStr(shot.string())}).toI4(), -1);
    ASSERT_TRUE(waitServed());
    EXPECT_EQ(sizeOf(shot), QSize(320, 240));

    // A capture returns at once; the next frame writes it at the size asked.
    const fs::path small = dir.path() / "small.jpg";
    host->Call("Capture", {Variant::BStr(small.string()), Variant::I4(1)});
    ASSERT_TRUE(waitServed());
    EXPECT_EQ(sizeOf(small), QSize(160, 120));

    // Turned pictures: the snapshot at the turned size, a capture squeezed.
    host->Put("RotateAngle", Variant::I4(90));
    // A frame already past its turn may serve the first request after the
    // change; the one after it is turned.
    host->Call("Snapshot", {Variant::BStr((dir.path() / "settle.jpg").string())});
    ASSERT_TRUE(waitServed());
    const fs::path turned = dir.path() / "turned.jpg";
    EXPECT_EQ(host->Call("Snapshot", {Variant::BStr(turned.string())}).toI4(), -1);
    ASSERT_TRUE(waitServed());
    EXPECT_EQ(sizeOf(turned), QSize(240, 320));
    const fs::path squeezed = dir.path() / "squeezed.jpg";
    host->Call("Capture", {Variant::BStr(squeezed.string()), Variant::I4(2)});
    ASSERT_TRUE(waitServed());
    EXPECT_EQ(sizeOf(squeezed), QSize(320, 240));

    // A file that cannot be written: the result says so, the event still comes.
    EXPECT_EQ(
        host->Call("Snapshot", {Variant::BStr((dir.path() / "no" / "x.jpg").string())}).toI4(), 0);
    EXPECT_TRUE(waitServed());

    // A snapshot while no camera runs ends after the bound without a file;
    // the first frame after the start serves it.
    host->Call("Stop");
    ASSERT_TRUE(live_test::PumpUntil([&] { return host->Get("Status") == 0; }, testkit::kPatience));
    const fs::path late = dir.path() / "late.jpg";
    EXPECT_EQ(host->Call("Snapshot", {Variant::BStr(late.string())}).toI4(), 0);
    EXPECT_FALSE(fs::exists(late));
    host->Call("Run");
    EXPECT_TRUE(live_test::PumpUntil([&] { return fs::exists(late); }, testkit::kPatience));
}

TEST_F(RecordingControlTest, MotionOfTheCameraIsReported) {
    // Black, grey and white in turn: any two tested pictures that differ
    // differ in every pixel by far more than the threshold (tests are about
    // seven pictures apart, so most pairs differ).
    testkit::StreamCameraOptions options;
    for (const uint32_t rgb : {0x000000u, 0x808080u, 0xFFFFFFu}) {
        options.pictures.push_back(testkit::EncodeJpeg(testkit::MarkedPicture(320, 240, rgb)));
    }
    Start({}, {}, options);
    host->Call("SetMotionBlock", {Variant::I4(0), Variant::I4(0), Variant::I4(0), Variant::I4(160),
                                  Variant::I4(120)});
    host->Put("MotionBlockCount", Variant::I4(1));
    host->Put("MotionDetectMode", Variant::I4(1));
    ASSERT_TRUE(WaitFor(kEventMotion, 1, testkit::kPatience));
    EXPECT_EQ(server->records().motion->MotionReferenceValid.load(), 1);
    // Switched off: the reference is forgotten.
    host->Put("MotionDetectMode", Variant::I4(0));
    EXPECT_TRUE(live_test::PumpUntil(
        [&] { return server->records().motion->MotionReferenceValid.load() == 0; },
        testkit::kPatience));
}

TEST_F(RecordingControlTest, PictureFilesAreResizedForTheHost) {
    live_test::App();
    server = std::make_unique<ImageServer>(ControlSettings{});
    host = std::make_unique<testkit::DispatchHost>(*server);
    const fs::path file = dir.path() / "picture.bmp";
    ASSERT_TRUE(testkit::MarkedPicture(320, 240, 0x3070B0)
                    .save(QString::fromStdString(file.string()), "BMP"));
    EXPECT_EQ(host->Call("ImageResize", {Variant::BStr(file.string()), Variant::I4(0),
                                         Variant::I4(100), Variant::I4(80)})
                  .toI4(),
              -1);
    EXPECT_EQ(QImage(QString::fromStdString(file.string()), "JPEG").size(), QSize(100, 80));
    EXPECT_EQ(host->Call("ImageResize", {Variant::BStr(file.string()), Variant::I4(5),
                                         Variant::I4(100), Variant::I4(80)})
                  .toI4(),
              0);
}

}  // namespace
}  // namespace pv::imagecontrol::recording_test
