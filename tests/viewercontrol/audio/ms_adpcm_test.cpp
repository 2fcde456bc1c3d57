// MS-ADPCM to PCM against ffmpeg's decoder: the same blocks, wrapped in a
// WAV file for ffmpeg, must give the same samples byte for byte: a tone
// that ffmpeg encoded, and blocks of random bytes (negative and huge step
// sizes, clipping) with every predictor.
#include "viewercontrol/audio/ms_adpcm.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "ffmpeg_runner.h"
#include "temp_folder.h"

namespace pv::viewercontrol {
namespace {

void Put16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
    Put16(out, static_cast<uint16_t>(v));
    Put16(out, static_cast<uint16_t>(v >> 16));
}
void PutTag(std::vector<uint8_t>& out, const char* tag) {
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<uint8_t>(tag[i]));
    }
}

// The camera's sound format in a WAV file, as ffmpeg reads it.
std::vector<uint8_t> AdpcmWav(const std::vector<uint8_t>& blocks) {
    std::vector<uint8_t> wav;
    PutTag(wav, "RIFF");
    Put32(wav, static_cast<uint32_t>(4 + 8 + 50 + 8 + blocks.size()));
    PutTag(wav, "WAVE");
    PutTag(wav, "fmt ");
    Put32(wav, 50);
    for (const uint16_t v : {2, 1}) {
        Put16(wav, v);
    }
    Put32(wav, 8000);
    Put32(wav, 4096);
    for (const int v :
         {256, 4, 32, 500, 7, 256, 0, 512, -256, 0, 0, 192, 64, 240, 0, 460, -208, 392, -232}) {
        Put16(wav, static_cast<uint16_t>(v));
    }
    PutTag(wav, "data");
    Put32(wav, static_cast<uint32_t>(blocks.size()));
    // Grown first and then copied into: GCC 12 at -O2 takes an insert at the
    // end of a small vector for a write past its end (a false
    // -Wstringop-overflow).
    const std::size_t header = wav.size();
    wav.resize(header + blocks.size());
    std::copy(blocks.begin(), blocks.end(), wav.begin() + static_cast<long>(header));
    return wav;
}

// The data chunk of a WAV file that ffmpeg wrote.
std::vector<uint8_t> DataChunk(const std::vector<uint8_t>& wav) {
    for (std::size_t at = 12; at + 8 <= wav.size();) {
        const uint32_t size = wav[at + 4] | wav[at + 5] << 8 | wav[at + 6] << 16 |
                              static_cast<uint32_t>(wav[at + 7]) << 24;
        if (std::string(wav.begin() + static_cast<long>(at),
                        wav.begin() + static_cast<long>(at) + 4) == "data") {
            return {
                wav.begin() + static_cast<long>(at) + 8,
                wav.begin() + static_cast<long>(std::min<std::size_t>(at + 8 + size, wav.size()))};
        }
        at += 8 + size + (size & 1);
    }
    return {};
}

std::vector<uint8_t> FfmpegPcm(const testkit::TempFolder& folder,
                               const std::vector<uint8_t>& blocks) {
    const auto wav = folder / "sound.wav";
    const auto pcm = folder / "sound.pcm";
    const std::vector<uint8_t> bytes = AdpcmWav(blocks);
    testkit::WriteText(wav, std::string(bytes.begin(), bytes.end()));
    EXPECT_EQ(codec::testing::RunProgram({"ffmpeg", "-nostdin", "-v", "error", "-y", "-i",
                                          wav.string(), "-f", "s16le", pcm.string()}),
              0);
    return testkit::ReadBytes(pcm);
}

TEST(MsAdpcm, DecodesAsFfmpegDoesByteForByte) {
    const testkit::TempFolder folder;
    // A tone that ffmpeg encoded in the camera's format.
    const auto encoded = folder / "tone.wav";
    ASSERT_EQ(codec::testing::RunProgram({"ffmpeg", "-nostdin", "-v", "error", "-f", "lavfi", "-i",
                                          "sine=frequency=440:sample_rate=8000:duration=2", "-af",
                                          "volume=8", "-ac", "1", "-c:a", "adpcm_ms", "-block_size",
                                          "256", encoded.string()}),
              0);
    std::vector<uint8_t> tone = DataChunk(testkit::ReadBytes(encoded));
    tone.resize(tone.size() / kAudioPacketBytes * kAudioPacketBytes);
    ASSERT_GE(tone.size(), 4 * kAudioPacketBytes);

    // Random blocks with every predictor.
    std::mt19937 random(24);
    std::vector<uint8_t> noise(28 * kAdpcmBlockBytes);
    for (std::size_t i = 0; i < noise.size(); ++i) {
        noise[i] = static_cast<uint8_t>(random());
        if (i % kAdpcmBlockBytes == 0) {
            noise[i] = static_cast<uint8_t>((i / kAdpcmBlockBytes) % 7);
        }
    }
    for (const auto& [name, blocks] : {std::pair{"tone", tone}, std::pair{"noise", noise}}) {
        SCOPED_TRACE(name);
        const std::vector<uint8_t> reference = FfmpegPcm(folder, blocks);
        const auto ours = MsAdpcmToPcm(blocks);
        ASSERT_TRUE(ours);
        ASSERT_EQ(ours->size(), blocks.size() / kAdpcmBlockBytes * 1000);
        EXPECT_TRUE(*ours == reference);
    }
}

TEST(MsAdpcm, PacketsAndDamagedBlocks) {
    std::vector<uint8_t> packet(kAudioPacketBytes, 0);
    const auto silence = MsAdpcmToPcm(packet);
    ASSERT_TRUE(silence);
    EXPECT_EQ(silence->size(), kPcmPacketBytes);
    packet[kAdpcmBlockBytes * 2] = 7;  // no such predictor
    EXPECT_FALSE(MsAdpcmToPcm(packet));
    EXPECT_FALSE(MsAdpcmToPcm(std::vector<uint8_t>(1000, 0)));
    EXPECT_FALSE(MsAdpcmToPcm({}));
}

}  // namespace
}  // namespace pv::viewercontrol
