// The recording of one image control: on the host's request the next frame
// opens an AVI file named after the local time in the recording folder,
// every later frame is written at the position its arrival time gives
// (one position every 33 ms), files are split by size or by time and before
// the format's limit, the disk keeps the host's reserve free, and the file
// is closed when the request is cleared. The camera's JPEG pictures are
// stored as they came; the camera's sound, when it has one, goes to a second
// stream in the order it arrives.
//
// Reports leave as image events through the poster: 8 opened, 9 closed,
// 11 the file could not be opened or written, 12 split, 14 disk below the
// reserve.
//
// A recording that reaches the disk reserve, or whose write fails (a full
// disk, the process's file-size limit), ends: the file is closed with its
// last whole picture, the request is cleared and the status goes back to 2,
// and one event says why (14 for the reserve, 11 for the failed write), so
// the host can make room and start a new recording. No file is made for
// every further picture, and no picture is lost without a word.
//
// A recording is never lost to the next one: files are created only where
// no file exists (a second recording within the same second gets "_1",
// "_2", ... before ".avi"), and a file stopped by a full disk, a dropped
// camera or the host is complete up to its last whole picture.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <system_error>
#include <vector>

#include "imagecontrol/media/media_clock.h"
#include "pv/audio/pcm_output.h"
#include "pv/avi/avi_writer.h"
#include "pv/common/disk_queries.h"

namespace pv::imagecontrol::media {

// Fields of the control that the recording reads (the host's settings and
// request) and changes (the file flags and the control's status). They live
// in the control and outlive the recorder.
struct RecordingFields {
    std::atomic<int32_t>& RecordRequest;
    std::atomic<int32_t>& RecordAnnounce;
    std::atomic<int32_t>& RecordFileOpen;
    std::atomic<int32_t>& RecordOpening;
    std::atomic<int32_t>& Status;
    std::atomic<int32_t>& LockRecord;
    std::atomic<int32_t>& SplitFileMode;
    std::atomic<int32_t>& SplitFileSpace;
    std::atomic<int32_t>& SplitFileTime;
    std::atomic<int32_t>& ReservedSpace;
    std::function<std::string()> NormalFilePath;
};

using FreeSpaceQuery = std::function<common::DiskFreeSpaceResult(const std::filesystem::path&)>;

struct RecorderServices {
    std::shared_ptr<Clock> clock;
    // Posts an image event to the control's window.
    std::function<void(int32_t event)> post;
    FreeSpaceQuery freeSpace = common::DiskFreeSpace;
    uint64_t maxFileBytes = avi::kMaxFileBytes;
    // The format of the camera sound to record beside the pictures, asked
    // when a file opens; none (or no function): pictures only.
    std::function<std::optional<avi::AudioFormat>()> soundFormat;
};

// One frame for the recording: the camera's JPEG and its size.
struct RecordedPicture {
    std::span<const uint8_t> jpeg;
    int32_t width = 0;
    int32_t height = 0;
};

// A file the recorder has closed.
struct ClosedRecording {
    std::filesystem::path file;
    uint32_t frames = 0;
    uint64_t bytes = 0;
};

// Values of SplitFileMode.
inline constexpr int32_t kSplitBySize = 0;
inline constexpr int32_t kSplitByTime = 1;

// The audio stream format that records PCM of `format`.
avi::AudioFormat SoundFormatOf(const audio::PcmFormat& format);

// True when a file opened with `mode` and `limit` (megabytes or minutes)
// must be split after `bytes` written in `seconds` whole seconds.
bool SplitDue(int32_t mode, int32_t limit, uint64_t bytes, int64_t seconds);

// The file name of a recording opened at `local`: "YYYYMMDDhhmmss.avi", or
// with "_<n>" before ".avi" for the n-th further file of the same second.
std::string RecordingFileName(const std::tm& local, int suffix = 0);

class Recorder {
public:
    Recorder(RecordingFields fields, RecorderServices services);
    ~Recorder();
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    // The recording step of a frame, on the acquisition thread: false when
    // the frame is dropped.
    bool Frame(const RecordedPicture& picture);

    // Appends the camera sound `pcm` of `format` to the open file (any
    // thread): only while the recording is asked for, a file with sound is
    // open and the sound has the file's format. True when it was written.
    bool Sound(std::span<const uint8_t> pcm, const avi::AudioFormat& format);

    // Closes an open file at once (any thread), then posts `events` in
    // order; true when a file was open.
    bool CloseFile(std::initializer_list<int32_t> events);

    // Bytes written to the open file (0 without one).
    uint64_t recordBytes() const;
    // Pictures written over every file since the recorder was made.
    uint64_t framesRecorded() const;
    // The files closed most recently (up to 32), oldest first.
    std::vector<ClosedRecording> closedRecordings() const;

private:
    void Open(const RecordedPicture& picture);
    bool WriteNext(const RecordedPicture& picture, std::unique_lock<std::mutex>& lock);
    // Creates the file under the lock; the error when no name could be
    // created.
    std::error_code CreateFile(const std::filesystem::path& folder, const std::tm& local,
                               const RecordedPicture& picture);
    // Closes the writer under the lock and clears RecordFileOpen.
    void CloseLocked();
    // Ends the recording under the lock: the file closed, the request
    // cleared, the status back to 2.
    void EndLocked();
    void Post(std::initializer_list<int32_t> events) const;

    RecordingFields f_;
    RecorderServices services_;

    mutable std::mutex lock_;
    avi::AviWriter writer_;
    std::filesystem::path folder_;  // of the open file
    uint64_t bytes_ = 0;
    uint32_t startTick_ = 0;
    uint32_t lastTick_ = 0;
    int64_t startTime_ = 0;
    uint32_t lastPosition_ = 0;
    int32_t splitMode_ = kSplitBySize;
    int32_t splitLimit_ = 30;
    std::deque<ClosedRecording> closed_;
    uint64_t framesRecorded_ = 0;
};

}  // namespace pv::imagecontrol::media
