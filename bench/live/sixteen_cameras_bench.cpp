// Sixteen image controls, each fed by its own loopback family-2 camera (640 x
// 480, 30 pictures a second unless asked otherwise), drawing into sixteen host panels: pictures
// handed to the pipeline and drawn per camera and second, pictures dropped,
// and the processor time the whole program used (in cores).
//
// With "record", the same controls then record every camera into AVI files
// in a temporary folder, measured in the same run: pictures written per
// camera and second, and the processor time against the live pictures alone.
//
//   sixteen_cameras_bench [seconds=10] [cameras=16] [quality=5] [live|record]
//                         [pictures-per-second=30] [display-delay-ms=0]
//   (display delay: the least time between pictures a control hands to its
//   pipeline, as a host sets it; 0 hands on every picture)
//   (quality: ffmpeg's -q:v, 1 best; 5 gives about 20 KB pictures, 1 about 29 KB)
#include <sys/resource.h>

#include <QWidget>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "imagecontrol/control/image_server.h"
#include "imagecontrol/frames/frame_pipeline.h"
#include "picture_kit.h"
#include "platform/dispatch/dispatch.h"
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

// What one measured stretch saw, summed over the cameras.
struct Stretch {
    double wall = 0;
    double cpu = 0;
    uint64_t sent = 0, drawn = 0, dropped = 0, written = 0;
    double slowest = 1e9;  // drawn per second of the slowest camera
};

using Cameras = std::vector<std::unique_ptr<testkit::StreamCamera>>;
using Controls = std::vector<std::unique_ptr<imagecontrol::ImageServer>>;

uint64_t Written(const imagecontrol::ImageServer& control) {
    return control.records().recording->Writer->framesRecorded();
}

// Warms up for two seconds, then measures `seconds`.
Stretch Measure(int seconds, const Cameras& cameras, const Controls& controls) {
    window::PumpUntil([] { return false; }, 2s);
    const std::size_t count = controls.size();
    std::vector<uint64_t> sentBefore, drawnBefore, droppedBefore, writtenBefore;
    for (std::size_t i = 0; i < count; ++i) {
        sentBefore.push_back(cameras[i]->sentPictures().size());
        drawnBefore.push_back(controls[i]->records().frames->drawnFrames());
        droppedBefore.push_back(controls[i]->records().frames->droppedFrames());
        writtenBefore.push_back(Written(*controls[i]));
    }
    const double cpuStart = CpuSeconds();
    const auto start = Clock::now();
    window::PumpUntil([] { return false; }, std::chrono::seconds(seconds));
    Stretch r;
    r.wall = std::chrono::duration<double>(Clock::now() - start).count();
    r.cpu = CpuSeconds() - cpuStart;
    for (std::size_t i = 0; i < count; ++i) {
        const uint64_t drawn = controls[i]->records().frames->drawnFrames() - drawnBefore[i];
        r.sent += cameras[i]->sentPictures().size() - sentBefore[i];
        r.drawn += drawn;
        r.dropped += controls[i]->records().frames->droppedFrames() - droppedBefore[i];
        r.written += Written(*controls[i]) - writtenBefore[i];
        r.slowest = std::min(r.slowest, static_cast<double>(drawn) / r.wall);
    }
    return r;
}

void Print(const char* name, const Stretch& r, std::size_t count) {
    const double n = static_cast<double>(count);
    std::printf(
        "%s: cameras %zu, %.1f s: sent %.1f/s per camera, drawn %.1f/s per camera "
        "(slowest %.1f/s), written %.1f/s per camera, dropped %llu, lost %lld, "
        "processor %.2f cores\n",
        name, count, r.wall, static_cast<double>(r.sent) / r.wall / n,
        static_cast<double>(r.drawn) / r.wall / n, r.slowest,
        static_cast<double>(r.written) / r.wall / n, static_cast<unsigned long long>(r.dropped),
        static_cast<long long>(r.sent) - static_cast<long long>(r.drawn), r.cpu / r.wall);
}

