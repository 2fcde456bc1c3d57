// The recorder of one viewer control: writes the camera's video frames and
// audio packets, exactly as they arrive, into a recorded AVI file and a
// subtitle file beside it, from the first key frame on; splits the files by
// size, age or the full hour; stops when the disk runs low. The AVI file is
// readable up to its last whole frame at any moment, and a recording that
// ends before its first key frame leaves no files.
//
// The host's requests (start, stop, the settings) come from the user-
// interface thread and only leave a request; every file operation runs on
// the control's receive thread, in its receive cycle and its packet parser.
// One lock, the recorder lock, guards everything here.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "viewercontrol/protocol/stream_packet.h"
#include "viewercontrol/record/recorded_avi.h"
#include "viewercontrol/record/recorder_environment.h"
#include "viewercontrol/sinks/stream_recording.h"

namespace pv::viewercontrol {

// Words the recorder writes that the control's interface shows.
struct RecorderWords {
    std::atomic<uint32_t>& status;
    std::atomic<int32_t>& xStatus;
    std::atomic<bool>& recording;
};

// Recorder flags.
inline constexpr uint8_t kRecorderOpen = 0x01;
inline constexpr uint8_t kRecorderStarted = 0x02;
inline constexpr uint8_t kRecorderSkipOne = 0x04;

// Below this many free bytes a recording does not start, and stops.
inline constexpr uint64_t kMinimumFreeBytes = 50000000;
// A gap of more missing frames (packets) than this is a jump of the
// camera's numbering, not lost frames: it is not filled.
inline constexpr uint32_t kMaxFilledVideoFrames = 150;
inline constexpr uint32_t kMaxFilledAudioPackets = 20;
// Files are split by age after this many seconds.
inline constexpr std::time_t kMaxFileAgeSeconds = 3000;
// A file is split by size only once it is this old.
inline constexpr std::time_t kMinSizeSplitAgeSeconds = 60;
// A recording whose stream never gave a frame rate holds no frames; its
// header gives this one.
inline constexpr uint32_t kFrameRateWithoutStream = 25;
inline constexpr std::size_t kMaxRecordFolder = 255;

// The free space a recording wants to keep: 48 minutes of the stream.
uint64_t ReserveBytes(uint32_t bitRate);
// Frames between free-space checks, as a mask of the frame counter; the
// previous mask when either rate is 0.
uint16_t CheckMask(uint8_t frameRateByte, uint32_t framesPerSecond, uint16_t previous);
// Milliseconds from this local time to the next full hour.
int64_t MillisecondsToNextHour(const LocalMoment& now);
// The status word without the recording bit, as a recording's end leaves it.
uint32_t StatusBaseState(uint32_t word);
// "YYYYMMDD_hhmmss" of a local time.
std::string BaseNameOf(const LocalMoment& moment);

class Recorder : public StreamRecording {
public:
    Recorder(RecorderWords words, std::shared_ptr<RecorderEnvironment> environment);
    ~Recorder() override;
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    // User-interface thread.
    void RequestStart();
    // StopVideoRecord: the control is open when `controlOpen`.
    void RequestStop(bool controlOpen);
    void SetFileSize(int32_t megabytes);
    int32_t FileSize() const;
    // False for a folder longer than the recorder keeps.
    bool SetFilePath(const std::string& folder);
    void SetVideoFormat(int16_t format);
    // The hourly timer's tick.
    void OnHourTimer();
    // "folder/base.avi" of the current or last recording.
    std::string RecordFileName() const;
    // Video and audio bytes of the open recording; 0 without one.
    uint32_t WriteBytes() const;
    // The audio channel's recorder queue, or none.
    void SetAudioQueue(std::shared_ptr<RecorderAudioQueue> queue);

    // Receive thread (StreamRecording). The control frame's values are kept
    // for the recording's header.
    void CycleChecks(bool receivedData) override;
    void OnVideoHeader(const StreamFrameHeader& header, bool streamUp) override;
    void OnControlFrame(uint32_t bitRate, uint32_t framesPerSecond, uint8_t frameRateByte,
                        uint8_t videoMode, const std::string& cameraName) override;
    void OnVideoFrame(const StreamFrameHeader& header, std::span<const uint8_t> body,
                      uint32_t frameCounter) override;
    void OnStreamReconnect() override;
    // Closes an open recording (the control's close, after its receive
    // thread ended; the destructor).
    void CloseOpenRecording();

    uint8_t flags() const;

private:
    struct OpenRecording;

    void RecordStart(std::unique_lock<std::mutex>& held);
    enum class InitResult { kGiveUp, kReady, kTryAgain };
    InitResult RecordInit();
    void RecordUninit();
    bool WriteInitialBlock();
    // The header area's values of the open recording; a file length of 0
    // while it is written.
    RecordedAviValues ValuesOf(const OpenRecording& recording, uint32_t fileLength) const;
    // Closes both files of the open recording and deletes them.
    void DiscardFiles();
    void RecordFrame(const StreamFrameHeader& header, std::span<const uint8_t> body,
                     uint32_t frameCounter);
    // False when the recording was closed.
    bool RecordVideo(const StreamFrameHeader& header, std::span<const uint8_t> body);
    bool DrainAudio();
    bool WriteSubtitleLine(const StreamFrameHeader& header);
    bool WriteStream(ChunkKind kind, std::span<const uint8_t> data, uint32_t length);
    void RecordClose();
    bool WriteClosingParts();
    void RecordAbort();
    void FileChange(std::unique_lock<std::mutex>& held);
    void StopHourTimerIfArmed();
    void TakeBaseState();
    std::string PathOf(const char* extension) const;

    RecorderWords words_;
    const std::shared_ptr<RecorderEnvironment> env_;
    std::shared_ptr<RecorderAudioQueue> audio_;

    mutable std::mutex lock_;
    uint8_t flags_ = 0;
    std::unique_ptr<OpenRecording> rec_;
    std::string folder_;
    std::string baseName_;
    int32_t fileSize_ = 0;
    int16_t videoFormat_ = 0;
    std::time_t recordStartTime_ = 0;
    bool hourTimerArmed_ = false;
    std::atomic<bool> hourlySplitRequest_{false};
    std::atomic<bool> startRequest_{false};
    std::atomic<bool> stopRequest_{false};
    uint32_t lastVideoSequence_ = 0;
    uint32_t lastAudioSequence_ = 0;
    uint16_t lineRepeatCount_ = 1;
    bool lowSpace_ = false;
    uint16_t checkMask_ = 127;
    // The stream's values from its control frame.
    uint32_t bitRate_ = 0;
    uint32_t framesPerSecond_ = 0;
    uint8_t videoMode_ = 255;
    std::string cameraName_;
};

}  // namespace pv::viewercontrol
