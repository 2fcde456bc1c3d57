/*
 * Makes sound for camera tests with ffmpeg and packs it the way a camera sends it. A source is
 * encoded to ADPCM codes, and those codes are decoded again to give the reference samples. The
 * codes are then cut into packets, each with a 16-byte header. Recorded files can be decoded to
 * samples for comparison. When ffmpeg fails, the results are empty and nothing is thrown, so
 * callers check for that.
 */
#include "camera_sound.h"

#include <algorithm>

#include "child_process.h"
#include "media_cache.h"
#include "temp_folder.h"

namespace pv::testkit {

namespace {

// The ".vag" container ffmpeg writes the codes in: a 14-byte header, then
// the codes as they are.
constexpr std::size_t kVagHeader = 14;

}  // namespace

std::vector<int16_t> Samples(const std::vector<uint8_t>& bytes) {
    // Two bytes make a sample, low byte first: 0x34, 0x12 gives 0x1234 and 0xFF, 0xFF gives -1. An
    // odd last byte is dropped.
    std::vector<int16_t> samples(bytes.size() / 2);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        samples[i] = static_cast<int16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    }
    return samples;
}

CameraSound MakeCameraSound(const std::string& source, uint32_t rate, double seconds) {
    // The output path is missing here because it depends on the folder the cache hands out. It is
    // appended when the sound is really made.
    const std::vector<std::string> args = {
        "ffmpeg",
        "-nostdin",
        "-loglevel",
        "error",
        "-f",
        "lavfi",
        "-i",
        source + ":sample_rate=" + std::to_string(rate) + ":duration=" + std::to_string(seconds),
        "-ac",
        "1",
        "-c:a",
        "adpcm_ima_ssi",
        "-f",
        "kvag"};
    const std::filesystem::path dir = CachedMedia(args, [&](const std::filesystem::path& made) {
        // create_directories() returns false for a folder that already exists, so making the sound
        // requires a new one.
        if (!std::filesystem::create_directories(made)) {
            return false;
        }
        std::vector<std::string> encode = args;
        encode.push_back((made / "sound.vag").string());
        const std::vector<std::string> decode = {
            "ffmpeg", "-nostdin", "-loglevel",
            "error",  "-i",       (made / "sound.vag").string(),
            "-f",     "s16le",    (made / "sound.pcm").string()};
        // Decoding reads the file that encoding wrote, so it runs only after a success. The
        // reference comes from the codes and not from the source, so it includes the loss of
        // ADPCM.
        return Run(encode, {.quiet = true}) == 0 && Run(decode, {.quiet = true}) == 0;
    });
    CameraSound sound;
    sound.rate = rate;
    // The rate is set even on failure. Empty codes are the sign that there is no sound.
    if (dir.empty()) {
        return sound;
    }
    const std::vector<uint8_t> vag = ReadBytes(dir / "sound.vag");
    if (vag.size() <= kVagHeader) {
        return sound;
    }
    sound.codes.assign(vag.begin() + kVagHeader, vag.end());
    sound.reference = Samples(ReadBytes(dir / "sound.pcm"));
    return sound;
}

std::string AudioPacketBytes(const AudioPacketFields& fields, const std::vector<uint8_t>& payload,
                             int lengthField) {
    // A negative lengthField stands for the payload's real size. Any other value is written as
    // given, so a packet can claim a length that it does not have.
    const int length = lengthField < 0 ? static_cast<int>(payload.size()) : lengthField;
    // Header bytes not assigned below stay zero.
    std::string bytes(16, '\0');
    bytes[0] = static_cast<char>(fields.bitsPerSample);
    bytes[1] = static_cast<char>(fields.channels);
    bytes[2] = fields.adpcm ? 1 : 0;
    // Two-byte fields have the low byte first: a rate of 8000 is 0x1F40 and is written as 0x40,
    // 0x1F. The length likewise keeps just 16 bits, so 65536 would be written as 0.
    bytes[4] = static_cast<char>(fields.rate & 0xFF);
    bytes[5] = static_cast<char>((fields.rate >> 8) & 0xFF);
    bytes[8] = static_cast<char>(fields.stepIndex);
    bytes[10] = static_cast<char>(fields.predictor & 0xFF);
    bytes[11] = static_cast<char>((fields.predictor >> 8) & 0xFF);
    bytes[12] = static_cast<char>(length & 0xFF);
    bytes[13] = static_cast<char>((length >> 8) & 0xFF);
    bytes.append(payload.begin(), payload.end());
    return bytes;
}

std::vector<std::string> AdpcmPackets(const CameraSound& sound, std::size_t payloadBytes) {
    std::vector<std::string> packets;
    AudioPacketFields fields;
    // A rate above 32767 becomes negative but keeps its bits: 44100 turns into -21436 and still
    // reaches the header as 0x44, 0xAC.
    fields.rate = static_cast<int16_t>(sound.rate);
    // payloadBytes must be above zero, or the loop would not advance. With 2500 codes and 1024 per
    // packet, the payloads are 1024, 1024 and 452 bytes.
    for (std::size_t at = 0; at < sound.codes.size(); at += payloadBytes) {
        const std::size_t end = std::min(sound.codes.size(), at + payloadBytes);
        // The packets after the first carry 0x80, which lies outside the 0 to 88 of the IMA step
        // table.
        fields.stepIndex = at == 0 ? 0 : 0x80;
        packets.push_back(AudioPacketBytes(
            fields, std::vector<uint8_t>(sound.codes.begin() + static_cast<std::ptrdiff_t>(at),
                                         sound.codes.begin() + static_cast<std::ptrdiff_t>(end))));
    }
    return packets;
}

std::vector<int16_t> DecodeSoundStream(const std::filesystem::path& file) {
    TempFolder folder;
    const std::filesystem::path pcm = folder / "sound.pcm";
    // Takes just the first audio stream. A file without one makes ffmpeg fail and gives an empty
    // result. Rate and channels stay as in the file, so stereo samples come interleaved.
    if (Run({"ffmpeg", "-nostdin", "-loglevel", "error", "-i", file.string(), "-map", "0:a:0", "-f",
             "s16le", pcm.string()},
            {.quiet = true}) != 0) {
        return {};
    }
    return Samples(ReadBytes(pcm));
}

}  // namespace pv::testkit
