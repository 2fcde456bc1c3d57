#include "avi_headers.h"

#include <algorithm>

namespace pv::avi::detail {

namespace {

constexpr uint32_t kMainHeaderBytes = 56;
constexpr uint32_t kStreamHeaderBytes = 56;
constexpr uint32_t kBitmapInfoBytes = 40;
constexpr uint32_t kWaveFormatBytes = 18;
// A stream list: 'strl', then the 'strh' and 'strf' chunks.
constexpr uint32_t kVideoListSize = 4 + 8 + kStreamHeaderBytes + 8 + kBitmapInfoBytes;
constexpr uint32_t kAudioListSize = 4 + 8 + kStreamHeaderBytes + 8 + kWaveFormatBytes;

void PutId(std::vector<uint8_t>& out, std::string_view code) {
    Put32(out, FourCC(code));
}

void PutRect(std::vector<uint8_t>& out, int32_t width, int32_t height) {
    Put16(out, 0);
    Put16(out, 0);
    Put16(out, static_cast<uint16_t>(width));
    Put16(out, static_cast<uint16_t>(height));
}

uint32_t HdrlSize(bool withAudio) {
    return 4 + 8 + kMainHeaderBytes + 8 + kVideoListSize + (withAudio ? 8 + kAudioListSize : 0);
}

}  // namespace

void Put16(std::vector<uint8_t>& out, uint16_t value) {
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) {
        out.push_back(static_cast<uint8_t>(value >> shift));
    }
}

uint64_t MoviTypeOffset(bool withAudio) {
    return 12 + 8 + HdrlSize(withAudio) + 8;
}

std::vector<uint8_t> BuildHeaders(const HeaderValues& v) {
    const bool withAudio = v.audio.has_value();
    const uint32_t rate = v.video.framesPerSecond == 0 ? 30 : v.video.framesPerSecond;
    const uint32_t width = static_cast<uint32_t>(v.video.width);
    const uint32_t height = static_cast<uint32_t>(v.video.height);
    std::vector<uint8_t> out;
    out.reserve(MoviTypeOffset(withAudio) + 4);

    PutId(out, "RIFF");
    Put32(out, v.riffSize);
    PutId(out, "AVI ");

    PutId(out, "LIST");
    Put32(out, HdrlSize(withAudio));
    PutId(out, "hdrl");

    PutId(out, "avih");
    Put32(out, kMainHeaderBytes);
    Put32(out, 1000000 / rate);  // microseconds a frame
    Put32(out, v.maxBytesPerSecond);
    Put32(out, 0);  // padding granularity
    Put32(out, (v.hasIndex ? kHasIndex : 0) | (withAudio ? kIsInterleaved : 0));
    Put32(out, v.videoLength);
    Put32(out, 0);  // initial frames
    Put32(out, withAudio ? 2 : 1);
    Put32(out, std::max(v.largestVideoChunk, v.largestAudioChunk));
    Put32(out, width);
    Put32(out, height);
    for (int i = 0; i < 4; ++i) {
        Put32(out, 0);
    }

    // Stream 0: the pictures, each a whole JPEG.
    PutId(out, "LIST");
    Put32(out, kVideoListSize);
    PutId(out, "strl");
    PutId(out, "strh");
    Put32(out, kStreamHeaderBytes);
    PutId(out, "vids");
    PutId(out, "MJPG");
    Put32(out, 0);  // flags
    Put16(out, 0);  // priority
    Put16(out, 0);  // language
    Put32(out, 0);  // initial frames
    Put32(out, 1);  // scale
    Put32(out, rate);
    Put32(out, 0);  // start
    Put32(out, v.videoLength);
    Put32(out, v.largestVideoChunk);
    Put32(out, 0xFFFFFFFFu);  // quality: the default
    Put32(out, 0);            // sample size: varies
    PutRect(out, v.video.width, v.video.height);
    PutId(out, "strf");
    Put32(out, kBitmapInfoBytes);
    Put32(out, kBitmapInfoBytes);
    Put32(out, width);
    Put32(out, height);
    Put16(out, 1);   // planes
    Put16(out, 24);  // bits a pixel once decoded
    PutId(out, "MJPG");
    Put32(out, width * height * 3);
    Put32(out, 0);
    Put32(out, 0);
    Put32(out, 0);
    Put32(out, 0);

    // Stream 1: the sound, in blocks of the format.
    if (withAudio) {
        const AudioFormat& a = *v.audio;
        PutId(out, "LIST");
        Put32(out, kAudioListSize);
        PutId(out, "strl");
        PutId(out, "strh");
        Put32(out, kStreamHeaderBytes);
        PutId(out, "auds");
        Put32(out, 0);  // handler
        Put32(out, 0);  // flags
        Put16(out, 0);
        Put16(out, 0);
        Put32(out, 0);                        // initial frames
        Put32(out, a.blockAlign);             // scale: a block ...
        Put32(out, a.averageBytesPerSecond);  // ... of the bytes a second
        Put32(out, 0);
        Put32(out, v.audioLength);
        Put32(out, v.largestAudioChunk);
        Put32(out, 0xFFFFFFFFu);
        Put32(out, a.blockAlign);
        PutRect(out, 0, 0);
        PutId(out, "strf");
        Put32(out, kWaveFormatBytes);
        Put16(out, a.formatTag);
        Put16(out, a.channels);
        Put32(out, a.samplesPerSecond);
        Put32(out, a.averageBytesPerSecond);
        Put16(out, a.blockAlign);
        Put16(out, a.bitsPerSample);
        Put16(out, 0);  // no extra format bytes
    }

    PutId(out, "LIST");
    Put32(out, v.moviSize);
    PutId(out, "movi");
    return out;
}

}  // namespace pv::avi::detail
