// The image control object: one instance per camera that a host shows. Hosts
// reach it only through IImage by DISPID and hear from it only through
// _IImageEvents, fired on the window thread.
//
// Internal API for the protocol, pipeline and command code of this library:
// - state(): the shared fields (ServerState). Workers receive sharedState()
//   and never this object.
// - StartWorker(): runs a job on a tracked worker thread; the destructor asks
//   every worker to end, wakes the member sockets and waits within a bound.
// - Workers report by posting to the window (ServerState::Post,
//   PostImageEvent); the window thread turns the messages into events.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <stop_token>
#include <string>

#include "imagecontrol/control/acquisition_thread.h"
#include "imagecontrol/control/control_settings.h"
#include "imagecontrol/control/server_state.h"
#include "imagecontrol/control/worker_set.h"
#include "imagecontrol/http/cgi_session.h"
#include "platform/dispatch/control.h"
#include "platform/window/window.h"

namespace pv::imagecontrol {

class ImageServer final : public dispatch::Control {
public:
    using WorkerBody = std::function<void(const std::shared_ptr<ServerState>&, std::stop_token)>;
    // Registers one member handler on this control, replacing an earlier one;
    // the member sets of the protocol code take it.
    using MemberRegistrar = std::function<void(dispatch::DispId, dispatch::InvokeKind,
                                               dispatch::DispatchObject::Handler)>;

    // Creates the control with its window; call on the host's UI thread,
    // after the host's application object exists.
    // `fetchers` picks the acquisition thread's fetcher per camera family.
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

    ServerState& state() { return *state_; }
    const std::shared_ptr<ServerState>& sharedState() const { return state_; }
    const ControlSettings& settings() const { return settings_; }
    WorkerSet& workers() { return workers_; }
    // The HTTP request layer and CGI parameter table that the web families'
    // members and workers share.
    const std::shared_ptr<http::CgiSession>& httpSession() const { return http_; }
    MemberRegistrar registrar();

    // Runs `body` on a tracked worker; its id, or 0 when no thread could be
    // created. The body gets the shared state and a stop token that is
    // signalled when the control is destroyed.
    uint32_t StartWorker(std::string name, WorkerBody body);

    // Fires an event of _IImageEvents to every advised sink, now, on the
    // calling (window) thread.
    void FireEvent(dispatch::DispId id, std::initializer_list<dispatch::Variant> args);
    void FireImageEvent(int32_t code);

    // The window procedure and the painting of the control (window thread).
    bool HandleMessage(const window::Message& message);
    void Paint(window::Painter& painter, const window::Rect& bounds);

private:
    void RegisterMembers();     // methods of the object and its events
    void RegisterProperties();  // plain and stored-only properties
    // The motion mail's thread start (WM_USER+1); false while the mail
    // sender is not part of the control.
    bool StartMailThread();
    // Waits in passes of 100 ms until the deadline while `busy` holds,
    // calling `again` after each pass; a pass ends early when `worker` (an
    // id of the worker set, or 0) ends.
    void WaitPasses(const std::function<bool()>& busy, const std::function<void()>& again,
                    uint32_t worker, WorkerSet::Clock::time_point deadline);

    ControlSettings settings_;
    std::shared_ptr<ServerState> state_;
    WorkerSet workers_;
    FetcherLookup fetchers_;
    std::shared_ptr<http::CgiSession> http_;
    uint32_t acquisitionWorker_ = 0;
    dispatch::Ambient ambient_;
    // Last member: destroyed first, so that no message reaches a half-
    // destroyed object.
    std::unique_ptr<window::ControlWindow> window_;
};

}  // namespace pv::imagecontrol
