// The camera's sound on the default sound device: every packet reaches the
// device unchanged and in order, and a machine without sound takes packets
// without playing them.
#include <gtest/gtest.h>

#include <vector>

#include "alsa_file_device.h"
#include "temp_folder.h"
#include "viewercontrol/audio/sound_device_output.h"

namespace pv::viewercontrol {
namespace {

std::vector<uint8_t> SoundPattern(std::size_t bytes) {
    std::vector<uint8_t> data(bytes);
    for (std::size_t i = 0; i < bytes; ++i) {
        data[i] = static_cast<uint8_t>((i * 7) ^ (i >> 9));
    }
    return data;
}

TEST(SoundDeviceOutput, PlaysEveryPacketInOrder) {
    testkit::AlsaFileDevice device;
    constexpr std::size_t kPacket = 4000;  // one converted camera packet
    const std::vector<uint8_t> sound = SoundPattern(kPacket * 12);
    {
        const PcmOutput output = SoundDeviceOutput();
        for (std::size_t at = 0; at < sound.size(); at += kPacket) {
            output(std::span(sound).subspan(at, kPacket));
        }
    }
    EXPECT_EQ(testkit::ReadBytes(device.played()), sound);
}

TEST(SoundDeviceOutput, WithoutASoundDeviceTheSoundIsDropped) {
    testkit::NoSoundDevice none;
    const std::vector<uint8_t> sound = SoundPattern(4000);
    const PcmOutput output = SoundDeviceOutput();
    output(sound);
    output(sound);  // the missing device is not asked for again
    SUCCEED();
}

}  // namespace
}  // namespace pv::viewercontrol
