// The image control object: one instance per camera that a host shows. Hosts
// reach it only through IImage by DISPID and hear from it only through
// _IImageEvents, fired on the window thread.
//
// The object is the composition root of the control: it owns the state
// records (control_records.h), the worker threads, the window, and the
// features that register the members (feature.h). It implements the session
// members of its own (Run, Stop, PutNewStatus, the destructor's bounded
// stop) and its window procedure; every other member belongs to a feature.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <stop_token>
#include <string>
#include <vector>

#include "imagecontrol/control/acquisition_loop.h"
#include "imagecontrol/control/control_records.h"
#include "imagecontrol/control/control_settings.h"
#include "imagecontrol/control/feature.h"
#include "imagecontrol/control/worker_set.h"
#include "platform/dispatch/control.h"
#include "platform/window/window.h"

namespace pv::imagecontrol {

class ImageServer final : public dispatch::Control, private FeatureHost {
public:
    // Creates the control with its window; call on the host's UI thread,
    // after the host's application object exists. `fetchers` picks the
    // acquisition thread's fetcher per camera family.
    explicit ImageServer(const ControlSettings& settings, FetcherLookup fetchers = FetcherFor);
    ImageServer() : ImageServer(ControlSettings::Load()) {}
    ~ImageServer() override;

    // dispatch::Control
    void Activate(int32_t parent, int width, int height, const dispatch::Ambient& ambient) override;
    int32_t WindowHandle() const override;

    // Members of the object (the window thread).
    int32_t Run();  // RunThreadHandle: a nonzero token, or 0
    void Stop();
    void PutNewStatus(int32_t newVal);
    // Asks the acquisition and audio threads to end, wakes them from their
    // sockets and waits for them within the bound (or the deadline).
    void StopThreads();
    void StopThreads(WorkerSet::Clock::time_point deadline);

    // FeatureHost, public for the tests and the benchmarks.
    const ControlRecords& records() const override { return records_; }
    const WindowPoster& poster() const override { return poster_; }
    uint32_t StartWorker(std::string name, WorkerBody body) override;
    void FireEvent(dispatch::DispId id, std::initializer_list<dispatch::Variant> args) override;
    void Invalidate() override;

    const ControlSettings& settings() const { return settings_; }
    WorkerSet& workers() { return workers_; }
    void FireImageEvent(int32_t code);

    // The window procedure and the painting of the control (window thread).
    bool HandleMessage(const window::Message& message);
    void Paint(window::Painter& painter, const window::Rect& bounds);

private:
    void RegisterSessionMembers(const MemberRegistry& members);
    // Waits in passes of 100 ms until the deadline while `busy` holds,
    // calling `again` after each pass; a pass ends early when `worker` (an
    // id of the worker set, or 0) ends.
    void WaitPasses(const std::function<bool()>& busy, const std::function<void()>& again,
                    uint32_t worker, WorkerSet::Clock::time_point deadline);

    ControlSettings settings_;
    WindowPoster poster_;
    ControlRecords records_;
    WorkerSet workers_;
    FetcherLookup fetchers_;
    uint32_t acquisitionWorker_ = 0;
    // What the latest acquisition thread works with; tells when that thread
    // has let go of the session.
    std::shared_ptr<AcquisitionContext> acquisition_;
    dispatch::Ambient ambient_;
    std::vector<std::unique_ptr<Feature>> features_;
    // Last member: destroyed first, so that no message reaches a half-
    // destroyed object.
    std::unique_ptr<window::ControlWindow> window_;
};

}  // namespace pv::imagecontrol
