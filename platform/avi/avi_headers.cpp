/*
 * Builds the front of an AVI file in memory, from the RIFF header up to the 'movi' code that the
 * media chunks follow. The list sizes are computed ahead from fixed chunk sizes, so they must
 * agree with the fields BuildHeaders appends, and MoviTypeOffset with the order of the lists. The
 * length depends only on whether there is sound, so a header built again with other counts fits
 * exactly over the first.
 */
#include "avi_headers.h"

#include <algorithm>

#include "pv/base/byte_writer.h"

namespace pv::avi::detail {

namespace {

constexpr uint32_t kMainHeaderBytes = 56;
constexpr uint32_t kStreamHeaderBytes = 56;
constexpr uint32_t kBitmapInfoBytes = 40;
constexpr uint32_t kWaveFormatBytes = 18;
// A stream list: 'strl', then the 'strh' and 'strf' chunks.
constexpr uint32_t kVideoListSize = 4 + 8 + kStreamHeaderBytes + 8 + kBitmapInfoBytes;
// Comes to 94 bytes, and the video list to 116; the 4 is the 'strl' code and each 8 a chunk's code
// and size.
constexpr uint32_t kAudioListSize = 4 + 8 + kStreamHeaderBytes + 8 + kWaveFormatBytes;

void PutId(std::vector<uint8_t>& out, std::string_view code) {
    base::AppendU32Le(out, FourCC(code));
}

// Left and top, then right and bottom; the casts keep the low 16 bits.
void PutRect(std::vector<uint8_t>& out, int32_t width, int32_t height) {
    base::AppendU16Le(out, 0);
    base::AppendU16Le(out, 0);
    base::AppendU16Le(out, static_cast<uint16_t>(width));
    base::AppendU16Le(out, static_cast<uint16_t>(height));
}

uint32_t HdrlSize(bool withAudio) {
    // A list's size excludes its own 'LIST' code and size field. Without sound this gives 4 + 8 +
    // 56 + 8 + 116 = 192, with sound 102 more, 294.
    return 4 + 8 + kMainHeaderBytes + 8 + kVideoListSize + (withAudio ? 8 + kAudioListSize : 0);
}

}  // namespace

uint64_t MoviTypeOffset(bool withAudio) {
    // The RIFF header takes 12 bytes, and each list's code and size 8: 'movi' starts at 220
    // without sound and at 322 with it.
    return 12 + 8 + HdrlSize(withAudio) + 8;
}

std::vector<uint8_t> BuildHeaders(const HeaderValues& v) {
    const bool withAudio = v.audio.has_value();
    // A rate of 0 would divide by zero below, so 30 stands in.
    const uint32_t rate = v.video.framesPerSecond == 0 ? 30 : v.video.framesPerSecond;
    const uint32_t width = static_cast<uint32_t>(v.video.width);
    const uint32_t height = static_cast<uint32_t>(v.video.height);
    std::vector<uint8_t> out;
    out.reserve(MoviTypeOffset(withAudio) + 4);

    PutId(out, "RIFF");
    base::AppendU32Le(out, v.riffSize);
    PutId(out, "AVI ");

    PutId(out, "LIST");
    base::AppendU32Le(out, HdrlSize(withAudio));
    PutId(out, "hdrl");

    PutId(out, "avih");
    base::AppendU32Le(out, kMainHeaderBytes);
    base::AppendU32Le(out, 1000000 / rate);  // microseconds a frame
    base::AppendU32Le(out, v.maxBytesPerSecond);
    base::AppendU32Le(out, 0);  // padding granularity
    base::AppendU32Le(out, (v.hasIndex ? kHasIndex : 0) | (withAudio ? kIsInterleaved : 0));
    base::AppendU32Le(out, v.videoLength);
    base::AppendU32Le(out, 0);  // initial frames
    base::AppendU32Le(out, withAudio ? 2 : 1);
    // Suggests a read buffer that holds the largest chunk of either stream.
    base::AppendU32Le(out, std::max(v.largestVideoChunk, v.largestAudioChunk));
    base::AppendU32Le(out, width);
    base::AppendU32Le(out, height);
    // Reserved fields that complete the 56 bytes.
    for (int i = 0; i < 4; ++i) {
        base::AppendU32Le(out, 0);
    }

    // Stream 0: the pictures, each a whole JPEG.
    PutId(out, "LIST");
    base::AppendU32Le(out, kVideoListSize);
    PutId(out, "strl");
    PutId(out, "strh");
    base::AppendU32Le(out, kStreamHeaderBytes);
    PutId(out, "vids");
    PutId(out, "MJPG");
    base::AppendU32Le(out, 0);  // flags
    base::AppendU16Le(out, 0);  // priority
    base::AppendU16Le(out, 0);  // language
    base::AppendU32Le(out, 0);  // initial frames
    // Rate over scale is the frames a second, so the stream's length counts frames.
    base::AppendU32Le(out, 1);  // scale
    base::AppendU32Le(out, rate);
    base::AppendU32Le(out, 0);  // start
    base::AppendU32Le(out, v.videoLength);
    base::AppendU32Le(out, v.largestVideoChunk);
    base::AppendU32Le(out, 0xFFFFFFFFu);  // quality: the default
    base::AppendU32Le(out, 0);            // sample size: varies
    PutRect(out, v.video.width, v.video.height);
    PutId(out, "strf");
    base::AppendU32Le(out, kBitmapInfoBytes);
    base::AppendU32Le(out, kBitmapInfoBytes);
    base::AppendU32Le(out, width);
    base::AppendU32Le(out, height);
    base::AppendU16Le(out, 1);   // planes
    base::AppendU16Le(out, 24);  // bits a pixel once decoded
    PutId(out, "MJPG");
    // The decoded picture's size: 640 by 480 gives 921600 bytes.
    base::AppendU32Le(out, width * height * 3);
    base::AppendU32Le(out, 0);
    base::AppendU32Le(out, 0);
    base::AppendU32Le(out, 0);
    base::AppendU32Le(out, 0);

    // Stream 1: the sound, in blocks of the format.
    if (withAudio) {
        const AudioFormat& a = *v.audio;
        PutId(out, "LIST");
        base::AppendU32Le(out, kAudioListSize);
        PutId(out, "strl");
        PutId(out, "strh");
        base::AppendU32Le(out, kStreamHeaderBytes);
        PutId(out, "auds");
        base::AppendU32Le(out, 0);  // handler
        base::AppendU32Le(out, 0);  // flags
        base::AppendU16Le(out, 0);
        base::AppendU16Le(out, 0);
        base::AppendU32Le(out, 0);                        // initial frames
        // Rate over scale is blocks a second: 16000 bytes a second in blocks of 2 give 8000. The
        // stream's length is read in the same blocks.
        base::AppendU32Le(out, a.blockAlign);             // scale: a block ...
        base::AppendU32Le(out, a.averageBytesPerSecond);  // ... of the bytes a second
        base::AppendU32Le(out, 0);
        base::AppendU32Le(out, v.audioLength);
        base::AppendU32Le(out, v.largestAudioChunk);
        base::AppendU32Le(out, 0xFFFFFFFFu);
        // A non-zero sample size marks blocks of a constant size, unlike the pictures' 0.
        base::AppendU32Le(out, a.blockAlign);
        PutRect(out, 0, 0);
        PutId(out, "strf");
        base::AppendU32Le(out, kWaveFormatBytes);
        base::AppendU16Le(out, a.formatTag);
        base::AppendU16Le(out, a.channels);
        base::AppendU32Le(out, a.samplesPerSecond);
        base::AppendU32Le(out, a.averageBytesPerSecond);
        base::AppendU16Le(out, a.blockAlign);
        base::AppendU16Le(out, a.bitsPerSample);
        base::AppendU16Le(out, 0);  // no extra format bytes
    }

    PutId(out, "LIST");
    // A RIFF list's size counts its type code, so this value has to include the four bytes of
    // 'movi'.
    base::AppendU32Le(out, v.moviSize);
    PutId(out, "movi");
    return out;
}

}  // namespace pv::avi::detail
