/*
 * Receives from a camera over two TCP channels on one thread: Run opens the control channel, then
 * repeats cycles of ReceiveData and ProcessPacket while Running() holds. The parser gets each
 * received block together with this object, whose On... methods feed the renderer and the
 * recorder. A control frame that names a stream opens the stream channel, and streamFlag_ then
 * moves reading there. Reconnects start from a long run of idle cycles or from a parser outcome,
 * and both lead back to ControlChannelInit. Another thread ends the session with RequestStop and
 * then waits in WaitEnded.
 */
#include "viewercontrol/channels/receive_session.h"

#include "viewercontrol/channels/control_messages.h"

namespace pv::viewercontrol {

namespace {

constexpr std::chrono::milliseconds kPushRetryPause{5};
constexpr std::chrono::milliseconds kRendererPoll{5};
constexpr std::size_t kGroupsKeptOnRefusal = 2;

}  // namespace

// Members are initialised in their declared order, so shared_ must be declared before parser_,
// which is built from the member and not from the moved-from parameter.
ReceiveSession::ReceiveSession(SessionConfig config, std::shared_ptr<ViewerShared> shared,
                               std::shared_ptr<FrameRenderer> renderer)
    : config_(std::move(config)),
      shared_(std::move(shared)),
      renderer_(std::move(renderer)),
      parser_(shared_->parser),
      buffer_(kReceiveBufferSize) {}

ReceiveSession::~ReceiveSession() = default;

void ReceiveSession::Run() {
    // The result is not checked: after a failed opening the cycles bring no data, and the idle
    // count in ReceiveData leads to the next try.
    ControlChannelInit();
    while (Running()) {
        const long got = ReceiveData();
        if (got > 0 && Running()) {
            ProcessPacket(std::span<const uint8_t>(buffer_.data(), static_cast<std::size_t>(got)));
        }
        if (config_.recorder && Running()) {
            config_.recorder->CycleChecks(got > 0);
        }
    }
    // ended_ changes under the mutex that WaitEnded holds while testing it, so the notification
    // cannot fall between that test and the wait.
    std::lock_guard lock(endMutex_);
    ended_ = true;
    endChanged_.notify_all();
}

void ReceiveSession::RequestStop() {
    State running = State::kRun;
    // Only kRun is replaced, so a session that already reached kEnded keeps that state. The state
    // changes before the wake, so that a wait ended by the signal is followed by a Running() check
    // that sees the stop.
    state_.compare_exchange_strong(running, State::kStopRequested);
    wake_.Signal();
    control_.Shutdown();
    stream_.Shutdown();
}

bool ReceiveSession::WaitEnded(std::chrono::milliseconds bound) {
    std::unique_lock lock(endMutex_);
    return endChanged_.wait_for(lock, bound, [this] { return ended_; });
}

int ReceiveSession::ControlChannelInit() {
    parser_.Reset();
    // With the flag cleared, ReceiveData reads the control channel again and OnControlFrame
    // accepts the next control frame as a first one.
    streamFlag_ = false;
    idleCount_ = 0;
    shared_->framesAccepted = 0;
    switch (control_.Connect(config_.cameraAddress, config_.controlPort, false,
                             config_.timings.connectTimeout)) {
        case OpenStep::kOk:
            break;
        case OpenStep::kCreateFailed:
            return -3;
        case OpenStep::kReuseAddressFailed:
        case OpenStep::kKeepAliveFailed:
            return -4;
        case OpenStep::kConnectFailed:
        case OpenStep::kSendFailed:
            return -6;
    }
    const CommandWord word = InitWord(config_.login, config_.encodedCredential);
    if (control_.SendFirstWord(word, config_.timings.firstWordWait) != OpenStep::kOk) {
        return -7;
    }
    return kOpenOk;
}

// The codes are numbered differently from those of ControlChannelInit: a failed connect is -4 here
// and -6 there. OnControlFrame only compares the result with kOpenOk.
int ReceiveSession::StreamChannelInit() {
    switch (stream_.Connect(config_.cameraAddress, config_.streamPort, true,
                            config_.timings.connectTimeout)) {
        case OpenStep::kOk:
            break;
        case OpenStep::kCreateFailed:
            return -1;
        case OpenStep::kReuseAddressFailed:
            return -2;
        case OpenStep::kKeepAliveFailed:
            return -3;
        case OpenStep::kConnectFailed:
        case OpenStep::kSendFailed:
            return -4;
    }
    const CommandWord word = StartWord(config_.clientCookie, config_.audioOn, config_.keepAlive);
    if (stream_.SendFirstWord(word, config_.timings.firstWordWait) != OpenStep::kOk) {
        return -5;
    }
    idleCount_ = 0;
    parser_.StreamStarted();
    if (config_.keepAlive) {
        Post(kKeepAliveTimerMessage, 1);
    }
    return kOpenOk;
}

long ReceiveSession::ReceiveData() {
    TcpChannel& channel = streamFlag_ ? stream_ : control_;
    long got = -1;
    // Only a time-out skips the receive; an error goes on to it too, and without a socket Receive
    // returns -1.
    if (channel.WaitReadable(config_.timings.cycleWait) != WaitResult::kTimeout && Running()) {
        // The exchange stands first, so the flag is taken even when the other conditions then
        // prevent a keep-alive word.
        if (shared_->keepAliveDue.exchange(false) && config_.keepAlive && streamFlag_) {
            stream_.SendWord(KeepAliveWord());
        }
        got = channel.Receive(buffer_);
    }
    if (got > 0) {
        idleCount_ = 0;
        return got;
    }
    // A close by the peer (0 bytes) counts as an idle cycle like an error or a time-out. With
    // idleLimit 3000 the reconnect comes in idle cycle 3001: after about 30 s if the wait fails at
    // once and only the 10 ms sleep passes, after about 60 s if both take their 10 ms.
    ++idleCount_;
    if (!wake_.SleepFor(config_.timings.cycleWait)) {
        return -1;
    }
    if (idleCount_ > config_.timings.idleLimit) {
        shared_->status = WithRecordingOf(shared_->status.load(), kStatusReconnecting);
        if (streamFlag_) {
            StreamReconnect();
        } else {
            ControlReconnect();
        }
    }
    return -1;
}

void ReceiveSession::ProcessPacket(std::span<const uint8_t> block) {
    if (block.empty() || shared_->status.load() == kStatusClosing) {
        return;
    }
    const FeedOutcome outcome = parser_.Feed(block, *this);
    if (outcome.endOfReceiving) {
        state_ = State::kEnded;
        return;
    }
    if (!outcome.reconnect) {
        return;
    }
    // The reconnect waits until Feed has returned, because StreamReconnect resets the parser. A
    // wake during the delay drops the request.
    if (!wake_.SleepFor(DelayOf(*outcome.reconnect))) {
        return;
    }
    shared_->status = WithRecordingOf(shared_->status.load(), kStatusStop);
    StreamReconnect();
}

void ReceiveSession::ControlReconnect() {
    shared_->xStatus = 0;
    CloseControlChannel();
    ControlChannelInit();
}

// Starts over from the control channel, because the stream channel is opened only in answer to a
// control frame. The renderer is restarted on this same thread before the next receive cycle, so
// the new control frame is handled after Start and waits in WaitRendererInitialised if need be.
void ReceiveSession::StreamReconnect() {
    if (config_.recorder) {
        config_.recorder->OnStreamReconnect();
    }
    parser_.Reset();
    shared_->connected = false;
    renderer_->DropGroups(0);
    CloseStreamChannel();
    CloseControlChannel();
    renderer_->RemoveOsd();
    shared_->xStatus = 1;
    ControlChannelInit();
    renderer_->Uninitialize();
    renderer_->Start();
}

void ReceiveSession::OnVideoHeader(const StreamFrameHeader& header) {
    if (shared_->motionValuesOn.load()) {
        renderer_->SetMotionPercentage(header.motionValue, header.motionValues);
    }
    if (config_.recorder) {
        config_.recorder->OnVideoHeader(header, streamFlag_ && shared_->connected.load());
    }
}

void ReceiveSession::OnVideoFrame(const StreamFrameHeader& header,
                                  std::shared_ptr<const VideoBody> body) {
    // The recorder gets the frame even when the renderer has refused it for good.
    PushToRenderer(header, body);
    if (config_.recorder) {
        config_.recorder->OnVideoFrame(header, body->data(), shared_->parser.packetCounter.load());
    }
}

void ReceiveSession::PushToRenderer(const StreamFrameHeader& header,
                                    const std::shared_ptr<const VideoBody>& body) {
    // With pushRetries 20 there are up to 21 pushes and 20 pauses of 5 ms, so a frame holds up
    // receiving for about 100 ms of pauses before it is given up. A wake ends the tries sooner.
    for (int tries = 0;; ++tries) {
        if (renderer_->Push(header, body)) {
            ++shared_->framesAccepted;
            renderer_->ReleaseInUse();
            return;
        }
        if (tries >= config_.timings.pushRetries) {
            break;
        }
        renderer_->DropGroups(kGroupsKeptOnRefusal);
        if (!wake_.SleepFor(kPushRetryPause)) {
            break;
        }
    }
    // The frame is lost, and with it every picture that refers to it.
    shared_->parser.dropUntilKeyFrame = true;
}

std::optional<ReconnectRequest> ReceiveSession::OnControlFrame(const StreamFrameHeader&,
                                                               const ControlFrameBody& frame) {
    // A thread that a close gave up on touches no shared word any more.
    if (!Running()) {
        return std::nullopt;
    }
    if (streamFlag_) {
        Post(kShowMessageBoxMessage, static_cast<int64_t>(MessageText::kControlFrameAgain));
        return std::nullopt;
    }
    shared_->bitRate = frame.bitRate;
    shared_->frameRate = frame.frameRate;
    shared_->videoMode = frame.videoMode;
    shared_->frameRateByte = frame.frameRateByte;
    if (config_.recorder) {
        config_.recorder->OnControlFrame(frame.bitRate, frame.frameRate, frame.frameRateByte,
                                         frame.videoMode, frame.cameraName);
    }
    if (!WaitRendererInitialised()) {
        return ReconnectRequest::kRendererNotReady;
    }
    renderer_->StartOsd(frame.cameraName, 0, 0);
    if (!frame.namesStream) {
        return std::nullopt;
    }
    const int result = StreamChannelInit();
    streamFlag_ = true;
    shared_->status = kStatusStreaming;
    if (result != kOpenOk) {
        return ReconnectRequest::kStreamStartFailed;
    }
    // Set before the message is posted, so that whoever handles the message already finds the word
    // set.
    shared_->connected = true;
    Post(kStreamStartedMessage, 0);
    return std::nullopt;
}

void ReceiveSession::OnRendererRestart() {
    if (!Running()) {
        return;
    }
    renderer_->Uninitialize();
    renderer_->Start();
}

std::chrono::milliseconds ReceiveSession::DelayOf(ReconnectRequest request) const {
    switch (request) {
        case ReconnectRequest::kNow:
            break;
        case ReconnectRequest::kLate:
            return config_.timings.lateReconnectDelay;
        case ReconnectRequest::kRendererNotReady:
            return config_.timings.rendererNotReadyDelay;
        case ReconnectRequest::kStreamStartFailed:
            return config_.timings.streamStartFailedDelay;
    }
    return std::chrono::milliseconds(0);
}

// False means that the time ran out or the wake came. In the second case the reconnect that
// OnControlFrame asks for is dropped by the sleep in ProcessPacket.
bool ReceiveSession::WaitRendererInitialised() {
    const auto deadline = std::chrono::steady_clock::now() + config_.timings.rendererWait;
    while (!renderer_->Initialised()) {
        if (std::chrono::steady_clock::now() >= deadline || !wake_.SleepFor(kRendererPoll)) {
            return false;
        }
    }
    return true;
}

void ReceiveSession::CloseStreamChannel() {
    Post(kKeepAliveTimerMessage, 0);
    stream_.Close();
}

void ReceiveSession::CloseControlChannel() {
    control_.Close();
}

void ReceiveSession::Post(uint32_t message, int64_t wParam) {
    window::PostMessage(config_.controlWindow, message, wParam, 0);
}

}  // namespace pv::viewercontrol
