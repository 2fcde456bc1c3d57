// A recorder with a clock, a disk and a window that the test controls: the
// clock moves only when told (and by the length of every pause), the free
// space is what the test sets, and messages, host notifications, file
// changes and the hourly timer are written down.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "temp_folder.h"
#include "viewercontrol/protocol/status_word.h"
#include "viewercontrol/record/recorder.h"

namespace pv::viewercontrol::testing {

class RigEnvironment final : public RecorderEnvironment {
public:
    LocalMoment Now() override;
    std::optional<uint64_t> FreeBytes(const std::string& folder) override;
    void ShowMessage(RecorderMessage message) override;
    void NotifyHostLowSpace() override { ++hostNotifications; }
    void PostFileChange() override { ++fileChanges; }
    void ArmHourTimer(std::chrono::milliseconds delay) override;
    void StopHourTimer() override { ++timerStops; }
    bool Pause(std::chrono::milliseconds delay) override;

    // The local time now; every pause moves it on.
    void SetNow(int year, int month, int day, int hour, int minute, int second);
    void Advance(std::chrono::seconds by);

    std::mutex mutex;
    std::time_t seconds = 0;
    std::chrono::milliseconds pausedFor{0};
    std::optional<uint64_t> freeBytes = uint64_t{100} << 30;
    int freeQueries = 0;
    std::vector<std::string> messages;
    int hostNotifications = 0;
    int fileChanges = 0;
    std::vector<int64_t> timerArms;
    int timerStops = 0;
};

// The audio channel's recorder queue as the recorder sees it.
class RigAudioQueue final : public RecorderAudioQueue {
public:
    void StartKeeping() override;
    void StopKeeping() override { keeping = false; }
    std::optional<Packet> PeekOldest() override;
    void ReleaseOldest() override;

    void Add(uint32_t sequence, uint8_t fill);

    bool keeping = false;
    int starts = 0;
    std::deque<std::pair<uint32_t, std::vector<uint8_t>>> packets;
};

struct RigFrame {
    uint32_t sequence;
    bool key;
    uint8_t second;
    std::size_t length = 100;
};

class RecorderRig {
public:
    RecorderRig();
    ~RecorderRig();

    // The control frame of a stream at `fps`, and the stream up.
    void StreamUp(uint32_t fps = 25, uint32_t bitRate = 512000, uint8_t videoMode = 2);
    // The host's start, and the receive cycle that carries it out.
    void Start();
    void Stop();
    void Cycle(bool receivedData = true) { recorder->CycleChecks(receivedData); }
    // One frame through the parser's steps: the header, then the body.
    void Frame(const RigFrame& frame);
    // A recording started on a stream at 25 frames a second that took
    // `count` frames of `length` bytes, numbered from 1, the first a key
    // frame, all in camera second 0.
    void RecordFrames(uint32_t count, std::size_t length);
    // The body bytes of a frame: its sequence number's low byte repeated.
    static std::string BodyOf(const RigFrame& frame);

    std::vector<std::filesystem::path> Files(const std::string& extension) const;

    testkit::TempFolder folder;
    std::atomic<uint32_t> status{kStatusStreaming};
    std::atomic<int32_t> xStatus{0};
    std::atomic<bool> recording{false};
    std::shared_ptr<RigEnvironment> env = std::make_shared<RigEnvironment>();
    std::unique_ptr<Recorder> recorder;
    uint32_t frameCounter = 0;
};

}  // namespace pv::viewercontrol::testing
