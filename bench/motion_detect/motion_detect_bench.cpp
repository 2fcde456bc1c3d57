// The viewer control's motion check on a still scene against its own decode
// (post-filter mode 5, as the control shows pictures), side by side in one
// run: the processor time of one check (compare and keep the reference) as
// a share of the decode time of one picture. A camera checks far less often
// than it decodes, but the check runs on the user-interface thread.
//
// The stream: 640 x 480 colour bars with a little sensor-like noise (every
// picture differs slightly, none by enough to be motion), made by ffmpeg's
// MPEG-4 encoder. Each round decodes the whole stream, then checks every
// decoded picture against the one before; the figures are min / median /
// max of the rounds' ratios.
//
//   motion_detect_bench [--rounds N] [--pictures N]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "codec/elementary_stream_decode.h"
#include "ffmpeg_runner.h"
#include "viewercontrol/motion/motion_detect.h"

namespace {

double ProcessSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

struct Spread {
    double min = 0, median = 0, max = 0;
};

Spread SpreadOf(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return {v.front(), n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2, v.back()};
}

// Decoded pictures as the capture gives them: B, G, R rows, bottom line
// first.
std::vector<std::vector<uint8_t>> CapturedPictures(const pv::codec::DecodedStream& decoded) {
    std::vector<std::vector<uint8_t>> pictures;
    std::vector<uint8_t> topDown;
    const std::size_t row = static_cast<std::size_t>(decoded.width) * 3;
    for (const auto& frame : decoded.frames) {
        pv::codec::FrameToBgr24(frame, decoded.width, decoded.height, topDown);
        std::vector<uint8_t> bottomUp(topDown.size());
        for (int y = 0; y < decoded.height; ++y) {
            std::copy_n(
                topDown.begin() + static_cast<std::ptrdiff_t>(y * row), row,
                bottomUp.begin() + static_cast<std::ptrdiff_t>((decoded.height - 1 - y) * row));
        }
        pictures.push_back(std::move(bottomUp));
    }
    return pictures;
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = 3;
    int pictureCount = 100;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string arg = argv[i];
        if (arg == "--rounds") {
            rounds = std::max(1, std::atoi(argv[i + 1]));
        } else if (arg == "--pictures") {
            pictureCount = std::max(3, std::atoi(argv[i + 1]));
        }
    }
    pv::codec::testing::TempDir folder;
    const auto path = folder.path() / "still.m4v";
    if (!pv::codec::testing::EncodeWithFfmpeg("smptebars=size=640x480:rate=25,noise=alls=6:allf=t",
                                              pictureCount, "-q:v 4 -g 50", path)) {
        std::fprintf(stderr, "ffmpeg could not make the stream\n");
        return 1;
    }
    const auto stream = pv::codec::testing::ReadFile(path);
    const auto decoded = pv::codec::DecodeElementaryStream(stream, {5, true});
    if (!decoded.error.empty() || decoded.frames.size() < 2) {
        std::fprintf(stderr, "the stream did not decode: %s\n", decoded.error.c_str());
        return 1;
    }
    const auto pictures = CapturedPictures(decoded);
    const int width = decoded.width;
    const int height = decoded.height;

    std::vector<double> ratios, decodeTimes, checkTimes;
    int motionSeen = 0;
    for (int r = 0; r < rounds; ++r) {
        double start = ProcessSeconds();
        const auto again = pv::codec::DecodeElementaryStream(stream, {5, false});
        const double decodePerPicture = (ProcessSeconds() - start) / again.frameCount;

        // As the control does: each picture captured into the detector's
        // buffer (not timed: the capture is the renderer's), then checked.
        pv::viewercontrol::MotionDetector detector;
        double checkSeconds = 0;
        for (std::size_t i = 0; i < pictures.size(); ++i) {
            std::copy(pictures[i].begin(), pictures[i].end(), detector.picture().begin());
            start = ProcessSeconds();
            const bool moved = detector.Detect(width, height, 5, {});
            if (i > 0) {
                checkSeconds += ProcessSeconds() - start;
                motionSeen += moved ? 1 : 0;
            }
        }
        const double checkPerPicture = checkSeconds / static_cast<double>(pictures.size() - 1);
        ratios.push_back(checkPerPicture / decodePerPicture);
        decodeTimes.push_back(decodePerPicture);
        checkTimes.push_back(checkPerPicture);
    }
    const Spread s = SpreadOf(ratios);
    std::printf("%dx%d, %zu pictures, %d rounds; motion found %d times (a still scene: 0)\n", width,
                height, pictures.size(), rounds, motionSeen);
    std::printf(
        "  motion check / mode-5 decode of one picture: %.2f / %.2f / %.2f %%  (goal < 1 %%)\n",
        100 * s.min, 100 * s.median, 100 * s.max);
    const Spread d = SpreadOf(decodeTimes);
    const Spread c = SpreadOf(checkTimes);
    std::printf("  (one decode %.0f / %.0f / %.0f us, one check %.0f / %.0f / %.0f us)\n",
                1e6 * d.min, 1e6 * d.median, 1e6 * d.max, 1e6 * c.min, 1e6 * c.median, 1e6 * c.max);
    return 0;
}
