// The viewer control's video, side by side with ffmpeg in one run.
//
// 1. Decoding alone, one core, on the kit camera's streams (320 x 240,
//    640 x 480, 704 x 576; 250 pictures, a key frame a second): our decoder
//    as the renderer calls it (into the player's 24-bit surface) without
//    post-filter, with the viewer's deblocking (mode 5) and with deblocking
//    and deringing (mode 9); ffmpeg -threads 1 into nothing, into 24-bit
//    pictures as ours (-vf format=bgr24), and with its own deblocking and
//    deringing (-vf pp=hb/vb/dr).
// 2. Live: one control, then N controls (default 16), each showing its own
//    loopback MPEG-4 camera (640 x 480, 25 pictures a second) in a 320 x 240
//    panel with the viewer's post-filter: processor time of the whole
//    program in cores (the cameras run in it too), and pictures shown per
//    second per control; beside it the cores ffmpeg would need to decode and
//    post-process the same pictures.
//
//   viewer_video_bench [seconds=10] [controls=16]
#include <sys/resource.h>
#include <time.h>

#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <vector>

#include "ffmpeg_runner.h"
#include "mpeg4_camera.h"
#include "platform/player/player.h"
#include "platform/window/qt_host.h"
#include "viewercontrol/control/zel_viewer.h"
#include "viewercontrol/control/zelviewer_members.h"
#include "viewercontrol/render/video_render.h"

