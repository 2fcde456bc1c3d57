// The recording on its own, as its tests drive it: the control's fields
// with the host's StartRecording and StopRecording, the kit camera's
// pictures fed frame by frame with a clock moved by hand, the events the
// recorder posts, and the checks every recording must pass.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "imagecontrol/media/recorder.h"
#include "manual_clock.h"
#include "peer_process.h"
#include "picture_kit.h"
#include "recording_checks.h"
#include "video_probe.h"

namespace pv::imagecontrol::media::recorder_test {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::ManualClock;

inline constexpr int32_t kOpened = 8, kClosed = 9, kNotOpened = 11, kSplit = 12, kDiskLow = 14;
inline constexpr uint32_t kStartTick = 100000;

inline std::vector<std::string>& Pictures() {
    static std::vector<std::string> pictures = testkit::PatternJpegs(10, 320, 240);
    return pictures;
}

// The control's fields as the recorder sees them, with the host's side:
// StartRecording and StopRecording.
struct Control {
    std::atomic<int32_t> request{0}, announce{1}, fileOpen{0}, opening{0}, status{2}, lock{0};
    std::atomic<int32_t> splitMode{0}, splitSpace{30}, splitTime{20}, reserve{0};
    std::mutex folderLock;
    std::string folder;

    RecordingFields Fields() {
        return {request,
                announce,
                fileOpen,
                opening,
                status,
                lock,
                splitMode,
                splitSpace,
                splitTime,
                reserve,
                [this] {
                    std::lock_guard l(folderLock);
                    return folder;
                }};
    }
    void SetFolder(const fs::path& path) {
        std::lock_guard l(folderLock);
        folder = path.string();
    }
    void StartRecording() {
        if (status != 3 && status != 4) {
            announce = 1;
            request = 1;
            status = 3;
        }
    }
    void StopRecording() { request = 0; }
};

class RecorderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(Pictures().size(), 10u) << "ffmpeg makes the test pictures";
        control.SetFolder(dir.path());
    }

    Recorder& Make(uint64_t maxFileBytes = avi::kMaxFileBytes, FreeSpaceQuery freeSpace = {}) {
        RecorderServices services{clock, [this](int32_t e) {
                                      std::lock_guard l(eventsLock);
                                      events.push_back(e);
                                  }};
        if (freeSpace) {
            services.freeSpace = std::move(freeSpace);
        }
        services.maxFileBytes = maxFileBytes;
        recorder = std::make_unique<Recorder>(control.Fields(), std::move(services));
        return *recorder;
    }

    // One frame at `elapsed` ms after the recording's first tick.
    bool FrameAt(uint32_t elapsed, std::size_t picture = 0, int width = 320, int height = 240,
                 const std::string* jpeg = nullptr) {
        clock->SetTick(kStartTick + elapsed);
        const std::string& bytes = jpeg ? *jpeg : Pictures()[picture % Pictures().size()];
        return recorder->Frame(
            {{reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}, width, height});
    }

    // Frames 40 ms apart from `elapsed` on until the recording ends (at
    // most ten minutes of them); the elapsed time of the last.
    uint32_t RecordUntilItEnds(uint32_t elapsed = 0) {
        FrameAt(elapsed);
        while (control.fileOpen.load() == 1 && elapsed < 600000) {
            elapsed += 40;
            FrameAt(elapsed, elapsed / 40);
        }
        return elapsed;
    }

    std::vector<int32_t> Events() {
        std::lock_guard l(eventsLock);
        return events;
    }
    void ClearEvents() {
        std::lock_guard l(eventsLock);
        events.clear();
    }

    // The checks every recording must pass.
    static void ExpectRecording(const fs::path& file, long frames) {
        testkit::ExpectSoundRecording(file, frames);
    }

    testkit::TempFolder dir;
    Control control;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(kStartTick);
    std::mutex eventsLock;
    std::vector<int32_t> events;
    std::unique_ptr<Recorder> recorder;
};

}  // namespace pv::imagecontrol::media::recorder_test
