/*
 * Runs the viewer control: it owns the window, the recorder, the renderer, the audio channel and
 * the receive thread, and takes them through opening and closing. Opening builds the audio channel
 * and renderer, then starts a session on the receive thread; closing stops that thread before it
 * finishes the recording and releases the rest. The session, recorder and control share the status
 * words and counters in shared_. Other code reaches the window by posted messages, which
 * HandleMessage turns into timers, message boxes and host events.
 */
#include "viewercontrol/control/zel_viewer.h"

#include <algorithm>

#include "platform/player/player.h"

#include "viewercontrol/channels/control_messages.h"
#include "viewercontrol/channels/receive_session.h"
#include "viewercontrol/control/zelviewer_members.h"
#include "viewercontrol/snapshot/snapshot_window.h"

namespace pv::viewercontrol {

using dispatch::Variant;
using namespace std::chrono_literals;

namespace {

// The host window check waits this long after opening; once it has had to re-apply the window, it
// runs at the shorter period below.
constexpr std::chrono::milliseconds kHostWindowFirstPeriod = 30s;
constexpr std::chrono::milliseconds kHostWindowPeriod = 500ms;
// Tells the host window that free space is low or cannot be read.
constexpr uint32_t kHostLowSpaceMessage = window::WM_USER;
constexpr int64_t kHostLowSpaceCode = 8;

// Keeps the low 16 bits as a signed number, so that negative coordinates survive: 0xFFFF gives -1.
int16_t LowShort(int64_t value) {
    return static_cast<int16_t>(value & 0xFFFF);
}

}  // namespace

// The order matters: the recorder environment needs the window's handle, and the recorder needs
// the environment.
ZelViewer::ZelViewer(ViewerServices services)
    : Control(ZelViewerInterface(), ZelViewerEventsInterface()), services_(std::move(services)) {
    window_ = std::make_unique<window::ControlWindow>(
        [this](const window::Message& m) { return HandleMessage(m); },
        [this](window::Painter& p, const window::Rect& r) { Paint(p, r); });
    recorderEnvironment_ = std::make_shared<WindowRecorderEnvironment>(
        window_->handle(), services_.clock ? services_.clock : LocalNow);
    recorder_ = std::make_shared<Recorder>(
        RecorderWords{shared_->status, shared_->xStatus, shared_->recording}, recorderEnvironment_);
    RegisterProperties();
    RegisterChannelMembers();
    RegisterDisplayMembers();
    RegisterRecorderMembers();
    RegisterMotionMembers();
    RegisterAudioMembers();
}

// The window goes last, because CloseViewer still kills timers on it and invalidates it. A close
// already in progress is not started again.
ZelViewer::~ZelViewer() {
    if (IsOpen() && shared_->status.load() != kStatusClosing) {
        CloseViewer();
    }
    recorder_->CloseOpenRecording();
    window_.reset();
}

void ZelViewer::Activate(int32_t parent, int width, int height, const dispatch::Ambient&) {
    window_->attach(parent, width, height);
}

int32_t ZelViewer::WindowHandle() const {
    return window_ ? window_->handle() : 0;
}

// Does nothing while the viewer is open, streaming or initializing, so a repeated call cannot
// start a second session. The timer is set first because OpenViewer kills it again when the thread
// does not start.
void ZelViewer::ViewerOpen() {
    const uint32_t status = shared_->status.load();
    if (IsOpen() || StatusContains(status, kStatusStreaming) || status == kStatusInitializing) {
        return;
    }
    window_->setTimer(timer::HostWindow, kHostWindowFirstPeriod);
    OpenViewer();
}

void ZelViewer::ViewerClose() {
    // Honoured whenever the control is open, also while a reconnect has put
    // the stopped state into the status word.
    if (!IsOpen() || shared_->status.load() == kStatusClosing) {
        return;
    }
    CloseViewer();
}

// Gathers the settings as they stand at opening. The address, port and cookie setters write only
// the control's members, so they must be called before ViewerOpen to count for that session.
SessionConfig ZelViewer::MakeSessionConfig() const {
    SessionConfig config;
    config.cameraAddress = cameraAddress_;
    config.controlPort = controlPort_;
    config.streamPort = streamPort_;
    config.clientCookie = clientCookie_;
    config.login = login_;
    config.keepAlive = keepAlive_;
    config.encodedCredential = encodedCredential_;
    config.controlWindow = window_->handle();
    config.timings = services_.timings;
    config.recorder = recorder_;
    config.audioOn = audioOn_;
    return config;
}

void ZelViewer::OpenViewer() {
    shared_->status = kStatusInitializing;
    shared_->connected = false;
    // CloseViewer leaves the interruption set; without this reset the recorder's pauses would end
    // at once after reopening.
    recorderEnvironment_->SetInterrupted(false);
    audio_ = std::make_shared<AudioChannel>(services_.soundOutput);
    recorder_->SetAudioQueue(audio_);
    renderer_ = services_.makeRenderer(window_->handle());
    renderer_->Start();
    renderer_->SetHostWindow(hostWindow_);
    renderer_->SetDisplayOn(displayOn_);
    // The control channel opens on the receive thread, so that a camera
    // that does not answer never holds the user-interface thread.
    auto session = std::make_shared<ReceiveSession>(MakeSessionConfig(), shared_, renderer_);
    // Without a receive thread the opening is undone: the renderer is released, the timer from
    // ViewerOpen is killed and the status returns to stopped.
    if (!receiveThread_.Start(std::move(session))) {
        renderer_->Uninitialize();
        renderer_.reset();
        window_->killTimer(timer::HostWindow);
        shared_->status = kStatusStop;
    }
    window_->invalidate();
}

void ZelViewer::CloseViewer() {
    // Set before anything else, because ViewerClose and the destructor test for this state and so
    // do not enter the close a second time.
    shared_->status = kStatusClosing;
    // Timer ticks run on this thread too, so none is half done here.
    for (const int id : {timer::HourlySplit, timer::KeepAlive, timer::AudioInit, timer::Motion,
                         timer::HostWindow}) {
        window_->killTimer(id);
    }
    // Ends a running Pause before the join below, so that a recorder waiting there does not use up
    // the close bound.
    recorderEnvironment_->SetInterrupted(true);
    // The motion windows belong to the player, so they must be closed while the renderer still
    // gives access to it.
    if (mdWindowsUsed_) {
        shared_->motionValuesOn = false;
        if (player::Player* player = OpenPlayer()) {
            player->MDClose();
        }
        mdWindowsUsed_ = false;
    }
    // The snapshot window was opened with a reference to the player and must not outlast it.
    SnapshotWindow::Process().Close();
    // The thread is woken from every wait and joined; one that did not end
    // within the bound keeps its session (channels, buffer, parser and
    // renderer) alive until it ends, so it never touches freed memory.
    if (receiveThread_.Stop(services_.timings.closeBound)) {
        renderer_->Uninitialize();
    }
    // An open recording is finished once no frame can reach it any more.
    recorder_->CloseOpenRecording();
    // Follows the recorder's close, because it takes the audio queue away from the recorder.
    CloseAudio();
    renderer_.reset();
    shared_->status = kStatusStop;
    window_->invalidate();
}

// Null when the viewer is closed or the renderer has no player, so callers test the result before
// each use.
player::Player* ZelViewer::OpenPlayer() {
    return IsOpen() ? renderer_->player() : nullptr;
}

// Returns -1 when not open and 0 without a player or a positive length. An empty buffer only asks
// for the size; otherwise the copy is limited by the buffer too.
int32_t ZelViewer::GetImageRawData(std::span<uint8_t> buffer, int32_t length) {
    if (!IsOpen()) {
        return -1;
    }
    player::Player* player = renderer_->player();
    if (player == nullptr || length <= 0) {
        return 0;
    }
    const int height = player->PictureSize().second;
    // The smaller of the requested length and the whole picture: with pitch 960 and height 240 the
    // picture has 230400 bytes, so a length of 300000 gives 230400 and 1000 gives 1000.
    const auto n = static_cast<std::size_t>(
        std::min<int64_t>(length, static_cast<int64_t>(player->GetPitch()) * height));
    if (!buffer.empty()) {
        return static_cast<int32_t>(
            player->GetDecodeBuf(buffer.data(), std::min(n, buffer.size())));
    }
    return static_cast<int32_t>(n);
}

void ZelViewer::OnTimer(int id) {
    switch (id) {
        case timer::KeepAlive: {
            // A keep-alive goes out only while pictures keep arriving.
            const uint32_t count = shared_->parser.packetCounter.load();
            // Any change since the last tick counts as arriving pictures. The flag is only raised
            // here, in the shared state, and nothing is sent on this thread.
            if (count != keepAliveCount_) {
                keepAliveCount_ = count;
                shared_->keepAliveDue = true;
            }
            return;
        }
        case timer::HostWindow: {
            const uint32_t count = shared_->parser.packetCounter.load();
            // Waits for new packets since the last tick, so the window is not re-applied while the
            // stream stands still.
            if (!IsOpen() || count == hostWindowCount_) {
                return;
            }
            hostWindowCount_ = count;
            if (renderer_->OwnPlayerWindow() == hostWindow_) {
                return;
            }
            renderer_->ApplyHostWindow(hostWindow_, hostWidth_, hostHeight_);
            // After the first re-application the check runs every 500 ms instead of after 30
            // seconds.
            window_->setTimer(timer::HostWindow, kHostWindowPeriod);
            return;
        }
        case timer::HourlySplit:
            recorder_->OnHourTimer();
            return;
        case 2:
        case timer::AudioInit:
            OnAudioInitTick();
            return;
        case timer::Motion:
            OnMotionTick();
            return;
        default:
            services_.showMessage(window_->handle(),
                                  std::string(TextOf(MessageText::kUnknownTimer)));
            // Killed so that the message box does not come back with later ticks.
            window_->killTimer(id);
            return;
    }
}

// Returns true for messages dealt with here. The player's button message fires its event but
// returns false, as an unknown message does.
bool ZelViewer::HandleMessage(const window::Message& m) {
    switch (m.msg) {
        case window::WM_TIMER:
            OnTimer(static_cast<int>(m.wParam));
            return true;
        case kWmChangeFile:
            FireEvent(event::AviFileChange, {});
            return true;
        case kWmMotionWindowClick:
            mdWindowsUsed_ = true;
            FireEvent(event::MDClick, {Variant::I2(LowShort(m.wParam))});
            return true;
        case kWmPlayerButton:
            FireEvent(event::LBtnDown,
                      {Variant::I2(LowShort(m.wParam)), Variant::I2(LowShort(m.lParam))});
            return false;
        case kKeepAliveTimerMessage:
            if (m.wParam == 0) {
                window_->killTimer(timer::KeepAlive);
            } else if (IsOpen()) {
                window_->setTimer(timer::KeepAlive, services_.timings.keepAlivePeriod);
            }
            return true;
        case kStreamStartedMessage:
            OnStreamStarted();
            return true;
        case kShowMessageBoxMessage:
            services_.showMessage(window_->handle(),
                                  std::string(TextOf(static_cast<MessageText>(m.wParam))));
            return true;
        default:
            return HandleRecorderMessage(m);
    }
}

// The receiving end of WindowRecorderEnvironment's posts; the message box number travels in
// wParam.
bool ZelViewer::HandleRecorderMessage(const window::Message& m) {
    switch (m.msg) {
        case kRecorderMessageBox:
            services_.showMessage(window_->handle(),
                                  std::string(TextOf(static_cast<RecorderMessage>(m.wParam))));
            return true;
        case kRecorderLowSpace:
            // The control's index goes along in wParam, so a host with several controls can tell
            // which one reports.
            window::PostMessage(mainhWnd_, kHostLowSpaceMessage, ctrlIndex_, kHostLowSpaceCode);
            return true;
        case kRecorderHourTimer:
            // wParam is the delay in milliseconds, and 0 asks for the timer to stop.
            if (m.wParam > 0) {
                window_->setTimer(timer::HourlySplit, std::chrono::milliseconds(m.wParam));
            } else {
                window_->killTimer(timer::HourlySplit);
            }
            return true;
        default:
            return false;
    }
}

// Blackens the area only in the stopped state, which is why opening and closing end with an
// invalidate. In other states nothing is drawn here.
void ZelViewer::Paint(window::Painter& painter, const window::Rect& bounds) {
    if (StatusContains(shared_->status.load(), kStatusStop)) {
        painter.fillRect(bounds, window::Rgb(0, 0, 0));
    }
}

// The span points into the caller's temporary argument list, which lives only until this call
// returns.
void ZelViewer::FireEvent(dispatch::DispId id, std::initializer_list<Variant> args) {
    events().Fire(id, std::span<const Variant>(args.begin(), args.size()));
}

}  // namespace pv::viewercontrol