namespace {

using namespace pv;
using namespace std::chrono_literals;
using dispatch::Variant;
using viewercontrol::dispid::SetBasePortNumber;
using viewercontrol::dispid::SetClientCookie;
using viewercontrol::dispid::SetImageSizeEx;
using viewercontrol::dispid::SetRemoteIP;
using viewercontrol::dispid::SetStreamPortNumber;

// User plus system time of the whole process, over its threads together, so the difference of two
// calls can exceed the wall time between them.
double ProcessSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Processor time of the calling thread alone: waiting is not counted, and neither is work done on
// another thread.
double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// Processor seconds our decoder takes for the pictures on this thread, the
// best of `repeats`, as the renderer decodes them (the first sets up).
double OurDecodeSeconds(const std::vector<testkit::Mpeg4Picture>& pictures, int width, int height,
                        int8_t postFilter, int repeats) {
    double best = 1e9;
    // Rows are packed without padding, so the stride handed to the decoder below is exactly width
    // * 3, for example 1920 bytes at 640 pixels.
    std::vector<uint8_t> surface(static_cast<std::size_t>(width) * height * 3);
    // The pictures with the spare bytes a video body carries.
    std::vector<std::vector<uint8_t>> bodies;
    // Built once ahead of the timed loops, so that copying and allocating stay out of the result.
    for (const auto& p : pictures) {
        std::vector<uint8_t> body(p.bytes.begin(), p.bytes.end());
        // The 128 added bytes are zeros behind the picture. The span passed to the decoder ends at
        // the picture's own size, so they are never counted as data.
        body.resize(body.size() + 128);
        bodies.push_back(std::move(body));
    }
    for (int r = 0; r < repeats; ++r) {
        // Each repeat starts with a new decoder, made before the clock is read, so no state
        // carries over from the run before.
        auto decoder = viewercontrol::MakeMpeg4Decoder(postFilter);
        const double start = ThreadSeconds();
        for (std::size_t i = 0; i < pictures.size(); ++i) {
            const std::span<const uint8_t> picture(bodies[i].data(), pictures[i].bytes.size());
            // The sequence header is looked for in the first picture and the output format set
            // before anything is decoded. Both fall inside the measured time.
            if (i == 0) {
                decoder->FindSequenceHeader(picture);
                decoder->Configure(player::kSurfaceFormat);
            }
            decoder->DecodePicture(picture, surface.data(), width * 3);
        }
        // Other load on the machine can only lengthen a run, so the shortest one is the closest to
        // the decoder's own cost.
        best = std::min(best, ThreadSeconds() - start);
    }
    return best;
}

// Times that are not above zero are dropped. If no run gives a usable time the result stays 1e9,
// which prints as a huge number and makes our ratio to it 0.00.
double FfmpegBest(const std::filesystem::path& stream, const std::string& filter, int repeats) {
    double best = 1e9;
    for (int r = 0; r < repeats; ++r) {
        const double s = codec::testing::FfmpegDecodeSeconds(stream, filter);
        if (s > 0) {
            best = std::min(best, s);
        }
    }
    return best;
}

// Rates are per second of measured wall time; `cores` is processor seconds divided by wall
// seconds.
struct LiveResult {
    double cores = 0;
    double meanShown = 0;  // pictures shown per second per control
    // The rate of the control that showed the fewest, since a mean can hide one that starves.
    double slowestShown = 0;
    double sentPerCamera = 0;
};

// Builds `count` sets of camera, panel and control, lets them run in, then takes the counters
// before and after the measured time and works from the differences. `count` must be at least 1,
// as the means divide by it.
LiveResult Live(int count, int seconds, const std::vector<testkit::Mpeg4Picture>& pictures) {
    std::vector<std::unique_ptr<testkit::Mpeg4Camera>> cameras;
    std::vector<std::unique_ptr<window::Panel>> panels;
    // Sized in advance because each factory below stores its renderer by index through a reference
    // to this vector.
    std::vector<std::shared_ptr<viewercontrol::CVideoRender>> renderers(count);
    std::vector<std::unique_ptr<viewercontrol::ZelViewer>> controls;
    for (int i = 0; i < count; ++i) {
        testkit::Mpeg4CameraOptions o;
        o.pictures = pictures;
        o.cookie = "123456789012345";
        // 1000 / 40 gives the 25 pictures a second.
        o.interval = 40ms;
        // The 250 pictures last 10 seconds, less than the warm-up and a default run together (13
        // seconds), so the camera has to start over.
        o.loopPictures = true;
        cameras.push_back(std::make_unique<testkit::Mpeg4Camera>(o));
        panels.push_back(std::make_unique<window::Panel>());
        panels.back()->widget()->resize(320, 240);
        panels.back()->widget()->show();
        viewercontrol::ViewerServices services = viewercontrol::ViewerServices::Defaults();
        // Keeps a second reference to the renderer the control asks for, so that its picture
        // counter can be read from here. `i` is captured by value, since the loop variable has
        // moved on or is gone when a later call comes.
        services.makeRenderer = [&renderers, i](window::Handle owner) {
            renderers[static_cast<std::size_t>(i)] =
                std::make_shared<viewercontrol::CVideoRender>(owner);
            return renderers[static_cast<std::size_t>(i)];
        };
        auto control = std::make_unique<viewercontrol::ZelViewer>(services);
        dispatch::Variant ignored;
        dispatch::InvokeMethod(*control, SetRemoteIP, {Variant::BStr("127.0.0.1")}, &ignored);
        // Both ports are asked of the camera just made, which ties each control to its own camera.
        dispatch::InvokeMethod(*control, SetBasePortNumber,
                               {Variant::BStr(std::to_string(cameras.back()->controlPort()))},
                               &ignored);
        dispatch::InvokeMethod(*control, SetStreamPortNumber,
                               {Variant::BStr(std::to_string(cameras.back()->streamPort()))},
                               &ignored);
        // The same string as the camera's cookie above; change the two together.
        dispatch::InvokeMethod(*control, SetClientCookie, {Variant::BStr("123456789012345")},
                               &ignored);
        dispatch::InvokeMethod(
            *control, SetImageSizeEx,
            {Variant::I4(panels.back()->handle()), Variant::I2(320), Variant::I2(240)}, &ignored);
        control->ViewerOpen();
        controls.push_back(std::move(control));
    }
    // The condition never holds, so only the time limit ends the wait. Connecting and the first
    // pictures stay out of the measurement this way.
    window::PumpUntil([] { return false; }, 3s);  // warm up
    std::vector<uint64_t> shownBefore;
    std::vector<std::size_t> sentBefore;
    for (int i = 0; i < count; ++i) {
        // Empty when the control has not asked for a renderer; its count is then taken as 0 here
        // and at the end.
        const auto& r = renderers[static_cast<std::size_t>(i)];
        shownBefore.push_back(r ? r->picturesShown() : 0);
        sentBefore.push_back(cameras[static_cast<std::size_t>(i)]->sentVideo().size());
    }
    const double cpuStart = ProcessSeconds();
    const auto start = std::chrono::steady_clock::now();
    window::PumpUntil([] { return false; }, std::chrono::seconds(seconds));
    // The time that really passed, which can be longer than the seconds asked for, is what the
    // rates are divided by.
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    LiveResult result;
    // For example 15 processor seconds in 10 seconds of wall time are 1.5 cores. It is read before
    // the counters are gathered, so that work is not charged to the run.
    result.cores = (ProcessSeconds() - cpuStart) / wall;
    result.slowestShown = 1e9;
    double sent = 0;
    for (int i = 0; i < count; ++i) {
        const auto& r = renderers[static_cast<std::size_t>(i)];
        const double shown = static_cast<double>((r ? r->picturesShown() : 0) -
                                                 shownBefore[static_cast<std::size_t>(i)]) /
                             wall;
        // Adding each share builds the mean directly: 16 controls at 25 a second add 25 / 16 each
        // and end at 25.
        result.meanShown += shown / count;
        result.slowestShown = std::min(result.slowestShown, shown);
        sent += static_cast<double>(cameras[static_cast<std::size_t>(i)]->sentVideo().size() -
                                    sentBefore[static_cast<std::size_t>(i)]) /
                wall / count;
    }
    result.sentPerCamera = sent;
    // Every control is closed while its panel, renderer and camera still exist.
    for (auto& c : controls) {
        c->ViewerClose();
    }
    // The order matters: the controls hold factories that refer to `renderers` and were given the
    // panels' handles, so they go first, and the cameras that feed them go last.
    controls.clear();
    renderers.clear();
    panels.clear();
    cameras.clear();
    return result;
}

}  // namespace

