// The receive side of one open control: its two TCP channels to the camera,
// the receive thread's cycle with the keep-alive and idle rules, the packet
// parser's handler and the two reconnects.
//
// The session is shared by the control and its receive thread, and owns
// everything the thread touches, so a thread that outlives its control's
// bounded close never touches freed memory. The control reaches it only
// through RequestStop, WaitEnded and the shared words.
#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "viewercontrol/channels/session_config.h"
#include "viewercontrol/channels/tcp_channel.h"
#include "viewercontrol/channels/viewer_shared.h"
#include "viewercontrol/channels/wake_signal.h"
#include "viewercontrol/protocol/packet_parser.h"
#include "viewercontrol/sinks/frame_renderer.h"

namespace pv::viewercontrol {

// Bytes one receive cycle reads at most.
inline constexpr std::size_t kReceiveBufferSize = 65536;

// Results of the channel openings.
inline constexpr int kOpenOk = 0;

class ReceiveSession final : private PacketHandler {
public:
    ReceiveSession(SessionConfig config, std::shared_ptr<ViewerShared> shared,
                   std::shared_ptr<FrameRenderer> renderer);
    ~ReceiveSession() override;
    ReceiveSession(const ReceiveSession&) = delete;
    ReceiveSession& operator=(const ReceiveSession&) = delete;

    // The receive thread's body: opens the control channel, then runs
    // receive cycles until a stop is requested or the camera ends the
    // receiving.
    void Run();

    // Any thread: asks the thread to end and wakes it from every wait.
    void RequestStop();
    // True once Run has returned; waits up to `bound` for it.
    bool WaitEnded(std::chrono::milliseconds bound);
    // Results of the openings: 0, or the negative step that failed.
    int ControlChannelInit();
    int StreamChannelInit();

    // One receive cycle: bytes received into the buffer, or -1.
    long ReceiveData();
    // Hands a received block to the parser and acts on what it asked for.
    void ProcessPacket(std::span<const uint8_t> block);

    void ControlReconnect();
    void StreamReconnect();

    bool streamFlag() const { return streamFlag_; }
    std::span<uint8_t> buffer() { return buffer_; }

private:
    // PacketHandler
    void OnVideoHeader(const StreamFrameHeader& header) override;
    void OnVideoFrame(const StreamFrameHeader& header,
                      std::shared_ptr<const VideoBody> body) override;
    std::optional<ReconnectRequest> OnControlFrame(const StreamFrameHeader& header,
                                                   const ControlFrameBody& frame) override;
    void OnRendererRestart() override;

    void PushToRenderer(const StreamFrameHeader& header,
                        const std::shared_ptr<const VideoBody>& body);
    bool Running() const { return state_.load() == State::kRun; }
    std::chrono::milliseconds DelayOf(ReconnectRequest request) const;
    bool WaitRendererInitialised();
    void CloseStreamChannel();
    void CloseControlChannel();
    void Post(uint32_t message, int64_t wParam);

    enum class State { kRun, kStopRequested, kEnded };

    const SessionConfig config_;
    const std::shared_ptr<ViewerShared> shared_;
    const std::shared_ptr<FrameRenderer> renderer_;
    WakeSignal wake_;
    TcpChannel control_{wake_};
    TcpChannel stream_{wake_};
    PacketParser parser_;
    std::vector<uint8_t> buffer_;
    bool streamFlag_ = false;
    int idleCount_ = 0;

    std::atomic<State> state_{State::kRun};
    std::mutex endMutex_;
    std::condition_variable endChanged_;
    bool ended_ = false;
};

}  // namespace pv::viewercontrol
