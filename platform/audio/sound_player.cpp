/*
 * Plays decoded sounds by alias, with a background thread for each sound being played. Open
 * decodes before it takes the lock, Play starts the alias's thread, and the thread feeds the
 * device piece by piece, then waits for the queue to run dry. Stopping sets a flag, wakes the
 * thread and joins it. The player's mutex guards the alias map, and each Playback's own mutex
 * guards the wait on its stop flag. The feeding thread doesn't take the player's mutex, so joining
 * it with that one held can't deadlock.
 */
#include "pv/audio/sound_player.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <thread>

#include "pv/audio/sound_file.h"

namespace pv::audio {

namespace {

// The device holds about half a second; it is fed in pieces of 50 ms.
constexpr std::size_t kQueueMilliseconds = 500;
constexpr std::size_t kPieceMilliseconds = 50;

}  // namespace

// One open alias: the decoded sound and, while it plays, the thread that
// feeds it to the device.
class SoundPlayer::Playback {
public:
    explicit Playback(DecodedSound sound) : sound_(std::move(sound)) {}
    ~Playback() { Stop(); }

    void Start() {
        // Ends an earlier run first: assigning to a thread that is still joinable would terminate
        // the program.
        Stop();
        stop_ = false;
        // Set before the thread exists, so that a sound that ends at once isn't marked as playing
        // afterwards.
        playing_ = true;
        thread_ = std::thread([this] { Feed(); });
    }
    void Stop() {
        {
            // The lock is released before the join, because the feeding thread needs it to see the
            // flag.
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        if (thread_.joinable()) {
            thread_.join();
        }
        playing_ = false;
    }
    bool Playing() const { return playing_; }

private:
    // Waits about `time` unless Stop comes first; true when it came.
    bool StopWithin(std::chrono::milliseconds time) {
        std::unique_lock lock(mutex_);
        return wake_.wait_for(lock, time, [this] { return stop_; });
    }

    void Feed() {
        const PcmFormat format = sound_.format;
        const std::size_t frame = format.bytesPerFrame();
        // CD-quality stereo has 176400 bytes a second, so 176 a millisecond: pieces of 8800 bytes
        // and a queue of 88000. The lower bounds keep very slow formats from giving empty pieces.
        const std::size_t perMs = std::max<std::size_t>(format.bytesPerSecond() / 1000, 1);
        const std::size_t piece = std::max(perMs * kPieceMilliseconds / frame * frame, frame);
        std::unique_ptr<PcmOutput> output =
            OpenPcmOutput(format, perMs * kQueueMilliseconds, piece);
        if (output) {
            std::size_t at = 0;
            while (at < sound_.pcm.size()) {
                const std::size_t size = std::min(piece, sound_.pcm.size() - at);
                const long taken = output->Write(std::span(sound_.pcm).subspan(at, size));
                if (taken < 0) {
                    break;
                }
                // Write takes whole frames, so the position stays on a frame boundary. The PCM
                // must end on one too: a partial frame left over would be answered with 0 and the
                // loop would not advance.
                at += static_cast<std::size_t>(taken);
                if (static_cast<std::size_t>(taken) < size &&
                    StopWithin(std::chrono::milliseconds(kPieceMilliseconds / 2))) {
                    output->Discard();
                    break;
                }
            }
            // What the device still holds plays out, unless Stop comes;
            // bounded by the queue's length.
            constexpr std::size_t kRounds = 4 * kQueueMilliseconds / kPieceMilliseconds;
            // 4 * 500 / 50 gives 40 rounds of 25 ms, about a second, so a device that doesn't
            // empty can't hold the thread.
            for (std::size_t round = 0; output->QueuedBytes() > 0 && round < kRounds; ++round) {
                if (StopWithin(std::chrono::milliseconds(kPieceMilliseconds / 2))) {
                    output->Discard();
                    break;
                }
            }
        }
        playing_ = false;
    }

    const DecodedSound sound_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stop_ = false;
    std::atomic<bool> playing_{false};
    std::thread thread_;
};

SoundPlayer::SoundPlayer() = default;

SoundPlayer::~SoundPlayer() {
    std::lock_guard lock(mutex_);
    open_.clear();
}

bool SoundPlayer::Open(const std::string& alias, const std::filesystem::path& file) {
    // Closed before decoding, so a failed Open leaves the alias not open.
    Close(alias);
    std::optional<DecodedSound> sound = DecodeSoundFile(file);
    if (!sound) {
        return false;
    }
    std::lock_guard lock(mutex_);
    open_[alias] = std::make_unique<Playback>(std::move(*sound));
    return true;
}

bool SoundPlayer::Play(const std::string& alias) {
    std::lock_guard lock(mutex_);
    const auto found = open_.find(alias);
    if (found == open_.end()) {
        return false;
    }
    found->second->Start();
    return true;
}

void SoundPlayer::Close(const std::string& alias) {
    std::unique_ptr<Playback> closed;
    {
        std::lock_guard lock(mutex_);
        const auto found = open_.find(alias);
        if (found == open_.end()) {
            return;
        }
        closed = std::move(found->second);
        open_.erase(found);
    }
    // Joined outside the lock: another alias may be used meanwhile.
}

bool SoundPlayer::Playing(const std::string& alias) const {
    std::lock_guard lock(mutex_);
    const auto found = open_.find(alias);
    return found != open_.end() && found->second->Playing();
}

bool SoundPlayer::IsOpen(const std::string& alias) const {
    std::lock_guard lock(mutex_);
    return open_.contains(alias);
}

}  // namespace pv::audio
