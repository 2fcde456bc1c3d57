#include "imagecontrol/control/image_server.h"

#include <chrono>
#include <thread>

#include "imagecontrol/control/debug_output.h"
#include "imagecontrol/control/iimage_members.h"
#include "imagecontrol/http/http_members.h"

namespace pv::imagecontrol {

using dispatch::Call;
using dispatch::HRESULT;
using dispatch::S_OK;
using dispatch::Variant;
using namespace std::chrono_literals;

ImageServer::ImageServer(const ControlSettings& settings, FetcherLookup fetchers)
    : Control(IImageInterface(), ImageEventsInterface()),
      settings_(settings),
      state_(std::make_shared<ServerState>(settings)),
      fetchers_(std::move(fetchers)) {
    // The window exists from the start, so that an instance the host never
    // places (a hidden probe or search instance) still gets its workers'
    // reports.
    window_ = std::make_unique<window::ControlWindow>(
        [this](const window::Message& m) { return HandleMessage(m); },
        [this](window::Painter& p, const window::Rect& r) { Paint(p, r); });
    state_->Window = window_->handle();
    RegisterMembers();
    RegisterProperties();
    // Member sets of the protocol code, each over the shared state.
    http_ = http::RegisterHttpMembers(registrar(), state_);
}

ImageServer::MemberRegistrar ImageServer::registrar() {
    return [this](dispatch::DispId id, dispatch::InvokeKind kind, Handler handler) {
        on(id, kind, std::move(handler));
    };
}

ImageServer::~ImageServer() {
    const auto deadline = WorkerSet::Clock::now() + settings_.workerStopBound;
    // Every worker is asked to end and woken from the member sockets before
    // the waits, which all share one bound.
    workers_.RequestStopAll();
    StopThreads(deadline);
    state_->CloseAllSockets();
    const std::size_t left = workers_.StopAll(deadline);
    if (left != 0) {
        DebugOutput(std::to_string(left) + " worker(s) still running at the end of the control");
    }
    DebugOutput(state_->BKText.get() + "  End");
    // From here on a late worker's posts find no window and do nothing.
    state_->Window = 0;
    window_.reset();
}

void ImageServer::Activate(int32_t parent, int width, int height,
                           const dispatch::Ambient& ambient) {
    ambient_ = ambient;
    window_->attach(parent, width, height);
}

int32_t ImageServer::WindowHandle() const {
    return window_ ? window_->handle() : 0;
}

uint32_t ImageServer::StartWorker(std::string name, WorkerBody body) {
    return workers_.Start(std::move(name), [state = state_, body = std::move(body)](
                                               std::stop_token stop) { body(state, stop); });
}

void ImageServer::FireEvent(dispatch::DispId id, std::initializer_list<Variant> args) {
    events().Fire(id, std::span<const Variant>(args.begin(), args.size()));
}

void ImageServer::FireImageEvent(int32_t code) {
    FireEvent(event::GetImageEvent, {Variant::I4(code)});
}

int32_t ImageServer::Run() {
    ServerState& s = *state_;
    if (s.Status.load() != kStatusIdle) {
        FireImageEvent(kEventAlreadyRunning);
        return s.ThreadHandle.load();
    }
    // The last thread may still be on its way out although Status already
    // reads 0: one told to end (Stop, PutNewStatus) and one that ended by
    // itself both set Status to 0 only as their last step. It is given a
    // short time; a thread that still lives counts as running, so that two
    // threads never share the session socket and the frame buffer.
    if (acquisitionWorker_ != 0 && workers_.Running(acquisitionWorker_) &&
        !workers_.WaitFor(acquisitionWorker_, settings_.runRestartWait)) {
        FireImageEvent(kEventAlreadyRunning);
        return s.ThreadHandle.load();
    }
    s.EndRun = kEndRunGo;
    s.SharedFrameSequence = 0;
    const uint32_t id = StartWorker(
        "acquisition",
        [fetchers = fetchers_](const std::shared_ptr<ServerState>& state, std::stop_token stop) {
            AcquisitionThread(state, stop, fetchers);
        });
    if (id == 0) {
        FireImageEvent(kEventThreadNotStarted);
        return 0;
    }
    acquisitionWorker_ = id;
    s.ThreadHandle = static_cast<int32_t>(id);
    FireImageEvent(kEventThreadStarted);
    return static_cast<int32_t>(id);
}

void ImageServer::Stop() {
    ServerState& s = *state_;
    s.EndRun = kEndRunRequested;
    s.EndAudio = 1;
    StopThreads();
    // Shutting the sockets down wakes a worker blocked in them; the
    // descriptors are released once no worker uses them any more.
    s.CameraSocket.CloseConnection();
    s.VideoSocket.CloseConnection();
    s.AudioSocket.CloseConnection();
}

void ImageServer::PutNewStatus(int32_t newVal) {
    ServerState& s = *state_;
    // The end request comes before the wake-up: a fetcher woken from its
    // socket must find it, or it would start another pass. The recording is
    // closed here (event 9) before the woken thread could close it itself.
    s.RecordRequest = 0;
    s.EndRun = kEndRunRequested;
    s.CloseRecordingFile();
    s.CameraSocket.CloseConnection();
    s.Status = newVal;
}

void ImageServer::WaitPasses(const std::function<bool()>& busy, const std::function<void()>& again,
                             uint32_t worker, WorkerSet::Clock::time_point deadline) {
    while (busy() && WorkerSet::Clock::now() < deadline) {
        // A pass ends early when the worker waited for ends.
        if (worker != 0 && workers_.Running(worker)) {
            workers_.WaitFor(worker, 100ms);
        } else {
            std::this_thread::sleep_for(100ms);
        }
        again();
    }
}

void ImageServer::StopThreads() {
    StopThreads(WorkerSet::Clock::now() + settings_.workerStopBound);
}

void ImageServer::StopThreads(WorkerSet::Clock::time_point deadline) {
    ServerState& s = *state_;
    s.RecordRequest = 0;
    if (s.EndRun.load() != 0 && s.EndAudio.load() != 0) {
        return;  // a stop is already under way
    }
    const bool endRun = s.EndRun.load() == kEndRunGo || s.Status.load() != kStatusIdle;
    const bool endAudio = s.EndAudio.load() == 0;
    // Both end requests first, then the wake-up of a thread blocked in its
    // session's socket, so that the woken thread finds its request.
    if (endRun) {
        s.EndRun = kEndRunRequested;
        s.CameraSocket.CloseConnection();
        s.VideoSocket.CloseConnection();
    }
    if (endAudio) {
        s.EndAudio = 1;
        s.AudioSocket.CloseConnection();
    }
    if (endRun) {
        // Only a living acquisition thread sets Status back to 0; a value the
        // host stored with PutNewStatus must not hold the wait.
        WaitPasses(
            [&] {
                return s.Status.load() != kStatusIdle && s.EndRun.load() != kEndRunGaveUp &&
                       acquisitionWorker_ != 0 && workers_.Running(acquisitionWorker_);
            },
            [&] {
                if (s.EndRun.load() != kEndRunGaveUp) {
                    s.EndRun = kEndRunRequested;
                }
            },
            acquisitionWorker_, deadline);
        s.EndRun = kEndRunRequested;
    }
    if (endAudio) {
        WaitPasses([&] { return s.AudioRunning.load() != 0; }, [&] { s.EndAudio = 1; }, 0,
                   deadline);
    }
    s.Status = kStatusIdle;
    s.AudioRunning = 0;
}

bool ImageServer::StartMailThread() {
    // The motion mail sender joins the control with its own code; until then
    // no mail thread can start.
    return false;
}

void ImageServer::RegisterMembers() {
    on(dispid::Run, dispatch::kMethod, [this](Call& call) {
        call.result() = Variant::I4(Run());
        return S_OK;
    });
    on(dispid::Stop, dispatch::kMethod, [this](Call&) {
        Stop();
        return S_OK;
    });
    on(dispid::PutNewStatus, dispatch::kMethod, [this](Call& call) {
        PutNewStatus(call.i4(0));
        return S_OK;
    });
    on(dispid::_OnGetImageEvents, dispatch::kMethod, [this](Call& call) {
        FireImageEvent(call.i4(0));
        return S_OK;
    });
    on(dispid::_OnProbeDevice, dispatch::kMethod, [this](Call& call) {
        FireEvent(event::EndProbeDevice, {Variant::I4(call.i4(0))});
        return S_OK;
    });
    on(dispid::_OnSearchDevice, dispatch::kMethod, [this](Call& call) {
        FireEvent(event::EndSearchDevice, {Variant::I4(call.i4(0))});
        return S_OK;
    });
}

}  // namespace pv::imagecontrol
