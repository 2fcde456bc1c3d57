// A renderer for the viewer control's tests: it keeps a copy of every frame
// it accepts, counts as initialised from the first picture that opens a
// sequence (as the real one), and refuses pushes on demand.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "viewercontrol/sinks/frame_renderer.h"

namespace pv::viewercontrol::testing {

class RecordingRenderer final : public FrameRenderer {
public:
    struct Frame {
        uint32_t sequence;
        uint8_t frameKind;
        std::string body;
    };

    void Start() override;
    void Uninitialize() override;
    bool Initialised() const override { return initialised_.load(); }
    bool Push(const StreamFrameHeader& header, std::shared_ptr<const VideoBody> body) override;
    void DropGroups(std::size_t keep) override;
    void ReleaseInUse() override { ++releases; }
    void StartOsd(std::string_view cameraName, int x, int y) override;
    void RemoveOsd() override { ++osdRemovals; }
    void SetMotionPercentage(uint8_t, const std::array<uint8_t, 3>&) override {}
    void SetDisplayOn(int16_t on) override { displayOn = on; }
    void SetHostWindow(window::Handle host) override { hostWindow = host; }
    window::Handle OwnPlayerWindow() const override { return 0; }
    void ApplyHostWindow(window::Handle host, int16_t width, int16_t height) override;

    // Captures give the pictures of `captures` in turn (rows of width x 3
    // bytes); none without them. User-interface thread.
    CaptureView Capture(int flag) override;
    CaptureView LastCapture() const override { return lastCapture_; }
    std::vector<std::vector<uint8_t>> captures;
    int captureWidth = 0;
    int captureHeight = 0;
    int captureCalls = 0;

    std::vector<Frame> frames() const;
    std::vector<std::string> osdNames() const;

    // Pushes are refused while set.
    std::atomic<bool> refuse{false};
    // Never becomes initialised while set.
    std::atomic<bool> neverInitialise{false};
    // Every push takes this long (a renderer stuck in its lock).
    std::atomic<int> pushDelayMs{0};
    std::atomic<int> pushesDone{0};
    // Called at every Uninitialize, on the calling thread.
    std::function<void()> onUninitialize;

    std::atomic<int> starts{0};
    std::atomic<int> uninitializes{0};
    std::atomic<int> refusals{0};
    std::atomic<int> releases{0};
    std::atomic<int> osdRemovals{0};
    std::atomic<int> dropAllCalls{0};
    std::atomic<int16_t> displayOn{-1};
    std::atomic<window::Handle> hostWindow{0};
    std::atomic<int> hostApplies{0};

private:
    std::atomic<bool> initialised_{false};
    CaptureView lastCapture_;
    mutable std::mutex mutex_;
    std::vector<Frame> frames_;
    std::vector<std::string> osdNames_;
};

}  // namespace pv::viewercontrol::testing
