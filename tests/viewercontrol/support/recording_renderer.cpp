/*
 * Stands in for a renderer by recording what it is given. Accepted frames and camera names are
 * kept under one mutex and handed out as copies, while the counters and switches are atomics that
 * a test can use from another thread. The capture members have no lock and belong to the
 * user-interface thread.
 */
#include "recording_renderer.h"

#include <thread>

#include "viewercontrol/render/picture_decoder.h"

namespace pv::viewercontrol::testing {

void RecordingRenderer::Start() {
    ++starts;
    initialised_ = false;
}

void RecordingRenderer::Uninitialize() {
    ++uninitializes;
    initialised_ = false;
    if (onUninitialize) {
        // Runs after the state is cleared, so the callback already sees Initialised() return
        // false.
        onUninitialize();
    }
}

bool RecordingRenderer::Push(const StreamFrameHeader& header,
                             std::shared_ptr<const VideoBody> body) {
    // Sleeps before taking the mutex, so a slow push does not block frames() or osdNames().
    std::this_thread::sleep_for(std::chrono::milliseconds(pushDelayMs.load()));
    // Counts refused pushes too; a refused one neither initialises the renderer nor is kept.
    ++pushesDone;
    if (refuse) {
        ++refusals;
        return false;
    }
    const auto data = body->data();
    if (!neverInitialise && header.codec == 0 && OpensSequence(data)) {
        initialised_ = true;
    }
    std::lock_guard lock(mutex_);
    frames_.push_back({header.sequence, header.frameKind, std::string(data.begin(), data.end())});
    return true;
}

FrameRenderer::CaptureView RecordingRenderer::Capture(int) {
    if (captures.empty()) {
        return {};
    }
    const std::vector<uint8_t>& picture =
        captures[static_cast<std::size_t>(captureCalls++) % captures.size()];
    lastCapture_ = {picture, static_cast<int32_t>(picture.size()), captureWidth, captureHeight};
    return lastCapture_;
}

void RecordingRenderer::DropGroups(std::size_t keep) {
    if (keep == 0) {
        ++dropAllCalls;
    }
}

void RecordingRenderer::StartOsd(std::string_view cameraName, int, int) {
    std::lock_guard lock(mutex_);
    osdNames_.emplace_back(cameraName);
}

void RecordingRenderer::ApplyHostWindow(window::Handle host, int16_t, int16_t) {
    hostWindow = host;
    ++hostApplies;
}

std::vector<RecordingRenderer::Frame> RecordingRenderer::frames() const {
    std::lock_guard lock(mutex_);
    return frames_;
}

std::vector<std::string> RecordingRenderer::osdNames() const {
    std::lock_guard lock(mutex_);
    return osdNames_;
}

}  // namespace pv::viewercontrol::testing
