/*
 * Carries a camera's sound from a UDP socket to the sound output, with a copy for a recorder on
 * request. One thread receives datagrams and fills nodes; a second takes them, decodes them and
 * calls the output. Nodes circulate between pools and queues, so a slow consumer shows as an empty
 * pool and costs packets, not memory. Start comes first, and SendInit has an effect only once the
 * receive loop runs.
 */
#include "viewercontrol/audio/audio_channel.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

#include "viewercontrol/audio/ms_adpcm.h"

namespace pv::viewercontrol {

namespace {

constexpr int kPollMs = 10;
constexpr int kInitRepeats = 3;
// The sequence number is the last four bytes of the 16-byte head.
constexpr std::size_t kSequenceOffset = 12;
// Larger than any datagram the camera sends, so that a longer one shows.
constexpr std::size_t kReceiveBytes = 2048;

}  // namespace

AudioChannel::AudioChannel(PcmOutput output) : output_(std::move(output)) {}

AudioChannel::~AudioChannel() {
    Stop();
}

// On a started channel this returns true and ignores the new address and port; Stop must come
// first to change them.
bool AudioChannel::Start(const std::string& cameraAddress, uint16_t streamPort) {
    if (started_) {
        return true;
    }
    cameraAddress_ = cameraAddress;
    streamPort_ = streamPort;
    socket_.reset(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    if (!socket_) {
        return false;
    }
    // The system's choice of port, which the camera answers to.
    sockaddr_in local{};
    local.sin_family = AF_INET;
    socklen_t length = sizeof local;
    if (::bind(socket_.get(), reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0 ||
        ::getsockname(socket_.get(), reinterpret_cast<sockaddr*>(&local), &length) != 0) {
        socket_.reset();
        return false;
    }
    localPort_ = ntohs(local.sin_port);
    {
        std::lock_guard lock(queueLock_);
        // Stop leaves the nodes in no list, so every start empties the lists and then hands all
        // nodes to the pools, before a thread can ask for one.
        for (auto* pair : {&playbackPool_, &playbackQueue_, &recorderPool_, &recorderQueue_}) {
            pair->Init();
        }
        for (Node& node : playbackBlock_) {
            playbackPool_.PushBack(node);
        }
        for (Node& node : recorderBlock_) {
            recorderPool_.PushBack(node);
        }
    }
    // Set before the threads exist, since a loop that finds it false ends at once.
    run_ = true;
    try {
        receiveThread_ = std::thread([this] { ReceiveLoop(); });
        playbackThread_ = std::thread([this] { PlaybackLoop(); });
    } catch (const std::system_error&) {
        // If the second thread fails, the first already runs; Stop joins it and closes the socket.
        Stop();
        return false;
    }
    started_ = true;
    return true;
}

// Also works on a channel that never started or only half started. Must not be called from the
// sound output, which runs on the playback thread and would then join itself. The join also waits
// for an output call in progress.
void AudioChannel::Stop() {
    run_ = false;
    {
        // The playback wait tests woken_, not run_. Setting it under the lock keeps the wake from
        // falling between that test and the sleep.
        std::lock_guard lock(queueLock_);
        woken_ = true;
    }
    wake_.notify_all();
    // Both loops wait at most one poll period before they see the flag.
    if (receiveThread_.joinable()) {
        receiveThread_.join();
    }
    if (playbackThread_.joinable()) {
        playbackThread_.join();
    }
    // Closed only after the joins, because the receive loop uses the descriptor until it ends.
    socket_.reset();
    localPort_ = 0;
    std::lock_guard lock(queueLock_);
    for (auto* pair : {&playbackPool_, &playbackQueue_, &recorderPool_, &recorderQueue_}) {
        pair->Init();
    }
    started_ = false;
    playbackOn_ = false;
}

void AudioChannel::SendInit(const std::string& cookie) {
    // Right after Start the receive loop may not have set receiving_ yet, and then nothing is
    // sent; receiving() tells when it has.
    if (!socket_ || !receiving_) {
        return;
    }
    const std::string word = std::string(kAudioInitWord) + cookie;
    sockaddr_in camera{};
    camera.sin_family = AF_INET;
    camera.sin_port = htons(streamPort_);
    if (::inet_pton(AF_INET, cameraAddress_.c_str(), &camera.sin_addr) != 1) {
        return;
    }
    // UDP may lose a datagram and the send results are not looked at, so the word goes out several
    // times.
    for (int i = 0; i < kInitRepeats; ++i) {
        ::sendto(socket_.get(), word.data(), word.size(), MSG_NOSIGNAL,
                 reinterpret_cast<const sockaddr*>(&camera), sizeof camera);
    }
}

void AudioChannel::ReceiveLoop() {
    receiving_ = true;
    std::vector<uint8_t> buffer(kReceiveBytes);
    in_addr camera{};
    ::inet_pton(AF_INET, cameraAddress_.c_str(), &camera);
    while (run_) {
        pollfd p{socket_.get(), POLLIN, 0};
        // A timeout and an error both lead back to the test of run_.
        if (::poll(&p, 1, kPollMs) <= 0) {
            continue;
        }
        sockaddr_in from{};
        socklen_t fromLength = sizeof from;
        const ssize_t got = ::recvfrom(socket_.get(), buffer.data(), buffer.size(), 0,
                                       reinterpret_cast<sockaddr*>(&from), &fromLength);
        if (got < 0 || from.sin_addr.s_addr != camera.s_addr) {
            continue;
        }
        const auto datagram = std::span<const uint8_t>(buffer).first(static_cast<std::size_t>(got));
        if (datagram.empty()) {
            // The channel stays started with receiving_ false; sound comes again only after Stop
            // and a new Start.
            break;  // the camera ends the sound
        }
        // Datagrams are told apart by exact size. One longer than the buffer is cut to 2048 bytes
        // and so matches neither kind.
        if (datagram.size() == kAudioDatagramBytes) {
            TakeDatagram(datagram);
        } else if (datagram.size() == kAudioInitComplete.size() &&
                   std::memcmp(datagram.data(), kAudioInitComplete.data(), datagram.size()) == 0) {
            initPending_ = false;
        }
    }
    receiving_ = false;
}

void AudioChannel::TakeDatagram(std::span<const uint8_t> datagram) {
    const std::span<const uint8_t> sound = datagram.subspan(kAudioSoundOffset, kAudioPacketBytes);
    uint32_t sequence = 0;
    std::memcpy(&sequence, datagram.data() + kSequenceOffset, sizeof sequence);
    sequence = le32toh(sequence);
    std::lock_guard lock(queueLock_);
    // Taken before the recorder's copy, so without a free playback node the packet reaches neither
    // queue. Ten nodes of 250 ms hold 2.5 seconds.
    Node* node = playbackPool_.PopFront();
    if (node == nullptr) {
        return;  // playback has fallen behind: dropped, the recorder fills the gap
    }
    std::copy_n(datagram.begin(), kAudioHeadBytes, node->head.begin());
    std::copy(sound.begin(), sound.end(), node->data.begin());
    node->sequence = sequence;
    node->length = kAudioPacketBytes;
    if (keeping_) {
        // With no free recorder node only the recording misses this packet; playback still gets
        // it.
        if (Node* copy = recorderPool_.PopFront()) {
            copy->head = node->head;
            std::copy(sound.begin(), sound.end(), copy->data.begin());
            copy->sequence = sequence;
            copy->length = kAudioPacketBytes;
            recorderQueue_.PushBack(*copy);
        }
    }
    playbackQueue_.PushBack(*node);
    woken_ = true;
    wake_.notify_one();
}

void AudioChannel::PlaybackLoop() {
    std::array<uint8_t, kAudioPacketBytes> sound{};
    while (run_) {
        Node* node = nullptr;
        {
            std::unique_lock lock(queueLock_);
            wake_.wait_for(lock, std::chrono::milliseconds(kPollMs), [this] { return woken_; });
            woken_ = false;
            node = playbackQueue_.PopFront();
            if (node != nullptr) {
                // Copied out under the lock, because the receive thread may refill the node once
                // it is back in the pool. Decoding and output then run without the lock and cannot
                // hold up receiving.
                std::copy_n(node->data.begin(), kAudioPacketBytes, sound.begin());
                const bool whole = node->length == kAudioPacketBytes;
                playbackPool_.PushBack(*node);
                if (!whole) {
                    continue;
                }
                // More may wait: the next pass takes it without waiting.
                woken_ = playbackQueue_.Count() > 0;
            }
        }
        // The node has gone back even when playback is off, so the pool does not run dry and the
        // recorder keeps getting copies.
        if (node == nullptr || !playbackOn_ || !output_) {
            continue;
        }
        if (const auto pcm = MsAdpcmToPcm(sound)) {
            output_(*pcm);
        }
    }
}

// The caller holds queueLock_.
void AudioChannel::Drain(PacketQueue<Node>& queue, PacketQueue<Node>& pool) {
    while (Node* node = queue.PopFront()) {
        pool.PushBack(*node);
    }
}

void AudioChannel::StartKeeping() {
    std::lock_guard lock(queueLock_);
    // Copies left from an earlier recording would begin this one with stale
    // sound: they go back to the pool.
    Drain(recorderQueue_, recorderPool_);
    keeping_ = true;
}

// Copies already queued stay readable, and a datagram being taken at this moment may still add
// one.
void AudioChannel::StopKeeping() {
    keeping_ = false;
}

// The returned span points into the queued node, so it must not be used after ReleaseOldest, which
// lets the receive thread overwrite the node.
std::optional<RecorderAudioQueue::Packet> AudioChannel::PeekOldest() {
    std::lock_guard lock(queueLock_);
    const Node* node = recorderQueue_.First();
    if (node == nullptr) {
        return std::nullopt;
    }
    return Packet{std::span<const uint8_t>(node->data.data(), node->length), node->sequence};
}

void AudioChannel::ReleaseOldest() {
    std::lock_guard lock(queueLock_);
    if (Node* node = recorderQueue_.PopFront()) {
        recorderPool_.PushBack(*node);
    }
}

}  // namespace pv::viewercontrol