// Asks `control` to record into `folder`, as a host does.
bool StartRecording(imagecontrol::ImageServer& control, const std::filesystem::path& folder) {
    dispatch::DispId path = 0, start = 0;
    return control.GetIDsOfNames("NormalFilePath", path) == dispatch::S_OK &&
           control.GetIDsOfNames("StartRecording", start) == dispatch::S_OK &&
           dispatch::PutProperty(control, path, dispatch::Variant::BStr(folder.string())) ==
               dispatch::S_OK &&
           dispatch::InvokeMethod(control, start, {}, nullptr) == dispatch::S_OK;
}

}  // namespace

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 10;
    const int count = argc > 2 ? std::atoi(argv[2]) : 16;
    const int quality = argc > 3 ? std::atoi(argv[3]) : 5;
    const bool record = argc > 4 && std::string(argv[4]) == "record";
    const int rate = argc > 5 ? std::atoi(argv[5]) : 30;
    if (rate < 1 || rate > 100) {
        std::fprintf(stderr, "1 to 100 pictures a second\n");
        return 2;
    }
    const int displayDelay = argc > 6 ? std::atoi(argv[6]) : 0;
    if (displayDelay < 0) {
        std::fprintf(stderr, "a display delay of 0 ms or more\n");
        return 2;
    }
    window::Application app;
    const std::vector<std::string> pictures = testkit::PatternJpegs(30, 640, 480, quality);
    if (pictures.empty()) {
        std::fprintf(stderr, "no test pictures (ffmpeg)\n");
        return 1;
    }
    Cameras cameras;
    std::vector<std::unique_ptr<window::Panel>> panels;
    Controls controls;
    for (int i = 0; i < count; ++i) {
        testkit::StreamCameraOptions o;
        o.pictures = pictures;
        o.interval = std::chrono::milliseconds(1000 / rate);
        cameras.push_back(std::make_unique<testkit::StreamCamera>(o));
        panels.push_back(std::make_unique<window::Panel>());
        panels.back()->widget()->resize(320, 240);
        panels.back()->widget()->show();
        auto control = std::make_unique<imagecontrol::ImageServer>(imagecontrol::ControlSettings{});
        const imagecontrol::ControlRecords& s = control->records();
        s.connection->RemoteHost.set("127.0.0.1");
        s.connection->RemotePort = cameras.back()->port();
        s.connection->Protocol = imagecontrol::kFamilyHttpMjpeg;
        s.connection->DisplayDelay = displayDelay;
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
    const Stretch live = Measure(seconds, cameras, controls);
    Print("live", live, controls.size());

    if (record) {
        std::string folderTemplate =
            (std::filesystem::temp_directory_path() / "pv-record-bench-XXXXXX").string();
        if (::mkdtemp(folderTemplate.data()) == nullptr) {
            std::fprintf(stderr, "no temporary folder\n");
            return 1;
        }
        const std::filesystem::path folder(folderTemplate);
        for (std::size_t i = 0; i < controls.size(); ++i) {
            const std::filesystem::path own = folder / std::to_string(i);
            std::filesystem::create_directory(own);
            if (!StartRecording(*controls[i], own)) {
                std::fprintf(stderr, "recording not started\n");
                return 1;
            }
        }
        const Stretch recording = Measure(seconds, cameras, controls);
        Print("recording", recording, controls.size());
        const double liveCores = live.cpu / live.wall;
        const double recordCores = recording.cpu / recording.wall;
        std::printf("recording/live: processor %.3f (%+.1f %%), drawn %.3f, written/drawn %.3f\n",
                    recordCores / liveCores, (recordCores / liveCores - 1) * 100,
                    (static_cast<double>(recording.drawn) / recording.wall) /
                        (static_cast<double>(live.drawn) / live.wall),
                    static_cast<double>(recording.written) / static_cast<double>(recording.drawn));
        for (auto& c : controls) {
            c->Stop();
        }
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    for (auto& c : controls) {
        c->Stop();
    }
    controls.clear();
    panels.clear();
    cameras.clear();
    return 0;
}
