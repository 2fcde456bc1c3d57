#include "imagecontrol/media/recorder.h"

#include <cerrno>
#include <cstdio>
#include <system_error>

#include "pv/base/debug_log.h"

namespace pv::imagecontrol::media {

namespace {

using namespace std::chrono_literals;

// Image events of the recording.
constexpr int32_t kOpened = 8;
constexpr int32_t kClosed = 9;
// Opening the file failed, or writing to it: the recording failed.
constexpr int32_t kFailed = 11;
constexpr int32_t kSplit = 12;
constexpr int32_t kDiskLow = 14;

// The control's Status while a camera runs, and while it records.
constexpr int32_t kStatusRunning = 2;
constexpr int32_t kStatusRecording = 4;

constexpr int64_t kMegabyte = 1048576;
// One position of the timeline: 30 frames a second, the timeline running
// about 1 % slower than real time.
constexpr uint32_t kPositionMs = 33;
constexpr uint32_t kFramesPerSecond = 30;
// A file is split while the next picture (at most a whole frame buffer)
// and some sound still fit below the format's limit.
constexpr uint64_t kRoomForNextFrame = 300000 + 65536;
// Further names tried for a file when its second's name is taken.
constexpr int kMaxNameSuffix = 999;
constexpr std::size_t kClosedKept = 32;

void Debug(const std::string& text) {
    base::DebugLine("Pictavox", text);
}

}  // namespace

avi::AudioFormat SoundFormatOf(const audio::PcmFormat& format) {
    avi::AudioFormat sound;
    sound.formatTag = 1;
    sound.channels = format.channels;
    sound.samplesPerSecond = format.rate;
    sound.blockAlign = static_cast<uint16_t>(format.bytesPerFrame());
    sound.averageBytesPerSecond = format.bytesPerSecond();
    sound.bitsPerSample = format.bitsPerSample;
    return sound;
}

bool SplitDue(int32_t mode, int32_t limit, uint64_t bytes, int64_t seconds) {
    switch (mode) {
        case kSplitBySize:
            return static_cast<int64_t>(bytes) > static_cast<int64_t>(limit) * kMegabyte - 1;
        case kSplitByTime:
            return seconds > static_cast<int64_t>(limit) * 60 - 1;
        default:
            return false;
    }
}

std::string RecordingFileName(const std::tm& local, int suffix) {
    char name[64];
    std::snprintf(name, sizeof name, "%04d%02d%02d%02d%02d%02d", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    std::string text = name;
    if (suffix > 0) {
        text += "_" + std::to_string(suffix);
    }
    return text + ".avi";
}

Recorder::Recorder(RecordingFields fields, RecorderServices services)
    : f_(std::move(fields)), services_(std::move(services)), writer_(services_.maxFileBytes) {}

Recorder::~Recorder() {
    CloseFile({});
}

void Recorder::Post(std::initializer_list<int32_t> events) const {
    for (const int32_t event : events) {
        services_.post(event);
    }
}

uint64_t Recorder::recordBytes() const {
    std::lock_guard lock(lock_);
    return writer_.isOpen() ? bytes_ : 0;
}

uint64_t Recorder::framesRecorded() const {
    std::lock_guard lock(lock_);
    return framesRecorded_;
}

std::vector<ClosedRecording> Recorder::closedRecordings() const {
    std::lock_guard lock(lock_);
    return {closed_.begin(), closed_.end()};
}

void Recorder::CloseLocked() {
    if (!writer_.isOpen()) {
        return;
    }
    const std::filesystem::path file = writer_.path();
    const uint32_t frames = writer_.framesWritten();
    if (!writer_.Close()) {
        Debug("Recording closed without its index: " + file.string());
    }
    f_.RecordFileOpen = 0;
    if (frames == 0) {
        // A file that never received a picture holds nothing to keep.
        std::error_code ignored;
        std::filesystem::remove(file, ignored);
    }
    closed_.push_back({file, frames, bytes_});
    if (closed_.size() > kClosedKept) {
        closed_.pop_front();
    }
}

bool Recorder::Sound(std::span<const uint8_t> pcm, const avi::AudioFormat& format) {
    if (pcm.empty() || f_.RecordRequest.load() == 0) {
        return false;
    }
    std::lock_guard lock(lock_);
    if (!writer_.isOpen() || f_.RecordFileOpen.load() == 0 || !writer_.audioFormat()) {
        return false;
    }
    if (!(*writer_.audioFormat() == format)) {
        // Sound of another format would play as noise in this file.
        Debug("Sound of another format than the recording's: not recorded");
        return false;
    }
    const avi::WriteResult written = writer_.WriteAudio(pcm);
    if (!written.ok()) {
        // The next picture finds the full disk or file and acts on it.
        Debug("Add audio error: " + written.error.message());
        return false;
    }
    bytes_ += written.bytes;
    return true;
}

bool Recorder::CloseFile(std::initializer_list<int32_t> events) {
    {
        std::lock_guard lock(lock_);
        if (!writer_.isOpen()) {
            return false;
        }
        CloseLocked();
    }
    Post(events);
    return true;
}

bool Recorder::Frame(const RecordedPicture& picture) {
    const bool requested = f_.RecordRequest.load() != 0;
    std::unique_lock lock(lock_);
    if (requested && !writer_.isOpen()) {
        if (f_.LockRecord.load() != 0) {
            return true;
        }
        lock.unlock();
        Open(picture);
        return true;
    }
    if (requested) {
        return WriteNext(picture, lock);
    }
    if (writer_.isOpen()) {
        CloseLocked();
        f_.Status = kStatusRunning;
        lock.unlock();
        services_.clock->Sleep(20ms);
        Post({kClosed});
    }
    return true;
}

std::error_code Recorder::CreateFile(const std::filesystem::path& folder, const std::tm& local,
                                     const RecordedPicture& picture) {
    const std::optional<avi::AudioFormat> sound =
        services_.soundFormat ? services_.soundFormat() : std::nullopt;
    if (sound) {
        Debug("audio init");
    }
    for (int suffix = 0; suffix <= kMaxNameSuffix; ++suffix) {
        const std::filesystem::path file = folder / RecordingFileName(local, suffix);
        const std::error_code error =
            writer_.Create(file, {picture.width, picture.height, kFramesPerSecond}, sound);
        if (!error) {
            return {};
        }
        if (error != std::errc::file_exists) {
            Debug("AVI file not created: " + file.string() + ": " + error.message());
            return error;
        }
    }
    Debug("AVI file not created: every name of the second is taken");
    return std::make_error_code(std::errc::file_exists);
}

void Recorder::Open(const RecordedPicture& picture) {
    f_.RecordOpening = 1;
    Clock& clock = *services_.clock;
    const int64_t startTime = clock.Now();
    const uint32_t startTick = clock.TickMs();
    const int32_t mode = f_.SplitFileMode.load();
    const std::string folderText = f_.NormalFilePath();
    const int64_t reserve = static_cast<int64_t>(f_.ReservedSpace.load()) * kMegabyte;

    if (folderText.empty()) {
        Debug("Recording folder not set");
        f_.RecordOpening = 0;
        Post({kFailed});
        return;
    }
    const std::filesystem::path folder(folderText);
    // A failed query is no reason to stop: the file's creation tells.
    const common::DiskFreeSpaceResult space = services_.freeSpace(folder);
    if (space.known && static_cast<int64_t>(space.availableBytes) <= reserve) {
        f_.RecordOpening = 0;
        Post({kDiskLow});
        return;
    }

    bool opened = false;
    bool announce = false;
    {
        std::lock_guard lock(lock_);
        if (f_.RecordRequest.load() == 0 || writer_.isOpen()) {
            f_.RecordOpening = 0;
            return;  // the host stopped meanwhile, or a file is open already
        }
        startTime_ = startTime;
        startTick_ = lastTick_ = startTick;
        splitMode_ = mode;
        if (mode == kSplitBySize) {
            splitLimit_ = f_.SplitFileSpace.load();
        } else if (mode == kSplitByTime) {
            splitLimit_ = f_.SplitFileTime.load();
        }
        const std::error_code created = CreateFile(folder, clock.LocalTime(startTime), picture);
        if (!created) {
            opened = true;
            folder_ = folder;
            bytes_ = 0;
            lastPosition_ = 0;
            f_.Status = kStatusRecording;
            f_.RecordFileOpen = 1;
            const avi::WriteResult first = writer_.WriteFrame(0, picture.jpeg);
            if (first.ok()) {
                bytes_ += first.bytes;
                ++framesRecorded_;
                announce = f_.RecordAnnounce.exchange(0) != 0;
            } else {
                // The next picture would meet the same disk: the recording
                // ends here instead of making a file for every picture.
                Debug("Add frame error2: " + first.error.message());
                EndLocked();
                opened = false;
            }
        } else if (avi::IsStorageFull(created)) {
            EndLocked();
        }
    }
    if (!opened) {
        f_.RecordOpening = 0;
        Post({kFailed});
        return;
    }
    if (announce) {
        Post({kOpened});
    }
    // The host sees the opening (DuringInitRec) for about 70 ms.
    clock.Sleep(20ms);
    clock.Sleep(50ms);
    f_.RecordOpening = 0;
}

void Recorder::EndLocked() {
    CloseLocked();
    f_.RecordRequest = 0;
    f_.Status = kStatusRunning;
}

bool Recorder::WriteNext(const RecordedPicture& picture, std::unique_lock<std::mutex>& lock) {
    Clock& clock = *services_.clock;
    const uint32_t now = clock.TickMs();
    const uint32_t elapsed = now - startTick_;
    if (elapsed < 1) {
        Debug("Record Total time < 1");
        return false;
    }
    lastTick_ = now;
    const uint32_t position = elapsed / kPositionMs;
    if (position <= lastPosition_ || position == 0) {
        // Two frames in the same 33 ms slot: the second is not recorded.
        Debug("Record Total time error2: elapsed " + std::to_string(elapsed) + " ms, position " +
              std::to_string(position) + ", last " + std::to_string(lastPosition_));
        return true;
    }
    lastPosition_ = position;
    const avi::WriteResult written = writer_.WriteFrame(position, picture.jpeg);
    const bool fileFull = written.status == avi::WriteStatus::kFileFull;
    if (!written.ok() && !fileFull) {
        // A full disk, the process's file-size limit or a failing disk: the
        // file keeps every picture before this one, and the recording ends
        // (the host starts a new one once it made room).
        Debug("Add frame error: " + written.error.message());
        EndLocked();
        lock.unlock();
        Post({kFailed});
        return true;
    }
    if (written.ok()) {
        bytes_ += written.bytes;
        ++framesRecorded_;
        const int64_t reserve = static_cast<int64_t>(f_.ReservedSpace.load()) * kMegabyte;
        const common::DiskFreeSpaceResult space = services_.freeSpace(folder_);
        if (space.known && static_cast<int64_t>(space.availableBytes) < reserve) {
            // The reserve is reached: the recording ends with this picture,
            // reported once, so the host can make room and start anew.
            EndLocked();
            lock.unlock();
            Post({kDiskLow});
            return true;
        }
    }
    const int64_t seconds = clock.Now() - startTime_;
    if (fileFull || SplitDue(splitMode_, splitLimit_, bytes_, seconds) ||
        writer_.roomLeft() < kRoomForNextFrame) {
        EndLocked();
        lock.unlock();
        Post({kSplit});
    }
    return true;
}

}  // namespace pv::imagecontrol::media
