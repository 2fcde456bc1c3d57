// Decoding speed: the 640x480 and 720x576 streams decoded on one core by our
// decoder (through its interface, into a packed 4:2:2 surface) and by
// `ffmpeg -threads 1 -benchmark`, side by side in the same run.
//
//   codec_decode_bench [frames] [repeats]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "child_process.h"
#include "codec/elementary_stream_decode.h"
#include "ffmpeg_runner.h"

namespace {

using pv::testkit::TempFolder;

struct Stream {
    const char* name;
    const char* source;
    const char* args;
    int8_t filterMode;  // decode-region mode: 5 is the viewer's deblocking
};

}  // namespace

int main(int argc, char** argv) {
    const int frames = argc > 1 ? std::max(10, std::atoi(argv[1])) : 250;
    const int repeats = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    const Stream streams[] = {
        {"640x480 I/P", "testsrc2=size=640x480:rate=25", "-g 25 -q:v 4", 0},
        {"720x576 I/P/B", "testsrc2=size=720x576:rate=25", "-g 25 -bf 2 -q:v 4", 0},
        {"720x576 deblock", "testsrc2=size=720x576:rate=25", "-g 25 -bf 2 -q:v 4", 5},
    };
    TempFolder dir;
    std::printf("%-16s %10s %12s %12s %8s\n", "stream", "frames", "ours fps", "ffmpeg fps",
                "ratio");
    for (const Stream& s : streams) {
        const auto path = dir.path() / "s.m4v";
        if (!pv::codec::testing::EncodeWithFfmpeg(s.source, frames, s.args, path)) {
            std::fprintf(stderr, "ffmpeg could not make the %s stream\n", s.name);
            return 1;
        }
        const auto bytes = pv::testkit::ReadBytes(path);
        double best = 1e9;
        for (int r = 0; r < repeats; ++r) {
            const auto start = std::chrono::steady_clock::now();
            const auto decoded = pv::codec::DecodeElementaryStream(bytes, {s.filterMode, false});
            const double secs =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            if (!decoded.error.empty() || decoded.failedCalls != 0) {
                std::fprintf(stderr, "decode failed: %s\n", decoded.error.c_str());
                return 1;
            }
            best = std::min(best, secs);
        }
        double ffBest = 1e9;
        for (int r = 0; r < repeats; ++r) {
            const double secs = pv::codec::testing::FfmpegDecodeSeconds(path);
            if (secs > 0)
                ffBest = std::min(ffBest, secs);
        }
        const double ours = frames / best;
        const double theirs = frames / ffBest;
        std::printf("%-16s %10d %12.1f %12.1f %8.2f\n", s.name, frames, ours, theirs,
                    theirs / ours);
    }
    std::printf(
        "ratio = ffmpeg fps / our fps (1.0 = as fast as ffmpeg); the deblock row runs\n"
        "our post-filter (mode 5, as the viewer configures it), ffmpeg none\n");
    return 0;
}
