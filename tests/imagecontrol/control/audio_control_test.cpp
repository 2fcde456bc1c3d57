// Camera audio of the control as a host uses it, by member name: PlayMode
// and RunAudio, the kit's family-4 camera's sound (ADPCM made by ffmpeg)
// played through an ALSA file device that the test sets up, malformed
// packets dropped, and a recording that holds the camera's pictures and its
// sound, read back by ffprobe and decoded by ffmpeg.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "alsa_file_device.h"
#include "camera_sound.h"
#include "dispatch_host.h"
#include "environment_guard.h"
#include "error_output.h"
#include "imagecontrol/control/image_server.h"
#include "live_support.h"
#include "picture_kit.h"
#include "recording_checks.h"
#include "stream_camera.h"
#include "video_probe.h"
#include "waits.h"

namespace pv::imagecontrol {
namespace {

using dispatch::Variant;
using namespace std::chrono_literals;
using testkit::kPatience;

// Codes a packet: 512 samples, 64 ms at 8000 Hz.
constexpr std::size_t kPacketCodes = 256;
constexpr std::size_t kPacketSamples = 2 * kPacketCodes;

class AudioControlTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        pictures = testkit::PatternJpegs(4, 320, 240);
        ASSERT_EQ(pictures.size(), 4u) << "ffmpeg makes the test pictures";
        sound = testkit::MakeCameraSound("sine=frequency=440", 8000, 3.0);
        ASSERT_FALSE(sound.codes.empty()) << "ffmpeg makes the test sound";
    }

    // A control pointed at a family-4 camera serving `packets` at the audio
    // path and the pictures at the video path.
    void Start(std::vector<std::string> packets, testkit::StreamCameraOptions options = {}) {
        live_test::App();
        options.dialect = testkit::StreamDialect::kGoform;
        options.pictures = pictures;
        options.audioPackets = std::move(packets);
        if (options.audioInterval == testkit::StreamCameraOptions().audioInterval) {
            options.audioInterval = 64ms;
        }
        camera = std::make_unique<testkit::StreamCamera>(options);
        ControlSettings settings;
        settings.workerStopBound = 5000ms;
        server = std::make_unique<ImageServer>(settings);
        server->events().Advise(events);
        host = std::make_unique<testkit::DispatchHost>(*server);
        host->Put("RemoteHost", Variant::BStr("127.0.0.1"));
        host->Put("RemotePort", Variant::I4(camera->port()));
        host->Put("Protocol", Variant::I4(4));
        host->Put("NormalFilePath", Variant::BStr(dir.path().string()));
        host->Put("MinReservedSpace", Variant::I4(1));
    }

    void TearDown() override {
        if (server) {
            host->Call("Stop");
            server.reset();
        }
    }

    bool WaitFor(int32_t code, std::size_t count, std::chrono::milliseconds timeout = kPatience) {
        return live_test::PumpUntil([&] { return events->count(code) >= count; }, timeout);
    }
    // Stops the control; true when its audio thread ended within the bound.
    bool StopAudio() {
        host->Call("Stop");
        return live_test::PumpUntil(
            [&] { return server->records().audio->AudioRunning.load() == 0; }, kPatience);
    }

    static std::vector<std::string> pictures;
    static testkit::CameraSound sound;
    testkit::TempFolder dir;
    std::unique_ptr<testkit::StreamCamera> camera;
    std::shared_ptr<live_test::ImageEventLog> events = std::make_shared<live_test::ImageEventLog>();
    std::unique_ptr<ImageServer> server;
    std::unique_ptr<testkit::DispatchHost> host;
};
std::vector<std::string> AudioControlTest::pictures;
testkit::CameraSound AudioControlTest::sound;

// The reference samples of packet `index` of AdpcmPackets(sound, kPacketCodes).
std::vector<int16_t> PacketReference(const testkit::CameraSound& sound, std::size_t index) {
    const std::size_t from = std::min(sound.reference.size(), index * kPacketSamples);
    const std::size_t to = std::min(sound.reference.size(), from + kPacketSamples);
    return {sound.reference.begin() + static_cast<std::ptrdiff_t>(from),
            sound.reference.begin() + static_cast<std::ptrdiff_t>(to)};
}

TEST_F(AudioControlTest, PlayModeSelectsPicturesAndSound) {
    Start(testkit::AdpcmPackets(sound, kPacketCodes));
    EXPECT_EQ(host->Get("PlayMode"), 3);
    const struct {
        int32_t put;
        int32_t read;
        int32_t endRun;  // -1: unchanged from 0
        int32_t endAudio;
    } cases[] = {
        {1, 1, -1, 1}, {3, 3, -1, -1}, {2, 2, 1, -1}, {0, 0, 1, 1}, {7, 3, -1, -1}, {-1, 3, -1, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.put);
        host->Put("PlayMode", Variant::I4(3));
        server->records().session->EndRun = 0;
        server->records().audio->EndAudio = 0;
        host->Put("PlayMode", Variant::I4(c.put));
        EXPECT_EQ(host->Get("PlayMode"), c.read);
        EXPECT_EQ(server->records().session->EndRun.load(), c.endRun < 0 ? 0 : c.endRun);
        EXPECT_EQ(server->records().audio->EndAudio.load(), c.endAudio < 0 ? 0 : c.endAudio);
    }
    // No thread is started by PlayMode.
    EXPECT_TRUE(events->codes.empty());
}

