// The renderer of a control that has no player to show pictures with: it
// takes every frame and lets it go at once, and counts as initialised from
// the first MPEG-4 picture that opens a sequence (begins with a video object
// or visual object sequence start code), as a player's renderer does.
#pragma once

#include <atomic>

#include "viewercontrol/render/frame_renderer.h"

namespace pv::viewercontrol {

class PlayerlessRenderer final : public FrameRenderer {
public:
    void Start() override { initialised_ = false; }
    void Uninitialize() override { initialised_ = false; }
    bool Initialised() const override { return initialised_.load(); }
    bool Push(const StreamFrameHeader& header, std::shared_ptr<const VideoBody> body) override;
    void DropGroups(std::size_t) override {}
    void ReleaseInUse() override {}
    void StartOsd(std::string_view, int, int) override {}
    void RemoveOsd() override {}
    void SetMotionPercentage(uint8_t, const std::array<uint8_t, 3>&) override {}
    void SetDisplayOn(int16_t) override {}
    void SetHostWindow(window::Handle) override {}
    window::Handle OwnPlayerWindow() const override { return 0; }
    void ApplyHostWindow(window::Handle, int16_t, int16_t) override {}

private:
    std::atomic<bool> initialised_{false};
};

// True when an MPEG-4 picture begins with 00 00 01 00 or 00 00 01 B3.
bool OpensSequence(std::span<const uint8_t> picture);

}  // namespace pv::viewercontrol
