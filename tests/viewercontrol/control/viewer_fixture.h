// A ZelViewer for the control's tests: a recording renderer for each open,
// message boxes and the folder browser recorded instead of shown, quick
// channel timings, and calls by DISPID as a host makes them.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/dispatch/dispatch.h"
#include "recording_renderer.h"
#include "recording_sink.h"
#include "stream_pictures.h"
#include "viewercontrol/control/zel_viewer.h"
#include "viewercontrol/control/zelviewer_members.h"
#include "waits.h"

namespace pv::viewercontrol::testing {

using testkit::RecordingSink;

class ViewerFixture {
public:
    using MakeRenderer = std::function<std::shared_ptr<FrameRenderer>(window::Handle owner)>;

    // A recording renderer for each open, or the renderers `makeRenderer`
    // makes.
    // `clock`: the recorder's clock (nothing: the system's).
    explicit ViewerFixture(ChannelTimings timings = QuickTimings(), MakeRenderer makeRenderer = {},
                           std::function<LocalMoment()> clock = {});
    ~ViewerFixture();

    ZelViewer& viewer() { return *viewer_; }
    // Releases the control as a host does.
    void Release() { viewer_.reset(); }
    RecordingSink& sink() { return *sink_; }
    // The renderer of the latest open.
    std::shared_ptr<RecordingRenderer> renderer() const;

    dispatch::Variant Get(dispatch::DispId id);
    dispatch::HRESULT Put(dispatch::DispId id, dispatch::Variant value);
    dispatch::Variant Call(dispatch::DispId id, std::initializer_list<dispatch::Variant> args = {});
    uint32_t Status() const { return viewer_->StatusWord(); }

    // Sets address, ports and cookie for a camera on 127.0.0.1.
    void PointAt(uint16_t controlPort, uint16_t streamPort,
                 const std::string& cookie = "123456789012345");

    // Pumps the user-interface thread until the condition holds.
    static bool PumpUntil(const std::function<bool()>& condition,
                          std::chrono::milliseconds timeout = testkit::kPatience);

    struct Message {
        std::string text;
        std::thread::id thread;
    };
    std::vector<Message> messages() const;
    // What the folder browser and the snapshot's save dialog answer next
    // (nothing: cancelled).
    std::optional<std::string> folderAnswer;
    std::optional<std::string> snapshotAnswer;
    // The motion beep.
    std::function<void()> beep;
    // Called with the new renderer at every open.
    std::function<void(RecordingRenderer&)> onRenderer;

private:
    std::unique_ptr<ZelViewer> viewer_;
    std::shared_ptr<RecordingSink> sink_ = std::make_shared<RecordingSink>();
    mutable std::mutex mutex_;
    std::shared_ptr<RecordingRenderer> renderer_;
    std::vector<Message> messages_;
};

}  // namespace pv::viewercontrol::testing