TEST_F(AudioControlTest, RunAudioStartsOneThreadAndOnlyWhenSoundIsWanted) {
    testkit::NoSoundDevice silent;
    Start(testkit::AdpcmPackets(sound, kPacketCodes));
    host->Put("PlayMode", Variant::I4(1));
    // The handle is not written: the call gives its type's empty value.
    EXPECT_EQ(host->Call("RunAudio").toI4().value_or(0), 0);
    live_test::PumpUntil([] { return false; }, 200ms);
    EXPECT_TRUE(events->codes.empty());
    EXPECT_EQ(camera->connectionCount(), 0);

    host->Put("PlayMode", Variant::I4(3));
    const int32_t handle = host->Call("RunAudio").toI4().value_or(0);
    EXPECT_NE(handle, 0);
    ASSERT_TRUE(WaitFor(kEventThreadStarted, 1));
    EXPECT_EQ(host->Call("RunAudio").toI4().value_or(0), handle);
    ASSERT_TRUE(WaitFor(kEventAlreadyRunning, 1));
    EXPECT_EQ(events->codes, (std::vector<int32_t>{kEventThreadStarted, kEventAlreadyRunning}));
    ASSERT_TRUE(camera->waitForAudioPackets(3, kPatience));
    ASSERT_TRUE(StopAudio());
    // The thread is gone, not only its flag: a new one starts at once.
    EXPECT_TRUE(server->workers().WaitFor(static_cast<uint32_t>(handle), kPatience));
    EXPECT_NE(host->Call("RunAudio").toI4().value_or(0), 0);
    ASSERT_TRUE(WaitFor(kEventThreadStarted, 2));
    EXPECT_TRUE(testkit::WaitUntil([&] { return camera->connectionCount() == 2; }, kPatience));
}

// Stop and the control's end wake the audio thread from its waits: a camera
// that says nothing, and the pause before a new connection after a refusal.
TEST_F(AudioControlTest, StopAndTheControlsEndEndTheAudioThreadInEveryWait) {
    testkit::NoSoundDevice silent;
    testkit::StreamCameraOptions quiet;
    quiet.audioInterval = 2 * kPatience;
    testkit::StreamCameraOptions refusing;
    refusing.reply = "HTTP/1.0 403 Forbidden\r\n\r\n";
    for (const bool byStop : {true, false}) {
        for (const testkit::StreamCameraOptions& options : {quiet, refusing}) {
            SCOPED_TRACE(std::string(byStop ? "Stop" : "end of the control") +
                         (options.reply ? ", refusing camera" : ", quiet camera"));
            Start(testkit::AdpcmPackets(sound, kPacketCodes), options);
            host->Put("PlayMode", Variant::I4(3));
            ASSERT_NE(host->Call("RunAudio").toI4().value_or(0), 0);
            ASSERT_TRUE(camera->waitForRequests(1, kPatience));
            live_test::PumpUntil([] { return false; }, 100ms);
            testkit::EnvironmentGuard debug;
            debug.set("PV_DEBUG_OUTPUT", "1");
            const std::string said = testkit::CapturedErrorOutput([&] {
                if (byStop) {
                    EXPECT_TRUE(StopAudio());
                }
                server.reset();
            });
            EXPECT_NE(said.find("Audio Thread Stop!!"), std::string::npos) << said;
            EXPECT_EQ(said.find("still running"), std::string::npos) << said;
            camera.reset();
        }
    }
}

TEST_F(AudioControlTest, PlaysTheCamerasSoundThroughTheSoundDevice) {
    testkit::AlsaFileDevice device;
    Start(testkit::AdpcmPackets(sound, kPacketCodes));
    ASSERT_NE(host->Call("RunAudio").toI4().value_or(0), 0);
    const std::size_t wanted = 20 * kPacketSamples * 2;
    ASSERT_TRUE(live_test::PumpUntil(
        [&] { return testkit::ReadBytes(device.played()).size() >= wanted; }, kPatience));
    ASSERT_TRUE(StopAudio());
    server.reset();
    const std::vector<int16_t> played = testkit::Samples(testkit::ReadBytes(device.played()));
    ASSERT_GE(played.size(), wanted / 2);
    // The camera's first packet restarts the decoder, so the sound played
    // is ffmpeg's decode from its start.
    const std::size_t n = std::min(played.size(), sound.reference.size());
    EXPECT_TRUE(std::equal(played.begin(), played.begin() + static_cast<std::ptrdiff_t>(n),
                           sound.reference.begin()));
}

