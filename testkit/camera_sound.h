// The sound of the kit's family-4 camera, made by ffmpeg: IMA ADPCM codes
// (two a byte, high nibble first, from step index 0 and sample 0, as the
// cameras send them) with ffmpeg's own decode of the same codes as the
// reference, the camera's audio packets built from them, and ffmpeg's decode
// of a recording's sound stream.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace pv::testkit {

struct CameraSound {
    uint32_t rate = 8000;
    std::vector<uint8_t> codes;      // ADPCM, mono
    std::vector<int16_t> reference;  // ffmpeg's decode of `codes`
};

// `seconds` of the lavfi sound `source` (e.g. "sine=frequency=440") at
// `rate` Hz, mono; empty codes when ffmpeg failed. Kept for the build.
CameraSound MakeCameraSound(const std::string& source, uint32_t rate, double seconds);

// The header fields of one audio packet.
struct AudioPacketFields {
    uint8_t bitsPerSample = 16;
    uint8_t channels = 1;
    bool adpcm = true;
    int16_t rate = 8000;
    uint8_t stepIndex = 0;
    int16_t predictor = 0;
};
// A packet of `payload` with the header `fields`; its length field says
// `lengthField`, or the payload's size when negative.
std::string AudioPacketBytes(const AudioPacketFields& fields, const std::vector<uint8_t>& payload,
                             int lengthField = -1);

// The sound cut into ADPCM packets of `payloadBytes` codes each (the last
// one may be shorter): the first starts from index 0 and sample 0, as
// ffmpeg's decoder does, the others continue the decoder's state.
std::vector<std::string> AdpcmPackets(const CameraSound& sound, std::size_t payloadBytes);

// ffmpeg's decode of the first audio stream of `file` as 16-bit samples.
std::vector<int16_t> DecodeSoundStream(const std::filesystem::path& file);

// 16-bit samples of a raw little-endian file.
std::vector<int16_t> Samples(const std::vector<uint8_t>& bytes);

}  // namespace pv::testkit
