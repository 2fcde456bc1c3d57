// Sixteen image controls, each fed by its own loopback family-2 camera at 30
// pictures a second (640 x 480), drawing into sixteen host panels: pictures
// handed to the pipeline and drawn per camera and second, pictures dropped,
// and the processor time the whole program used (in cores).
//
//   sixteen_cameras_bench [seconds=10] [cameras=16] [quality=5]
//   (quality: ffmpeg's -q:v, 1 best; 5 gives about 20 KB pictures, 1 about 29 KB)
#include <sys/resource.h>

#include <QWidget>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "imagecontrol/control/image_server.h"
#include "imagecontrol/frames/frame_pipeline.h"
#include "picture_kit.h"
#include "platform/window/qt_host.h"
#include "stream_camera.h"

namespace {

using namespace pv;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

double CpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 10;
    const int count = argc > 2 ? std::atoi(argv[2]) : 16;
    const int quality = argc > 3 ? std::atoi(argv[3]) : 5;
    window::Application app;
    const std::vector<std::string> pictures = testkit::PatternJpegs(30, 640, 480, quality);
    if (pictures.empty()) {
        std::fprintf(stderr, "no test pictures (ffmpeg)\n");
        return 1;
    }
    std::vector<std::unique_ptr<testkit::StreamCamera>> cameras;
    std::vector<std::unique_ptr<window::Panel>> panels;
    std::vector<std::unique_ptr<imagecontrol::ImageServer>> controls;
    for (int i = 0; i < count; ++i) {
        testkit::StreamCameraOptions o;
        o.pictures = pictures;
        o.interval = 33ms;
        cameras.push_back(std::make_unique<testkit::StreamCamera>(o));
        panels.push_back(std::make_unique<window::Panel>());
        panels.back()->widget()->resize(320, 240);
        panels.back()->widget()->show();
        auto control = std::make_unique<imagecontrol::ImageServer>(imagecontrol::ControlSettings{});
        const imagecontrol::ControlRecords& s = control->records();
        s.connection->RemoteHost.set("127.0.0.1");
        s.connection->RemotePort = cameras.back()->port();
        s.connection->Protocol = imagecontrol::kFamilyHttpMjpeg;
        s.connection->DisplayDelay = 0;  // every picture to the pipeline
        s.picture->OtherDC = 1;
        s.picture->PreviewhWnd = panels.back()->handle();
        s.picture->PreviewDC = window::GetDC(panels.back()->handle());
        s.picture->PreviewWidth = 320;
        s.picture->PreviewHeight = 240;
        controls.push_back(std::move(control));
    }
    for (auto& c : controls) {
        c->Run();
    }
    // Warm up, then measure.
    window::PumpUntil([] { return false; }, 2s);
    std::vector<uint64_t> sentBefore, drawnBefore, droppedBefore;
    std::vector<int32_t> countBefore;
    for (int i = 0; i < count; ++i) {
        sentBefore.push_back(cameras[i]->sentPictures().size());
        drawnBefore.push_back(controls[i]->records().frames->drawnFrames());
        droppedBefore.push_back(controls[i]->records().frames->droppedFrames());
    }
    const double cpuStart = CpuSeconds();
    const auto start = Clock::now();
    window::PumpUntil([] { return false; }, std::chrono::seconds(seconds));
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    const double cpu = CpuSeconds() - cpuStart;
    uint64_t sent = 0, drawn = 0, dropped = 0;
    double slowest = 1e9;
    for (int i = 0; i < count; ++i) {
        const uint64_t s = cameras[i]->sentPictures().size() - sentBefore[i];
        const uint64_t d = controls[i]->records().frames->drawnFrames() - drawnBefore[i];
        sent += s;
        drawn += d;
        dropped += controls[i]->records().frames->droppedFrames() - droppedBefore[i];
        slowest = std::min(slowest, static_cast<double>(d) / wall);
    }
    for (auto& c : controls) {
        c->Stop();
    }
    std::printf(
        "cameras %d, %.1f s: sent %.1f/s per camera, drawn %.1f/s per camera "
        "(slowest %.1f/s), dropped %llu, lost %lld, processor %.2f cores\n",
        count, wall, static_cast<double>(sent) / wall / count,
        static_cast<double>(drawn) / wall / count, slowest,
        static_cast<unsigned long long>(dropped),
        static_cast<long long>(sent) - static_cast<long long>(drawn), cpu / wall);
    controls.clear();
    panels.clear();
    cameras.clear();
    return 0;
}
