// Decoding speed of the codec against ffmpeg's MPEG-4 decoder on the same
// streams, on one core, side by side in one run:
//
//   decode    our decode (in this process, through the decoder's interface,
//             into a packed 4:2:2 surface) / ffmpeg -threads 1 -benchmark
//             (its decode processor time, not its process start);
//   mode 5    what our deblocking (post-filter mode 5, the viewer's) adds to
//             our decode, as a share of the decode; ffmpeg's pp=hb/vb share
//             of its own decode beside it;
//   mode 9    our decode with deblocking and deringing / ffmpeg with
//             pp=hb/vb/dr;
//   m4vdecode the whole run of the codec's tool (process start, reading,
//             decoding, writing raw video to /dev/null; its processor time)
//             / ffmpeg's decode time.
//
// Each stream is measured in ROUNDS interleaved rounds (ours, then ffmpeg's,
// for every figure in turn); each figure is the min / median / max of the
// rounds' ratios. The summary gives, per figure, the min / median / max of
// the streams' medians.
//
//   codec_decode_bench M4VDECODE [--rounds N] STREAM.m4v...
//
// bench/codec_decode/run.sh makes the streams and runs it.
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "child_process.h"
#include "codec/elementary_stream_decode.h"
#include "ffmpeg_runner.h"

namespace {

namespace fs = std::filesystem;

double ProcessSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Processor time (user and system) of the children reaped so far.
double ChildrenSeconds() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    const auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Our decode of the whole stream with a post-filter mode: its processor
// time, or -1 when a picture failed.
double OurDecodeSeconds(const std::vector<uint8_t>& stream, int8_t mode) {
    const double start = ProcessSeconds();
    const auto decoded = pv::codec::DecodeElementaryStream(stream, {mode, false});
    const double seconds = ProcessSeconds() - start;
    return decoded.error.empty() && decoded.failedCalls == 0 ? seconds : -1;
}

// The tool's whole run into /dev/null: its processor time, or -1.
double ToolSeconds(const std::string& tool, const fs::path& stream) {
    const double before = ChildrenSeconds();
    const int status = pv::testkit::Run({tool, stream.string(), "/dev/null"}, {.quiet = true});
    return status == 0 ? ChildrenSeconds() - before : -1;
}

struct Spread {
    double min = 0, median = 0, max = 0;
};

Spread SpreadOf(std::vector<double> v) {
    if (v.empty())
        return {};
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    const double median = n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    return {v.front(), median, v.back()};
}

// The figures of the benchmark, in print order.
enum Figure { kDecode, kMode5Ours, kMode5Ffmpeg, kMode9, kTool, kFigures };
constexpr const char* kNames[kFigures] = {"decode / ffmpeg", "mode 5 adds (ours)",
                                          "pp=hb/vb adds (ffmpeg)", "mode 9 / ffmpeg pp",
                                          "m4vdecode / ffmpeg"};
constexpr const char* kGoals[kFigures] = {"<= 1.2", "<= 0.5", "", "<= 1.2", ""};

void Print(const char* label, const Spread& s, const char* goal) {
    std::printf("  %-24s %6.2f / %6.2f / %6.2f  %s\n", label, s.min, s.median, s.max, goal);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: codec_decode_bench M4VDECODE [--rounds N] STREAM.m4v...\n");
        return 2;
    }
    const std::string tool = argv[1];
    int rounds = 3;
    std::vector<fs::path> streams;
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--rounds" && i + 1 < argc) {
            rounds = std::max(1, std::atoi(argv[++i]));
        } else {
            streams.emplace_back(arg);
        }
    }
    std::vector<double> medians[kFigures];
    for (const fs::path& path : streams) {
        const auto bytes = pv::codec::testing::ReadFile(path);
        std::vector<double> ratios[kFigures];
        for (int r = 0; r < rounds; ++r) {
            const double ours = OurDecodeSeconds(bytes, 0);
            const double theirs = pv::codec::testing::FfmpegDecodeSeconds(path);
            const double ours5 = OurDecodeSeconds(bytes, 5);
            const double theirs5 = pv::codec::testing::FfmpegDecodeSeconds(path, "pp=hb/vb");
            const double ours9 = OurDecodeSeconds(bytes, 9);
            const double theirs9 = pv::codec::testing::FfmpegDecodeSeconds(path, "pp=hb/vb/dr");
            const double whole = ToolSeconds(tool, path);
            if (std::min({ours, theirs, ours5, theirs5, ours9, theirs9, whole}) <= 0) {
                std::fprintf(stderr, "%s: a decode failed\n", path.c_str());
                return 1;
            }
            ratios[kDecode].push_back(ours / theirs);
            ratios[kMode5Ours].push_back((ours5 - ours) / ours);
            ratios[kMode5Ffmpeg].push_back((theirs5 - theirs) / theirs);
            ratios[kMode9].push_back(ours9 / theirs9);
            ratios[kTool].push_back(whole / theirs);
        }
        std::printf("%s (min / median / max of %d rounds)\n", path.filename().c_str(), rounds);
        for (int f = 0; f < kFigures; ++f) {
            const Spread s = SpreadOf(ratios[f]);
            Print(kNames[f], s, kGoals[f]);
            medians[f].push_back(s.median);
        }
    }
    std::printf("all %zu streams (min / median / max of the streams' medians)\n", streams.size());
    for (int f = 0; f < kFigures; ++f)
        Print(kNames[f], SpreadOf(medians[f]), kGoals[f]);
    return 0;
}
