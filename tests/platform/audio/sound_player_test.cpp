// Alarm sounds played by alias: WAVE and MP3 files made by ffmpeg arrive at
// ALSA's file output as the files' decoded samples (WAVE: ffmpeg's own
// decode; MP3: the player's decode, close to ffmpeg's); files that are no
// sound are refused; each alias holds one sound; a machine without sound
// plays nothing, says so once, and the player goes on as if it played.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "alsa_file_device.h"
#include "child_process.h"
#include "environment_guard.h"
#include "error_output.h"
#include "pv/audio/sound_file.h"
#include "pv/audio/sound_player.h"
#include "temp_folder.h"
#include "waits.h"

namespace pv::audio {
namespace {

using namespace std::string_literals;

// ffmpeg writes `seconds` of a tone into `file` with the codec and format
// arguments given.
void MakeSound(const std::filesystem::path& file, const std::vector<std::string>& codec,
               double seconds = 0.4) {
    std::vector<std::string> args = {
        "ffmpeg",
        "-nostdin",
        "-loglevel",
        "error",
        "-y",
        "-f",
        "lavfi",
        "-i",
        "sine=frequency=440:sample_rate=8000:duration=" + std::to_string(seconds)};
    args.insert(args.end(), codec.begin(), codec.end());
    args.push_back(file.string());
    ASSERT_EQ(testkit::Run(args), 0) << file;
}

// ffmpeg's decode of a file as raw samples of `format` (e.g. "s16le").
std::vector<uint8_t> FfmpegDecode(const std::filesystem::path& file, const std::string& format,
                                  const std::filesystem::path& out) {
    EXPECT_EQ(testkit::Run({"ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-i", file.string(),
                            "-f", format, out.string()}),
              0);
    return testkit::ReadBytes(out);
}

// Plays the file under an alias and waits until it has been played out.
std::vector<uint8_t> PlayedBytes(const std::filesystem::path& file) {
    testkit::AlsaFileDevice device;
    {
        SoundPlayer player;
        EXPECT_TRUE(player.Open("Cam3", file));
        EXPECT_TRUE(player.Play("Cam3"));
        EXPECT_TRUE(testkit::WaitUntil([&] { return !player.Playing("Cam3"); }));
        player.Close("Cam3");
    }
    return testkit::ReadBytes(device.played());
}

TEST(SoundPlayer, PlaysWaveFilesAsTheirSamples) {
    struct Case {
        const char* what;
        std::vector<std::string> codec;
        const char* raw;
    };
    const Case cases[] = {
        {"16-bit mono", {"-c:a", "pcm_s16le"}, "s16le"},
        {"8-bit stereo", {"-ac", "2", "-c:a", "pcm_u8"}, "u8"},
        {"24-bit 22050 Hz", {"-ar", "22050", "-c:a", "pcm_s24le"}, "s24le"},
        {"32-bit extensible 6 channels", {"-ac", "6", "-c:a", "pcm_s32le"}, "s32le"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testkit::TempFolder folder;
        const std::filesystem::path wave = folder / "alarm sound.wav";
        MakeSound(wave, c.codec);
        const std::vector<uint8_t> expected = FfmpegDecode(wave, c.raw, folder / "ref.raw");
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(PlayedBytes(wave), expected);
    }
}

TEST(SoundPlayer, PlaysMp3FilesAsTheirDecodedSamples) {
    testkit::TempFolder folder;
    const std::filesystem::path mp3 = folder / "alarm.mp3";
    MakeSound(mp3, {"-ar", "22050", "-c:a", "libmp3lame", "-b:a", "64k"}, 1.0);
    const std::optional<DecodedSound> decoded = DecodeSoundFile(mp3);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(decoded->format, (PcmFormat{22050, 1, 16}));
    EXPECT_EQ(PlayedBytes(mp3), decoded->pcm);

    // The decode is the tone ffmpeg hears in the file: as long within two
    // MPEG frames, and as loud within a tenth.
    const std::vector<uint8_t> reference = FfmpegDecode(mp3, "s16le", folder / "ref.raw");
    const auto samples = [](const std::vector<uint8_t>& bytes) {
        std::vector<double> out;
        for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
            out.push_back(static_cast<int16_t>(bytes[i] | bytes[i + 1] << 8));
        }
        return out;
    };
    const auto rms = [](const std::vector<double>& s) {
        double sum = 0;
        for (const double v : s) {
            sum += v * v;
        }
        return std::sqrt(sum / static_cast<double>(s.size()));
    };
    const std::vector<double> ours = samples(decoded->pcm);
    const std::vector<double> theirs = samples(reference);
    ASSERT_FALSE(theirs.empty());
    EXPECT_NEAR(static_cast<double>(ours.size()), static_cast<double>(theirs.size()), 2 * 1152);
    EXPECT_NEAR(rms(ours), rms(theirs), rms(theirs) / 10);
}

TEST(SoundPlayer, RefusesWhatIsNoSound) {
    testkit::TempFolder folder;
    const std::string wave16 =
        "RIFF\x24\0\0\0WAVEfmt \x10\0\0\0"s
        "\x01\0\x01\0\x40\x1f\0\0\x80\x3e\0\0\x02\0\x10\0"s;
    struct Case {
        const char* what;
        std::string bytes;
    };
    const Case cases[] = {
        {"empty", ""},
        {"text", "alarm\n"},
        {"a header without data", wave16},
        {"float samples",
         "RIFF\x24\0\0\0WAVEfmt \x10\0\0\0\x03\0\x01\0\x40\x1f\0\0"
         "\x00\x7d\0\0\x04\0\x20\0data\x04\0\0\0\0\0\0\0"s},
        {"a chunk size past the end", "RIFF\x24\0\0\0WAVEfmt \xff\xff\xff\x7f"s},
        {"a frame header cut short", "\xff\xfb\x90"s},
    };
    SoundPlayer player;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::filesystem::path file = folder / "bad.wav";
        testkit::WriteText(file, c.bytes);
        EXPECT_FALSE(player.Open("Cam1", file));
        EXPECT_FALSE(player.IsOpen("Cam1"));
        EXPECT_FALSE(player.Play("Cam1"));
    }
    EXPECT_FALSE(player.Open("Cam1", folder / "missing.wav"));
}

TEST(SoundPlayer, EachAliasHoldsOneSoundUntilClosed) {
    testkit::NoSoundDevice none;
    testkit::TempFolder folder;
    MakeSound(folder / "a.wav", {"-c:a", "pcm_s16le"});
    SoundPlayer player;
    ASSERT_TRUE(player.Open("Cam1", folder / "a.wav"));
    ASSERT_TRUE(player.Open("Cam2", folder / "a.wav"));
    // Opening again replaces the alias's sound; closing frees only its own.
    ASSERT_TRUE(player.Open("Cam1", folder / "a.wav"));
    player.Close("Cam1");
    EXPECT_FALSE(player.IsOpen("Cam1"));
    EXPECT_TRUE(player.IsOpen("Cam2"));
    EXPECT_FALSE(player.Play("Cam1"));
    player.Close("Cam1");  // closing what is not open does nothing
}

TEST(SoundPlayer, WithoutASoundDeviceIsSilentAndSaysSoOnce) {
    testkit::NoSoundDevice none;
    testkit::EnvironmentGuard debug;
    debug.set("PV_DEBUG_OUTPUT", "1");
    testkit::TempFolder folder;
    MakeSound(folder / "a.wav", {"-c:a", "pcm_s16le"});
    SoundPlayer player;
    const std::string said = testkit::CapturedErrorOutput([&] {
        for (int round = 0; round < 2; ++round) {
            ASSERT_TRUE(player.Open("Cam1", folder / "a.wav"));
            ASSERT_TRUE(player.Play("Cam1"));
            ASSERT_TRUE(testkit::WaitUntil([&] { return !player.Playing("Cam1"); }));
        }
    });
    EXPECT_EQ(said.find("No sound device"), said.rfind("No sound device")) << said;
    EXPECT_EQ(said.find("ALSA lib"), std::string::npos) << said;
}

}  // namespace
}  // namespace pv::audio
