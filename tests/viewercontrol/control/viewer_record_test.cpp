// Recordings of the kit's MPEG-4 camera through the control's members, read
// back by ffprobe and ffmpeg: files split by size as the host restarts them
// on AviFileChange, each a valid AVI file of video and sound with its
// subtitle file beside it.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "child_process.h"
#include "kit_recording_probe.h"
#include "mpeg4_camera.h"
#include "stream_pictures.h"
#include "temp_folder.h"
#include "video_probe.h"
#include "viewer_fixture.h"
#include "viewercontrol/control/window_recorder_environment.h"
#include "viewercontrol/protocol/status_word.h"

namespace pv::viewercontrol::testing {
namespace {

using dispatch::Variant;
using namespace std::chrono_literals;

// The system's local time, moved on by the test: a file may be split by size
// only once it is a minute old, so the test makes every file a minute older
// once it has begun.
class SteppedClock {
public:
    LocalMoment Now() const { return LocalMomentOf(std::time(nullptr) + offset_.load()); }
    void Advance(std::chrono::seconds by) { offset_ += static_cast<std::time_t>(by.count()); }

private:
    std::atomic<std::time_t> offset_{0};
};

std::vector<std::filesystem::path> FilesWith(const std::filesystem::path& folder,
                                             const std::string& extension) {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() == extension) {
            files.push_back(entry.path());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

int FileChanges(ViewerFixture& f) {
    int n = 0;
    for (const testkit::RecordedEvent& e : f.sink().events) {
        n += e.id == event::AviFileChange ? 1 : 0;
    }
    return n;
}

// What ffprobe names the format of a file.
std::string FormatOf(const std::filesystem::path& file) {
    const testkit::ProgramResult r =
        testkit::RunForOutput({"/usr/bin/ffprobe", "-v", "error", "-show_entries",
                               "format=format_name", "-of", "csv=p=0", file.string()});
    return r.exitCode == 0 ? r.output : "ffprobe failed";
}

TEST(ViewerRecord, ThirtySecondsOfTheKitCameraSplitBySizeIntoFilesFfmpegReads) {
    constexpr int kPictures = 250;       // ten seconds at 25 a second
    constexpr uint32_t kRecorded = 750;  // thirty seconds
    const std::vector<testkit::Mpeg4Picture> pictures =
        testkit::PatternMpeg4Pictures(kPictures, 640, 480, 25, true);
    ASSERT_EQ(pictures.size(), static_cast<std::size_t>(kPictures));
    testkit::Mpeg4CameraOptions options;
    options.pictures = pictures;
    options.loopPictures = true;
    options.cookie = "123456789012345";
    options.controlFrame.videoMode = 0;
    options.interval = 5ms;
    // Sound all along: a packet every 20 ms, each block with another
    // predictor.
    options.audioOn = true;
    options.audioInterval = 20ms;
    for (int packet = 0; packet < 300; ++packet) {
        std::string sound(1024, '\0');
        for (std::size_t i = 0; i < sound.size(); ++i) {
            sound[i] =
                static_cast<char>(i % 256 == 0 ? (packet + i / 256) % 7 : (i * 7 + packet) & 0x7F);
        }
        options.audioSounds.push_back(sound);
    }
    testkit::Mpeg4Camera camera(options);

    SteppedClock clock;
    ViewerFixture f(QuickTimings(), {}, [&clock] { return clock.Now(); });
    testkit::TempFolder folder;
    f.PointAt(camera.controlPort(), camera.streamPort());
    f.Call(dispid::SetFilePath, {Variant::BStr(folder.path().string())});
    ASSERT_EQ(f.Put(dispid::FileSize, Variant::I4(1)), dispatch::S_OK);
    f.Call(dispid::AudioStart);
    f.Call(dispid::ViewerOpen);
    ASSERT_TRUE(f.PumpUntil([&] { return f.Status() == kStatusStreaming; }));
    // The camera answered the init and sends its sound.
    ASSERT_TRUE(f.PumpUntil([&] {
        for (const auto& r : camera.received()) {
            if (r.channel == testkit::Mpeg4Camera::Channel::kAudio) {
                return true;
            }
        }
        return false;
    }));

    const auto recordingBegun = [&] { return f.Get(dispid::AVIWriteBytes).i4() > 0; };
    const auto sent = [&] { return static_cast<uint32_t>(camera.sentVideo().size()); };
    f.Call(dispid::StartVideoRecord);
    ASSERT_TRUE(f.PumpUntil(recordingBegun));
    const uint32_t firstSent = sent();
    clock.Advance(61s);
    int handled = 0;
    while (sent() < firstSent + kRecorded) {
        ASSERT_TRUE(f.PumpUntil(
            [&] { return FileChanges(f) > handled || sent() >= firstSent + kRecorded; }));
        if (FileChanges(f) > handled) {
            ++handled;
            EXPECT_EQ(f.Get(dispid::Recording), Variant::Bool(dispatch::VARIANT_FALSE));
            f.Call(dispid::StartVideoRecord);
            ASSERT_TRUE(f.PumpUntil(recordingBegun));
            clock.Advance(61s);
        }
    }
    f.Call(dispid::StopVideoRecord);
    ASSERT_TRUE(f.PumpUntil([&] { return f.Get(dispid::AVIWriteBytes).i4() == 0; }));
    EXPECT_EQ(f.Get(dispid::Recording), Variant::Bool(dispatch::VARIANT_FALSE));
    f.Call(dispid::ViewerClose);

    const auto avis = FilesWith(folder.path(), ".avi");
    const auto subs = FilesWith(folder.path(), ".sub");
    ASSERT_GE(handled, 2);
    ASSERT_EQ(avis.size(), static_cast<std::size_t>(handled + 1));
    ASSERT_EQ(subs.size(), avis.size());
    long frames = 0;
    long audioPackets = 0;
    for (std::size_t i = 0; i < avis.size(); ++i) {
        SCOPED_TRACE(avis[i].string());
        EXPECT_EQ(avis[i].stem(), subs[i].stem());
        EXPECT_EQ(std::filesystem::file_size(avis[i]) % 2048, 0u);
        const auto probe = ProbeKitRecording(avis[i]);
        ASSERT_TRUE(probe);
        EXPECT_GT(probe->streams[0].framesRead, 0);
        EXPECT_EQ(probe->streams[0].framesRead, probe->streams[0].headerFrames);
        frames += probe->streams[0].framesRead;
        audioPackets += probe->streams[1].framesRead;
        EXPECT_EQ(testkit::DecodeComplaints(avis[i]), "");
        if (i + 1 < avis.size()) {
            // Split by size: over a megabyte each, none far over it.
            EXPECT_GT(std::filesystem::file_size(avis[i]), 1048576u);
        }
        EXPECT_EQ(FormatOf(subs[i]), "microdvd\n");
        const testkit::ProbeResult subtitle = testkit::ProbeFile(subs[i]);
        EXPECT_EQ(subtitle.errors, "");
        ASSERT_EQ(subtitle.streams.size(), 1u);
        EXPECT_EQ(subtitle.streams[0].codecName, "microdvd");
    }
    EXPECT_GT(audioPackets, 0);
    // Between a split and the host's next start frames are not recorded.
    EXPECT_GE(frames, static_cast<long>(kRecorded) - 25 * handled - 25);
    EXPECT_LE(frames, static_cast<long>(sent() - firstSent) + 1);
}

}  // namespace
}  // namespace pv::viewercontrol::testing
