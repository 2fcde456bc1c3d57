// PCM playback through ALSA: what is played arrives at the device unchanged
// in every format, a full queue takes nothing more, and a machine without
// sound gets no output and a line in the debug output instead of ALSA's
// complaints on the standard error stream.
#include <gtest/gtest.h>

#include <vector>

#include "alsa_file_device.h"
#include "environment_guard.h"
#include "error_output.h"
#include "pv/audio/pcm_output.h"
#include "temp_folder.h"

namespace pv::audio {
namespace {

std::vector<uint8_t> Pattern(std::size_t bytes) {
    std::vector<uint8_t> data(bytes);
    for (std::size_t i = 0; i < bytes; ++i) {
        // The low byte of i * 31 repeats every 256 bytes; mixing in i >> 8 makes each such block
        // differ, so a lost or swapped block shows up.
        data[i] = static_cast<uint8_t>((i * 31) ^ (i >> 8));
    }
    return data;
}

TEST(PcmOutput, PlaysEveryFormatUnchanged) {
    const PcmFormat formats[] = {
        {8000, 1, 16}, {11025, 2, 8}, {22050, 1, 24}, {48000, 2, 32}, {16000, 6, 16},
    };
    for (const PcmFormat& format : formats) {
        SCOPED_TRACE(std::to_string(format.rate) + " Hz " + std::to_string(format.channels) +
                     " ch " + std::to_string(format.bitsPerSample) + " bits");
        testkit::AlsaFileDevice device;
        // 200 whole frames whatever the format: 2400 bytes for six channels of 16 bits.
        const std::size_t piece = format.bytesPerFrame() * 200;
        const std::vector<uint8_t> sound = Pattern(piece * 5);
        {
            // The queue has room for eight pieces and only five are written, so each write must be
            // taken whole. The output is destroyed before the played bytes are read, and by then
            // all of its sound must have reached the device.
            const std::unique_ptr<PcmOutput> output = OpenPcmOutput(format, piece * 8, piece);
            ASSERT_NE(output, nullptr);
            for (std::size_t at = 0; at < sound.size(); at += piece) {
                ASSERT_EQ(output->Write(std::span(sound).subspan(at, piece)),
                          static_cast<long>(piece));
            }
        }
        EXPECT_EQ(testkit::ReadBytes(device.played()), sound);
    }
}

TEST(PcmOutput, TakesOnlyWholeFrames) {
    testkit::AlsaFileDevice device;
    // A frame is 4 bytes here, so 1001 bytes are 250 frames and one byte over.
    const std::vector<uint8_t> sound = Pattern(1001);
    {
        const std::unique_ptr<PcmOutput> output = OpenPcmOutput({8000, 2, 16}, 8000, 1000);
        ASSERT_NE(output, nullptr);
        EXPECT_EQ(output->Write(sound), 1000);
        // Less than a frame is taken as 0 bytes, not as an error. The byte left over before is not
        // kept either: with these three it would make a frame and 1004 bytes would be played.
        EXPECT_EQ(output->Write(std::span(sound).first(3)), 0);
    }
    EXPECT_EQ(testkit::ReadBytes(device.played()),
              std::vector<uint8_t>(sound.begin(), sound.begin() + 1000));
}

TEST(PcmOutput, RefusesFormatsNoDeviceIsAskedFor) {
    // With a device present, a null output can only come from the format.
    testkit::AlsaFileDevice device;
    const PcmFormat refused[] = {
        {8000, 1, 0}, {8000, 1, 4}, {8000, 1, 12}, {8000, 0, 16}, {0, 1, 16}, {8000, 9, 16},
    };
    for (const PcmFormat& format : refused) {
        EXPECT_FALSE(Playable(format));
        EXPECT_EQ(OpenPcmOutput(format, 8000, 1000), nullptr);
    }
}

TEST(PcmOutput, AMachineWithoutSoundGetsNoOutputAndALineInTheDebugOutput) {
    testkit::NoSoundDevice none;
    testkit::EnvironmentGuard debug;
    debug.set("PV_DEBUG_OUTPUT", "1");
    std::unique_ptr<PcmOutput> output;
    const std::string said = testkit::CapturedErrorOutput([&] {
        output = OpenPcmOutput({8000, 1, 16}, 8000, 1000);
        // A second opening, to show that the line is not repeated.
        OpenPcmOutput({8000, 1, 16}, 8000, 1000);
    });
    EXPECT_EQ(output, nullptr);
    // Must be checked as well as the comparison below, which would also hold with no line at all,
    // since find and rfind would both give npos.
    EXPECT_NE(said.find("[audio] No sound device"), std::string::npos) << said;
    // Said once, and ALSA's own complaints only through the debug output.
    EXPECT_EQ(said.find("No sound device"), said.rfind("No sound device")) << said;
    EXPECT_EQ(said.find("ALSA lib"), std::string::npos) << said;
}

}  // namespace
}  // namespace pv::audio
