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

// The test pattern at two qualities: ffmpeg's -q:v 5 (about 20 KB) and 1
// (about 29 KB).
struct Setup {
    Setup() {
        app = std::make_unique<window::Application>();
        for (int quality : {5, 1}) {
            const auto pictures = testkit::PatternJpegs(1, 640, 480, quality);
            jpegs.push_back(pictures.empty() ? std::string() : pictures.front());
        }
    }
    std::unique_ptr<window::Application> app;
    std::vector<std::string> jpegs;
};

Setup& Shared() {
    static Setup setup;
    return setup;
}

void ProcessFrame640x480(benchmark::State& state) {
    Setup& setup = Shared();
    const std::string& jpeg = setup.jpegs.at(static_cast<std::size_t>(state.range(1)));
    if (jpeg.empty()) {
        state.SkipWithError("no test picture (ffmpeg)");
        return;
    }
    const int previewWidth = static_cast<int>(state.range(0));
    const int previewHeight = previewWidth * 3 / 4;
    window::Panel panel;
    panel.widget()->resize(previewWidth, previewHeight);
    ImageServer server(ControlSettings{});
    const ControlRecords& s = server.records();
    s.picture->DrawImage = previewWidth > 0 ? 1 : 0;
    s.picture->OtherDC = 1;
    s.picture->PreviewhWnd = panel.handle();
    s.picture->PreviewDC = window::GetDC(panel.handle());
    s.picture->PreviewWidth = previewWidth;
    s.picture->PreviewHeight = previewHeight;
    // The picture at the start of the frame buffer, as family 4 places it.
    std::memcpy(s.frames->frameBuffer().data(), jpeg.data(), jpeg.size());
    const auto length = static_cast<int32_t>(jpeg.size());
    int frames = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(s.frames->Process(0, length));
        if (++frames % 64 == 0) {
            window::ProcessEvents();  // the panel paints what it was handed
        }
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["jpeg_bytes"] = static_cast<double>(jpeg.size());
    if (s.frames->droppedFrames() != 0) {
        state.SkipWithError("frames were dropped");
    }
}
// Preview width: 320 (half-size decode), 640 (full size), 0 (drawing off);
// picture: 0 (about 20 KB), 1 (about 29 KB).
BENCHMARK(ProcessFrame640x480)->ArgsProduct({{320, 640, 0}, {0, 1}})->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