TEST_F(AudioControlTest, DropsMalformedPacketsAndPlaysTheRest) {
    testkit::AlsaFileDevice device;
    const std::vector<std::string> good = testkit::AdpcmPackets(sound, kPacketCodes);
    const std::vector<uint8_t> codes(good[1].begin() + 16, good[1].end());
    using Fields = testkit::AudioPacketFields;
    const std::vector<std::string> bad = {
        // A payload length beyond the packet.
        testkit::AudioPacketBytes({.stepIndex = 0x80}, codes, kPacketCodes + 1),
        // No byte rate: 4 bits a sample; no channels.
        testkit::AudioPacketBytes({.bitsPerSample = 4, .stepIndex = 0x80}, codes),
        testkit::AudioPacketBytes({.channels = 0, .stepIndex = 0x80}, codes),
        // A start index past the table.
        testkit::AudioPacketBytes(Fields{.stepIndex = 89}, codes),
    };
    // good 0, bad, good 1, bad, good 2, bad, good 3, bad, then round again.
    std::vector<std::string> served;
    for (std::size_t i = 0; i < 4; ++i) {
        served.push_back(good[i]);
        served.push_back(bad[i]);
    }
    Start(served);
    ASSERT_NE(host->Call("RunAudio").toI4().value_or(0), 0);
    std::vector<int16_t> round;
    for (std::size_t i = 0; i < 4; ++i) {
        const std::vector<int16_t> part = PacketReference(sound, i);
        round.insert(round.end(), part.begin(), part.end());
    }
    const std::size_t wanted = 2 * round.size() * 2;
    ASSERT_TRUE(live_test::PumpUntil(
        [&] { return testkit::ReadBytes(device.played()).size() >= wanted; }, kPatience));
    ASSERT_TRUE(StopAudio());
    server.reset();
    const std::vector<int16_t> played = testkit::Samples(testkit::ReadBytes(device.played()));
    ASSERT_GE(played.size(), 2 * round.size());
    // Only the good packets, twice over; the connection stayed up.
    EXPECT_TRUE(std::equal(round.begin(), round.end(), played.begin()));
    EXPECT_TRUE(std::equal(round.begin(), round.end(),
                           played.begin() + static_cast<std::ptrdiff_t>(round.size())));
    EXPECT_EQ(camera->connectionCount(), 1);
}

TEST_F(AudioControlTest, ARecordingHoldsThePicturesAndTheSoundTheCameraSent) {
    testkit::NoSoundDevice silent;  // no speaker: the sound is still recorded
    const std::vector<std::string> packets = testkit::AdpcmPackets(sound, kPacketCodes);
    Start(packets);
    host->Put("DisplayDelay", Variant::I4(0));
    ASSERT_NE(host->Call("Run").toI4().value_or(0), 0);
    ASSERT_NE(host->Call("RunAudio").toI4().value_or(0), 0);
    ASSERT_TRUE(camera->waitForAudioPackets(2, kPatience));
    host->Call("StartRecording");
    ASSERT_TRUE(WaitFor(kEventRecordOpened, 1));
    const std::size_t sent = camera->sentAudioPackets().size();
    ASSERT_TRUE(camera->waitForAudioPackets(sent + 20, kPatience));
    host->Call("StopRecording");
    ASSERT_TRUE(WaitFor(kEventRecordClosed, 1));
    ASSERT_TRUE(StopAudio());
    const std::vector<media::ClosedRecording> closed =
        server->records().recording->Writer->closedRecordings();
    server.reset();
    ASSERT_EQ(closed.size(), 1u);
    testkit::ExpectSoundRecording(closed[0].file, closed[0].frames, 320, 240);
    const testkit::ProbeResult probe = testkit::ProbeFile(closed[0].file);
    ASSERT_EQ(probe.streams.size(), 2u);
    EXPECT_EQ(probe.streams[1].codecType, "audio");
    EXPECT_EQ(probe.streams[1].codecName, "pcm_s16le");

    // The sound is ffmpeg's decode of the packets the camera sent, one after
    // the other from the one the recording began with.
    const std::vector<int16_t> recorded = testkit::DecodeSoundStream(closed[0].file);
    ASSERT_GE(recorded.size(), 15 * kPacketSamples);
    std::size_t first = packets.size();
    for (std::size_t i = 0; i < packets.size() && first == packets.size(); ++i) {
        const std::vector<int16_t> part = PacketReference(sound, i);
        if (std::equal(part.begin(), part.end(), recorded.begin())) {
            first = i;
        }
    }
    ASSERT_LT(first, packets.size()) << "the recording starts with a packet the camera sent";
    std::vector<int16_t> expected;
    for (std::size_t i = first; expected.size() < recorded.size(); ++i) {
        const std::vector<int16_t> part = PacketReference(sound, i % packets.size());
        expected.insert(expected.end(), part.begin(), part.end());
    }
    expected.resize(recorded.size());
    EXPECT_EQ(recorded, expected);
}

}  // namespace
}  // namespace pv::imagecontrol
