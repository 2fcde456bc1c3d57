// What a recording of the viewer control leaves when it ends badly: a
// process killed while it records leaves an AVI file that ffmpeg reads up to
// its last whole frame, and a recording stopped before its first key
// picture leaves no file at all.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "child_process.h"
#include "kit_recording_probe.h"
#include "mpeg4_camera.h"
#include "recorded_file_reader.h"
#include "temp_folder.h"
#include "video_probe.h"
#include "viewer_fixture.h"
#include "viewercontrol/protocol/status_word.h"
#include "waits.h"

namespace pv::viewercontrol::testing {
namespace {

using namespace std::chrono_literals;

std::filesystem::path OnlyFileWith(const std::filesystem::path& folder,
                                   const std::string& extension) {
    std::vector<std::filesystem::path> found;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() == extension) {
            found.push_back(entry.path());
        }
    }
    return found.size() == 1 ? found[0] : std::filesystem::path();
}

TEST(ViewerRecordCrash, AKilledRecordingIsReadByFfmpegUpToItsLastWholeFrame) {
    const std::vector<testkit::Mpeg4Picture> pictures =
        testkit::PatternMpeg4Pictures(250, 640, 480, 25, true);
    ASSERT_EQ(pictures.size(), 250u);
    testkit::Mpeg4CameraOptions options;
    options.pictures = pictures;
    options.loopPictures = true;
    options.cookie = "123456789012345";
    options.controlFrame.videoMode = 0;
    options.audioOn = true;
    options.audioInterval = 20ms;
    options.audioSounds.assign(1000, std::string(1024, '\0'));
    testkit::Mpeg4Camera camera(options);

    testkit::TempFolder folder;
    testkit::ChildProcess recorder({PV_VIEWER_RECORD_CHILD, std::to_string(camera.controlPort()),
                                    std::to_string(camera.streamPort()), folder.path().string()});
    ASSERT_TRUE(recorder.started());
    // Killed while the camera goes on sending, once the file holds pictures
    // of several key frames and sound.
    std::filesystem::path avi;
    ASSERT_TRUE(testkit::WaitUntil([&] {
        avi = OnlyFileWith(folder.path(), ".avi");
        std::error_code ignored;
        return !avi.empty() && std::filesystem::file_size(avi, ignored) > 1500000 && !ignored;
    })) << "no recording grew";
    ASSERT_EQ(::kill(recorder.pid(), SIGKILL), 0);
    EXPECT_EQ(recorder.WaitFor(testkit::kPatience), -1);
    EXPECT_TRUE(camera.errors().empty()) << camera.errors().front();

    // The file as the kill left it: its sizes still those of an open file,
    // its chunks whole up to the last one.
    const RecordedFile file = ReadRecordedFile(avi);
    EXPECT_TRUE(file.open);
    long videoChunks = 0, audioChunks = 0;
    for (const ReadChunk& chunk : file.chunks) {
        (chunk.id == "00dc" ? videoChunks : audioChunks) += 1;
    }
    ASSERT_GT(videoChunks, 50);
    EXPECT_GT(audioChunks, 0);
    EXPECT_TRUE(std::filesystem::exists(OnlyFileWith(folder.path(), ".sub")));

    const auto probe = ProbeKitRecording(avi);
    ASSERT_TRUE(probe);
    EXPECT_EQ(probe->streams[0].framesRead, videoChunks);
    // Each 1024-byte chunk holds four ADPCM blocks, which ffprobe counts.
    EXPECT_EQ(probe->streams[1].framesRead, audioChunks * 1024 / 256);
    EXPECT_EQ(testkit::DecodeComplaints(avi), "");
}

TEST(ViewerRecordCrash, ARecordingStoppedBeforeItsFirstKeyPictureLeavesNoFiles) {
    // A camera that sends no key picture: every video packet's frame kind
    // (byte 28 of its 40-byte header; type 0 at byte 17) says "other".
    testkit::Mpeg4CameraOptions options;
    options.pictures = FirstPictures(25);
    options.loopPictures = true;
    options.cookie = "123456789012345";
    options.rewrite = [](int, int, const std::string& bytes) {
        std::string out = bytes;
        if (out.size() >= 40 && out[17] == 0) {
            out[28] = 1;
        }
        return out;
    };
    testkit::Mpeg4Camera camera(options);

    ViewerFixture f;
    testkit::TempFolder folder;
    f.PointAt(camera.controlPort(), camera.streamPort());
    f.Call(dispid::SetFilePath, {dispatch::Variant::BStr(folder.path().string())});
    f.Call(dispid::ViewerOpen);
    ASSERT_TRUE(f.PumpUntil([&] { return f.Status() == kStatusStreaming; }));
    f.Call(dispid::StartVideoRecord);
    ASSERT_TRUE(f.PumpUntil([&] { return !OnlyFileWith(folder.path(), ".avi").empty(); }));
    const std::size_t sentAtStart = camera.sentVideo().size();
    ASSERT_TRUE(f.PumpUntil([&] { return camera.sentVideo().size() > sentAtStart + 10; }));
    EXPECT_EQ(f.Get(dispid::AVIWriteBytes).i4(), 0);
    f.Call(dispid::StopVideoRecord);
    ASSERT_TRUE(f.PumpUntil([&] { return testkit::FolderEntries(folder.path()).empty(); }));
    // The recording ends on the recorder's thread, after its files are gone.
    EXPECT_TRUE(f.PumpUntil([&] {
        return f.Get(dispid::Recording) == dispatch::Variant::Bool(dispatch::VARIANT_FALSE);
    }));
    f.Call(dispid::ViewerClose);
    EXPECT_EQ(testkit::FolderEntries(folder.path()), std::vector<std::string>{});
}

}  // namespace
}  // namespace pv::viewercontrol::testing