int main(int argc, char** argv) {
    // Text that is not a number reads as 0 and is raised to the minimum, here 2 seconds and below
    // 1 control.
    const int seconds = argc > 1 ? std::max(2, std::atoi(argv[1])) : 10;
    const int count = argc > 2 ? std::max(1, std::atoi(argv[2])) : 16;
    constexpr int kRepeats = 3;
    // Qt needs its application object before the first widget, and Live() creates widgets.
    window::Application app;
    codec::testing::TempDir folder;

    std::printf("Decoding alone, one core, 250 pictures (processor seconds, best of %d)\n",
                kRepeats);
    std::printf("%-9s %8s %8s %8s %8s %8s %8s | %7s %7s %8s %8s\n", "stream", "ours", "ours+5",
                "ours+9", "ffmpeg", "ff+bgr", "ff+pp", "decode", "to24", "filter5", "9/pp");
    struct Size {
        int width, height;
    };
    std::vector<testkit::Mpeg4Picture> vga;
    double vgaPpPerPicture = 0;
    for (const Size size : {Size{320, 240}, Size{640, 480}, Size{704, 576}}) {
        const auto pictures = testkit::PatternMpeg4Pictures(250, size.width, size.height, 25);
        if (pictures.empty()) {
            std::fprintf(stderr, "ffmpeg could not make the %dx%d stream\n", size.width,
                         size.height);
            return 1;
        }
        // The same name serves every size; opening it for writing discards the stream of the pass
        // before.
        const auto stream = folder.path() / "camera.m4v";
        {
            // The inner block closes the file, so the stream is completely written before ffmpeg
            // opens it.
            std::ofstream out(stream, std::ios::binary);
            for (const auto& p : pictures) {
                out << p.bytes;
            }
        }
        const double ours = OurDecodeSeconds(pictures, size.width, size.height, 0, kRepeats);
        const double ours5 = OurDecodeSeconds(pictures, size.width, size.height, 5, kRepeats);
        const double ours9 = OurDecodeSeconds(pictures, size.width, size.height, 9, kRepeats);
        const double ff = FfmpegBest(stream, {}, kRepeats);
        const double ffBgr = FfmpegBest(stream, "format=bgr24", kRepeats);
        const double ffPp = FfmpegBest(stream, "pp=hb/vb/dr", kRepeats);
        // As an example of filter5, 1.0 s plain and 1.4 s with mode 5 print as 0.40x.
        std::printf("%4dx%-4d %8.3f %8.3f %8.3f %8.3f %8.3f %8.3f | %6.2fx %6.2fx %7.2fx %7.2fx\n",
                    size.width, size.height, ours, ours5, ours9, ff, ffBgr, ffPp, ours / ff,
                    ours / ffBgr, (ours5 - ours) / ours, ours9 / ffPp);
        // The live part uses this size, so its pictures are kept along with ffmpeg's
        // post-processing time for one of them: 1.0 s for 250 pictures is 0.004 s each.
        if (size.width == 640) {
            vga = pictures;
            vgaPpPerPicture = ffPp / static_cast<double>(pictures.size());
        }
    }
    std::printf(
        "decode = ours / ffmpeg into nothing (goal <= 1.2); to24 = ours / ffmpeg into 24-bit\n"
        "pictures, as ours always writes the player's 24-bit picture; filter5 = time the viewer's\n"
        "post-filter adds, as a share of our decode (goal <= 0.5); 9/pp = ours with deblocking\n"
        "and deringing / ffmpeg with pp=hb/vb/dr.\n\n");

    std::printf("Live, 640x480 cameras at 25 pictures a second, %d s each\n", seconds);
    std::printf("%-9s %8s %12s %12s %10s %12s\n", "controls", "cores", "shown/s", "slowest/s",
                "sent/s", "ffmpeg cores");
    // One control first as the baseline; with controls=1 both passes measure the same thing.
    for (const int n : {1, count}) {
        const LiveResult r = Live(n, seconds, vga);
        // Pictures a second times seconds a picture gives cores: 25 x 16 x 0.004 is 1.6.
        const double ffmpegCores = r.sentPerCamera * n * vgaPpPerPicture;
        std::printf("%-9d %8.2f %12.1f %12.1f %10.1f %12.2f  (ratio %.2f)\n", n, r.cores,
                    r.meanShown, r.slowestShown, r.sentPerCamera, ffmpegCores,
                    r.cores / ffmpegCores);
    }
    std::printf(
        "cores: the whole program (controls, player windows and the loopback cameras);\n"
        "ffmpeg cores: what ffmpeg -threads 1 -vf pp=hb/vb/dr needs for the pictures sent.\n"
        "Goal: sixteen VGA cameras on under two cores.\n");
    return 0;
}
