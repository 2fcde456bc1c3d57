// The audio channel of one open control: asks the camera for its sound with
// the init datagram, receives the MS-ADPCM datagrams on one UDP socket, turns
// each packet into PCM for the sound output, and while a recording is open
// keeps a copy of every packet for the recorder.
//
// Nodes come from two fixed pools (10 for playback, 20 for the recorder);
// nothing is allocated per packet. One lock, the audio queue lock, guards
// the moves between pools and queues.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "pv/base/unique_fd.h"
#include "viewercontrol/queue/packet_queue.h"
#include "viewercontrol/record/recorder_environment.h"

namespace pv::viewercontrol {

inline constexpr std::size_t kAudioDatagramBytes = 1056;
inline constexpr std::size_t kAudioHeadBytes = 16;
inline constexpr std::size_t kAudioSoundOffset = 32;
inline constexpr std::string_view kAudioInitWord = "KORVAND_AUDIO_INIT#";
inline constexpr std::string_view kAudioInitComplete = "KORVAND_AUDIO_INIT_COMPLETE";
inline constexpr std::size_t kPlaybackNodes = 10;
inline constexpr std::size_t kRecorderNodes = 20;

// Where played sound goes: 16-bit mono PCM at 8000 samples a second.
using PcmOutput = std::function<void(std::span<const uint8_t> pcm)>;

class AudioChannel final : public RecorderAudioQueue {
public:
    explicit AudioChannel(PcmOutput output = {});
    ~AudioChannel() override;
    AudioChannel(const AudioChannel&) = delete;
    AudioChannel& operator=(const AudioChannel&) = delete;

    // Opens the socket and starts both threads; false (and not started)
    // when the socket or a thread cannot be made.
    bool Start(const std::string& cameraAddress, uint16_t streamPort);
    // Ends both threads (each within a bound) and empties the queues.
    void Stop();
    bool started() const { return started_.load(); }
    bool receiving() const { return receiving_.load(); }

    // The init datagram, three times, to the camera's stream port.
    void SendInit(const std::string& cookie);
    bool initPending() const { return initPending_.load(); }
    void SetInitPending(bool pending) { initPending_ = pending; }

    void SetPlaybackOn(bool on) { playbackOn_ = on; }
    // The local port the camera sends to; 0 when not started.
    uint16_t localPort() const { return localPort_; }

    // RecorderAudioQueue: the recorder's side, called with the recorder lock.
    void StartKeeping() override;
    void StopKeeping() override;
    std::optional<Packet> PeekOldest() override;
    void ReleaseOldest() override;

private:
    struct Node : QueueLinks {
        std::array<uint8_t, kAudioHeadBytes> head{};
        uint32_t sequence = 0;
        uint32_t length = 0;
        std::array<uint8_t, 4096> data{};
    };

    void ReceiveLoop();
    void PlaybackLoop();
    void TakeDatagram(std::span<const uint8_t> datagram);
    // Moves every node of `queue` back into `pool`.
    static void Drain(PacketQueue<Node>& queue, PacketQueue<Node>& pool);

    const PcmOutput output_;
    std::string cameraAddress_;
    uint16_t streamPort_ = 0;
    uint16_t localPort_ = 0;
    base::UniqueFd socket_;

    std::mutex queueLock_;
    std::vector<Node> playbackBlock_{kPlaybackNodes};
    std::vector<Node> recorderBlock_{kRecorderNodes};
    PacketQueue<Node> playbackPool_, playbackQueue_, recorderPool_, recorderQueue_;
    std::condition_variable wake_;
    bool woken_ = false;

    std::atomic<bool> started_{false};
    std::atomic<bool> run_{false};
    std::atomic<bool> receiving_{false};
    std::atomic<bool> playbackOn_{false};
    std::atomic<bool> keeping_{false};
    std::atomic<bool> initPending_{false};
    std::thread receiveThread_;
    std::thread playbackThread_;
};

}  // namespace pv::viewercontrol
