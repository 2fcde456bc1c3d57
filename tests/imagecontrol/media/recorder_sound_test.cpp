// The camera sound in recordings: appended to the open file's audio stream
// in the format the file was opened with, and nowhere else; read back by
// ffprobe and decoded by ffmpeg.
#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <string>
#include <vector>

#include "camera_sound.h"
#include "imagecontrol/media/recorder.h"
#include "manual_clock.h"
#include "picture_kit.h"
#include "recording_checks.h"
#include "temp_folder.h"
#include "video_probe.h"

namespace pv::imagecontrol::media {
namespace {

// The fields of a control that records, with its sound format.
struct SoundRecording {
    std::atomic<int32_t> request{0}, announce{0}, fileOpen{0}, opening{0}, status{2}, lock{0};
    std::atomic<int32_t> splitMode{0}, splitSpace{30}, splitTime{20}, reserve{0};
    testkit::TempFolder dir;
    std::shared_ptr<testing::ManualClock> clock = std::make_shared<testing::ManualClock>();
    std::unique_ptr<Recorder> recorder;
    std::string picture;

    explicit SoundRecording(std::optional<audio::PcmFormat> sound) {
        RecorderServices services{clock, [](int32_t) {}};
        if (sound) {
            services.soundFormat = [format = SoundFormatOf(*sound)] { return format; };
        }
        const std::string folder = dir.path().string();
        recorder = std::make_unique<Recorder>(
            RecordingFields{request, announce, fileOpen, opening, status, lock, splitMode,
                            splitSpace, splitTime, reserve, [folder] { return folder; }},
            std::move(services));
        picture = testkit::PatternJpegs(1, 320, 240).at(0);
    }
    void Frame(uint32_t elapsed) {
        clock->SetTick(100000 + elapsed);
        recorder->Frame(
            {{reinterpret_cast<const uint8_t*>(picture.data()), picture.size()}, 320, 240});
    }
    // Opens the file with its first picture.
    void Open() {
        request = 1;
        Frame(0);
        ASSERT_EQ(fileOpen.load(), 1);
    }
    ClosedRecording Close() {
        request = 0;
        Frame(1000);
        return recorder->closedRecordings().at(0);
    }
};

std::vector<uint8_t> SoundBytes(std::size_t bytes, int seed) {
    std::vector<uint8_t> data(bytes);
    for (std::size_t i = 0; i < bytes; ++i) {
        data[i] = static_cast<uint8_t>(i * seed + (i >> 5));
    }
    return data;
}

TEST(RecordedSound, FollowsThePicturesInTheFilesFormat) {
    const struct {
        audio::PcmFormat format;
        const char* codec;
    } cases[] = {
        {{8000, 1, 16}, "pcm_s16le"},
        {{16000, 2, 16}, "pcm_s16le"},
        {{11025, 1, 8}, "pcm_u8"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.codec + std::to_string(c.format.rate));
        SoundRecording r(c.format);
        r.Open();
        std::vector<uint8_t> all;
        for (int packet = 0; packet < 5; ++packet) {
            const std::vector<uint8_t> pcm = SoundBytes(c.format.bytesPerSecond() / 10, packet + 3);
            const uint64_t before = r.recorder->recordBytes();
            ASSERT_TRUE(r.recorder->Sound(pcm, SoundFormatOf(c.format)));
            // The sound counts to the file's size (its chunk head too).
            EXPECT_EQ(r.recorder->recordBytes(), before + 8 + pcm.size());
            all.insert(all.end(), pcm.begin(), pcm.end());
            r.Frame(100 * (packet + 1));
        }
        // Sound of another format stays out of this file.
        audio::PcmFormat other = c.format;
        other.rate *= 2;
        EXPECT_FALSE(r.recorder->Sound(SoundBytes(64, 1), SoundFormatOf(other)));
        const ClosedRecording closed = r.Close();
        // Nothing goes into a closed file.
        EXPECT_FALSE(r.recorder->Sound(SoundBytes(64, 1), SoundFormatOf(c.format)));

        testkit::ExpectSoundRecording(closed.file, closed.frames, 320, 240);
        const testkit::ProbeResult probe = testkit::ProbeFile(closed.file);
        ASSERT_EQ(probe.streams.size(), 2u);
        EXPECT_EQ(probe.streams[1].codecName, c.codec);
        if (c.format.bitsPerSample == 16) {
            EXPECT_EQ(testkit::DecodeSoundStream(closed.file), testkit::Samples(all));
        }
    }
}

TEST(RecordedSound, NoSoundWithoutASoundFormatOrARecording) {
    SoundRecording pictures(std::nullopt);
    const std::vector<uint8_t> pcm = SoundBytes(1600, 3);
    EXPECT_FALSE(pictures.recorder->Sound(pcm, SoundFormatOf({8000, 1, 16})));
    pictures.Open();
    EXPECT_FALSE(pictures.recorder->Sound(pcm, SoundFormatOf({8000, 1, 16})));
    const ClosedRecording closed = pictures.Close();
    EXPECT_EQ(testkit::ProbeFile(closed.file).streams.size(), 1u);

    // Asked for, but the host has just stopped the recording.
    SoundRecording stopped(audio::PcmFormat{8000, 1, 16});
    stopped.Open();
    stopped.request = 0;
    EXPECT_FALSE(stopped.recorder->Sound(pcm, SoundFormatOf({8000, 1, 16})));
}

}  // namespace
}  // namespace pv::imagecontrol::media
