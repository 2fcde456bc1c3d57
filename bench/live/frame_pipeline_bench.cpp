// ProcessFrame on a 640 x 480 camera JPEG, drawn into a host panel: frames
// per second of one core, for a preview smaller than the picture (decoded at
// half size) and one of the picture's size, and with drawing off.
#include <benchmark/benchmark.h>

#include <QWidget>

#include <cstring>
#include <memory>

#include "imagecontrol/control/image_server.h"
#include "imagecontrol/frames/frame_pipeline.h"
#include "picture_kit.h"
#include "platform/window/qt_host.h"

namespace {

using namespace pv;
using namespace pv::imagecontrol;

struct Setup {
    Setup() {
        app = std::make_unique<window::Application>();
        const auto pictures = testkit::PatternJpegs(1, 640, 480);
        if (!pictures.empty()) {
            jpeg = pictures.front();
        }
    }
    std::unique_ptr<window::Application> app;
    std::string jpeg;
};

Setup& Shared() {
    static Setup setup;
    return setup;
}

void ProcessFrame640x480(benchmark::State& state) {
    Setup& setup = Shared();
    if (setup.jpeg.empty()) {
        state.SkipWithError("no test picture (ffmpeg)");
        return;
    }
    const int previewWidth = static_cast<int>(state.range(0));
    const int previewHeight = previewWidth * 3 / 4;
    window::Panel panel;
    panel.widget()->resize(previewWidth, previewHeight);
    ImageServer server(ControlSettings{});
    ServerState& s = server.state();
    s.Protocol = kFamilyGoform;  // the picture at the start of the frame buffer
    s.DrawImage = previewWidth > 0 ? 1 : 0;
    s.OtherDC = 1;
    s.PreviewhWnd = panel.handle();
    s.PreviewDC = window::GetDC(panel.handle());
    s.PreviewWidth = previewWidth;
    s.PreviewHeight = previewHeight;
    std::memcpy(s.Frames->frameBuffer().data(), setup.jpeg.data(), setup.jpeg.size());
    const auto length = static_cast<int32_t>(setup.jpeg.size());
    int frames = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(frames::ProcessFrame(s, length));
        if (++frames % 64 == 0) {
            window::ProcessEvents();  // the panel paints what it was handed
        }
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["jpeg_bytes"] = static_cast<double>(setup.jpeg.size());
    if (s.Frames->droppedFrames() != 0) {
        state.SkipWithError("frames were dropped");
    }
}
// Preview width: 320 (half-size decode), 640 (full size), 0 (drawing off).
BENCHMARK(ProcessFrame640x480)->Arg(320)->Arg(640)->Arg(0)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
