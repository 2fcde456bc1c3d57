#include "imagecontrol/control/image_server.h"

#include <chrono>
#include <thread>

#include "imagecontrol/control/iimage_members.h"
#include "pv/base/debug_log.h"

namespace pv::imagecontrol {

using dispatch::Call;
using dispatch::S_OK;
using dispatch::Variant;
using namespace std::chrono_literals;

namespace {

// The version text of the control.
constexpr const char* kVersionText = "1.00.05";

}  // namespace

ImageServer::ImageServer(const ControlSettings& settings, FetcherLookup fetchers)
    : Control(IImageInterface(), ImageEventsInterface()),
      settings_(settings),
      records_(MakeControlRecords(settings, poster_)),
      fetchers_(std::move(fetchers)) {
    // The window exists from the start, so that an instance the host never
    // places (a hidden probe or search instance) still gets its workers'
    // reports.
    window_ = std::make_unique<window::ControlWindow>(
        [this](const window::Message& m) { return HandleMessage(m); },
        [this](window::Painter& p, const window::Rect& r) { Paint(p, r); });
    poster_.attach(window_->handle());
    records_.picture->Window = window_->handle();
    const MemberRegistry members([this](dispatch::DispId id, dispatch::InvokeKind kind,
                                        Handler handler) { on(id, kind, std::move(handler)); });
    RegisterSessionMembers(members);
    features_ = MakeFeatures(*this);
    for (const auto& feature : features_) {
        feature->RegisterMembers(members);
    }
}

ImageServer::~ImageServer() {
    const auto deadline = WorkerSet::Clock::now() + settings_.workerStopBound;
    // Every worker is asked to end and woken from its sockets before the
    // waits, which all share one bound.
    workers_.RequestStopAll();
    StopThreads(deadline);
    records_.session->CameraSocket.CloseConnection();
    records_.session->VideoSocket.CloseConnection();
    records_.audio->AudioSocket.CloseConnection();
    for (const auto& feature : features_) {
        feature->WakeWorkers();
    }
    const std::size_t left = workers_.StopAll(deadline);
    if (left != 0) {
        base::DebugLine("Pictavox", std::to_string(left) +
                                        " worker(s) still running at the end of the control");
    }
    base::DebugLine("Pictavox", records_.appearance->BKText.get() + "  End");
    // From here on a late worker's posts find no window and do nothing, and
    // its frames are drawn nowhere.
    poster_.attach(0);
    records_.picture->Window = 0;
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
    return workers_.Start(std::move(name), std::move(body));
}

void ImageServer::FireEvent(dispatch::DispId id, std::initializer_list<Variant> args) {
    events().Fire(id, std::span<const Variant>(args.begin(), args.size()));
}

void ImageServer::FireImageEvent(int32_t code) {
    FireEvent(event::GetImageEvent, {Variant::I4(code)});
}

void ImageServer::Invalidate() {
    window_->invalidate();
}

int32_t ImageServer::Run() {
    SessionState& s = *records_.session;
    if (s.Status.load() != kStatusIdle) {
        FireImageEvent(kEventAlreadyRunning);
        return s.ThreadHandle.load();
    }
    // The last thread may still be on its way out although Status already
    // reads 0 (PutNewStatus stores 0 while the thread still runs). One that
    // has let go of the session (it has reported or is about to report event
    // 0) is no obstacle. Any other is given a short time; a thread that still
    // lives counts as running, so that two threads never share the session
    // socket and the frame buffer.
    if (acquisitionWorker_ != 0 && workers_.Running(acquisitionWorker_) &&
        !(acquisition_ && acquisition_->released.load()) &&
        !workers_.WaitFor(acquisitionWorker_, settings_.runRestartWait)) {
        FireImageEvent(kEventAlreadyRunning);
        return s.ThreadHandle.load();
    }
    s.EndRun = kEndRunGo;
    records_.picture->SharedFrameSequence = 0;
    auto context = std::make_shared<AcquisitionContext>(records_, poster_);
    const uint32_t id =
        StartWorker("acquisition", [context, fetchers = fetchers_](std::stop_token stop) {
            RunAcquisition(*context, std::move(stop), fetchers);
        });
    if (id == 0) {
        FireImageEvent(kEventThreadNotStarted);
        return 0;
    }
    acquisitionWorker_ = id;
    acquisition_ = std::move(context);
    s.ThreadHandle = static_cast<int32_t>(id);
    FireImageEvent(kEventThreadStarted);
    return static_cast<int32_t>(id);
}

void ImageServer::Stop() {
    SessionState& s = *records_.session;
    s.EndRun = kEndRunRequested;
    records_.audio->EndAudio = 1;
    StopThreads();
    // Shutting the sockets down wakes a worker blocked in them; the
    // descriptors are released once no worker uses them any more.
    s.CameraSocket.CloseConnection();
    s.VideoSocket.CloseConnection();
    records_.audio->AudioSocket.CloseConnection();
    for (const auto& feature : features_) {
        feature->OnStop();
    }
}

void ImageServer::PutNewStatus(int32_t newVal) {
    SessionState& s = *records_.session;
    // The end request comes before the wake-up: a fetcher woken from its
    // socket must find it, or it would start another pass. The recording is
    // closed here (event 9) before the woken thread could close it itself.
    records_.recording->RecordRequest = 0;
    s.EndRun = kEndRunRequested;
    records_.recording->CloseFile(poster_, {kEventRecordClosed});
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
    SessionState& s = *records_.session;
    AudioState& audio = *records_.audio;
    records_.recording->RecordRequest = 0;
    if (s.EndRun.load() != 0 && audio.EndAudio.load() != 0) {
        return;  // a stop is already under way
    }
    const bool endRun = s.EndRun.load() == kEndRunGo || s.Status.load() != kStatusIdle;
    const bool endAudio = audio.EndAudio.load() == 0;
    // Both end requests first, then the wake-up of a thread blocked in its
    // session's socket, so that the woken thread finds its request.
    if (endRun) {
        s.EndRun = kEndRunRequested;
        s.CameraSocket.CloseConnection();
        s.VideoSocket.CloseConnection();
    }
    if (endAudio) {
        audio.EndAudio = 1;
        audio.AudioSocket.CloseConnection();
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
        WaitPasses([&] { return audio.AudioRunning.load() != 0; }, [&] { audio.EndAudio = 1; }, 0,
                   deadline);
    }
    s.Status = kStatusIdle;
    audio.AudioRunning = 0;
}

void ImageServer::RegisterSessionMembers(const MemberRegistry& members) {
    members.method(dispid::Run, [this](Call& call) {
        call.result() = Variant::I4(Run());
        return S_OK;
    });
    members.method(dispid::Stop, [this](Call&) {
        Stop();
        return S_OK;
    });
    members.method(dispid::PutNewStatus, [this](Call& call) {
        PutNewStatus(call.i4(0));
        return S_OK;
    });
    members.longGet(dispid::Status, records_.session->Status);
    members.get(dispid::hwnd, [this] { return Variant::I4(WindowHandle()); });
    members.get(dispid::SocketState, [] { return Variant::I4(0); });
    members.get(dispid::VERSION, [] { return Variant::BStr(kVersionText); });
    // Firing an event at once, with the host's value.
    members.method(dispid::_OnGetImageEvents, [this](Call& call) {
        FireImageEvent(call.i4(0));
        return S_OK;
    });
    members.method(dispid::_OnProbeDevice, [this](Call& call) {
        FireEvent(event::EndProbeDevice, {Variant::I4(call.i4(0))});
        return S_OK;
    });
    members.method(dispid::_OnSearchDevice, [this](Call& call) {
        FireEvent(event::EndSearchDevice, {Variant::I4(call.i4(0))});
        return S_OK;
    });
    // What the control paints: a change shows at once.
    WindowAppearance& look = *records_.appearance;
    members.textGet(dispid::BKText, look.BKText);
    members.put(dispid::BKText, [this, &look](const Variant& v) {
        look.BKText.set(v.text().str());
        Invalidate();
        return S_OK;
    });
    members.get(dispid::BackColor,
                [&look] { return Variant::I4(static_cast<int32_t>(look.BackColor.load())); });
    members.put(dispid::BackColor, [this, &look](const Variant& v) {
        look.BackColor = static_cast<uint32_t>(v.i4());
        Invalidate();
        return S_OK;
    });
    members.method(dispid::SetCaption, [&look](Call& call) {
        look.CaptionShow = call.i4(0);
        look.CaptionText.set(call.text(1).str());
        look.CaptionTransparent = call.i4(2);
        return S_OK;
    });
}

}  // namespace pv::imagecontrol
