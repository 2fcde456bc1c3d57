/*
 * Turns the requests and stream events of one control into files on disk. Requests are left as
 * flags; CycleChecks takes them up and calls RecordStart or RecordClose, and in between the first
 * key frame in OnVideoHeader lets OnVideoFrame pass frames through RecordFrame and RecordVideo to
 * WriteStream. WriteStream alone advances the sizes and index entries in rec_, from which
 * WriteClosingParts finishes the file. The private methods expect lock_ to be held; RecordStart
 * and FileChange give it up while they pause. RecordClose drops rec_, so a caller must not use it
 * afterwards.
 */
#include "viewercontrol/record/recorder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "pv/base/debug_log.h"
#include "pv/base/unique_fd.h"
#include "pv/base/write_at.h"
#include "viewercontrol/protocol/status_word.h"

namespace pv::viewercontrol {

using namespace std::chrono_literals;

namespace {

constexpr int kInitTries = 12;
constexpr auto kInitRetryPause = 1s;
constexpr auto kFileChangePause = 50ms;
constexpr int64_t kHourMs = 3600000;
constexpr int64_t kShortestHourTimerMs = 120000;
constexpr uint64_t kMegabyte = 1048576;

// Writes all bytes at `offset`; false on any error (reported to the debug
// output), so that no file error leaves the recorder.
bool WriteAt(int fd, uint64_t offset, std::initializer_list<std::span<const uint8_t>> pieces) {
    const int error = base::WriteAllAt(fd, offset, pieces);
    if (error != 0) {
        base::DebugLine("recorder", std::string("write failed: ") + std::strerror(error));
    }
    return error == 0;
}

template <std::size_t N>
std::span<const uint8_t> Bytes(const std::array<uint8_t, N>& a) {
    return {a.data(), a.size()};
}

CameraTime CameraTimeOf(const StreamFrameHeader& h) {
    return {h.year, h.month, h.day, h.hour, h.minute, h.second};
}

}  // namespace

std::string_view TextOf(RecorderMessage message) {
    switch (message) {
        case RecorderMessage::kDiskSpaceUnknown:
            return "!!! ERROR : FAIL to get disk space !!!";
        case RecorderMessage::kDiskSpaceTooSmall:
            return "!!! ERROR : Disk space is not enough !!!";
        case RecorderMessage::kCheckFilePath:
            return "Please check file path is existing or not!";
    }
    return {};
}

uint64_t ReserveBytes(uint32_t bitRate) {
    // Bits to bytes, times the 2880 seconds of 48 minutes: 4,000,000 bits a second ask for
    // 1,440,000,000 bytes. The product is made in 64 bits, as higher rates pass the 32-bit range.
    return uint64_t{bitRate >> 3} * 2880;
}

uint16_t CheckMask(uint8_t frameRateByte, uint32_t framesPerSecond, uint16_t previous) {
    const uint32_t rate = std::min<uint32_t>(frameRateByte, framesPerSecond);
    if (rate == 0) {
        return previous;
    }
    // A slower stream is checked after fewer frames: 30 a second give a shift of 1 and the mask
    // 511, 15 give 2 and 255, so either is checked about every 17 seconds.
    const uint32_t shift = 30 / rate;
    const uint32_t shifted = shift >= 32 ? 0 : (1024u >> shift);
    return static_cast<uint16_t>(shifted - 1);
}

int64_t MillisecondsToNextHour(const LocalMoment& now) {
    // On the full hour this is the whole 3600000, not 0; at 58 minutes and 30 seconds past it is
    // 90000.
    return kHourMs - int64_t{now.minute} * 60000 - int64_t{now.second} * 1000;
}

uint32_t StatusBaseState(uint32_t word) {
    for (const uint32_t state : {kStatusStreaming, kStatusStop, kStatusReconnecting}) {
        if (StatusContains(word, state)) {
            return state;
        }
    }
    return word;
}

std::string BaseNameOf(const LocalMoment& m) {
    char name[32];
    std::snprintf(name, sizeof name, "%4.4d%2.2d%2.2d_%2.2d%2.2d%2.2d", m.year, m.month, m.day,
                  m.hour, m.minute, m.second);
    return name;
}

// The open recording: its two files, its counts and its index.
struct Recorder::OpenRecording {
    base::UniqueFd avi;
    base::UniqueFd subtitle;
    std::string aviPath, subtitlePath;
    // Starts at 4, the "movi" tag itself, so kMoviTagOffset + moviListSize is where the next chunk
    // header goes, at first 2060.
    uint32_t moviListSize = kEmptyMoviListSize;
    uint32_t chunkCount = 0;
    uint32_t videoBytes = 0;
    uint32_t videoChunks = 0;
    uint32_t audioBytes = 0;
    uint32_t audioChunks = 0;
    // Sized once by RecordStart; its first 8 bytes stay free for the header that the close puts
    // in.
    std::vector<uint8_t> index;
    uint32_t indexBytesUsed = kIndexHeaderSize;
    uint8_t lastCameraSecond = 0;
    // First frame of the subtitle line still to be written; lineTime is the camera time that line
    // will show.
    uint32_t lineStartFrame = 0;
    uint32_t frameNumber = 0;
    CameraTime startTime;
    CameraTime lineTime;

    // The length without padding. It stays within 32 bits because WriteStream refuses a chunk that
    // ChunkFitsInFile rejects.
    uint32_t FileLength() const { return kMoviTagOffset + moviListSize + indexBytesUsed; }
};

Recorder::Recorder(RecorderWords words, std::shared_ptr<RecorderEnvironment> environment)
    : words_(words), env_(std::move(environment)) {}

Recorder::~Recorder() {
    CloseOpenRecording();
}

// ---- user-interface thread ------------------------------------------------

void Recorder::RequestStart() {
    startRequest_ = true;
}

void Recorder::RequestStop(bool controlOpen) {
    const uint32_t status = words_.status.load();
    if (!controlOpen || StatusContains(status, kStatusStop) ||
        (status & kStatusRecordingBit) == 0) {
        return;
    }
    // Holding the lock waits for a frame being written.
    std::lock_guard lock(lock_);
    if ((flags_ & kRecorderOpen) == 0) {
        words_.recording = false;
        return;
    }
    // The files are closed by the next CycleChecks, while the words below change at once. A frame
    // recorded in between raises the recording bit again, and RecordClose then takes the base
    // state once more.
    stopRequest_ = true;
    words_.xStatus = 1;
    TakeBaseState();
}

void Recorder::SetFileSize(int32_t megabytes) {
    std::lock_guard lock(lock_);
    // Above 0, CycleChecks splits by size and age; at 0 the hourly timer splits. An open recording
    // follows a change too.
    fileSize_ = megabytes;
}

int32_t Recorder::FileSize() const {
    std::lock_guard lock(lock_);
    return fileSize_;
}

bool Recorder::SetFilePath(const std::string& folder) {
    if (folder.size() > kMaxRecordFolder) {
        return false;
    }
    std::lock_guard lock(lock_);
    folder_ = folder;
    return true;
}

void Recorder::SetVideoFormat(int16_t format) {
    std::lock_guard lock(lock_);
    videoFormat_ = format;
}

void Recorder::OnHourTimer() {
    std::lock_guard lock(lock_);
    if (fileSize_ != 0 || (flags_ & kRecorderOpen) == 0) {
        return;
    }
    env_->StopHourTimer();
    hourlySplitRequest_ = true;
    int64_t delay = MillisecondsToNextHour(env_->Now());
    // A tick that comes early, say 2 seconds before the hour, would otherwise split again 2
    // seconds later; with the hour added the next tick is due in 3602 seconds.
    if (delay < kShortestHourTimerMs) {
        delay += kHourMs;
    }
    env_->ArmHourTimer(std::chrono::milliseconds(delay));
    hourTimerArmed_ = true;
}

std::string Recorder::RecordFileName() const {
    std::lock_guard lock(lock_);
    return PathOf(".avi");
}

uint32_t Recorder::WriteBytes() const {
    std::lock_guard lock(lock_);
    return rec_ ? rec_->videoBytes + rec_->audioBytes : 0;
}

void Recorder::SetAudioQueue(std::shared_ptr<RecorderAudioQueue> queue) {
    std::lock_guard lock(lock_);
    audio_ = std::move(queue);
}

uint8_t Recorder::flags() const {
    std::lock_guard lock(lock_);
    return flags_;
}

// ---- receive thread ----------------------------------------------------------

void Recorder::CycleChecks(bool receivedData) {
    std::unique_lock lock(lock_);
    if (fileSize_ > 0 && (words_.status.load() & kStatusRecordingBit) != 0) {
        const std::time_t age = env_->Now().seconds - recordStartTime_;
        const uint64_t written = rec_ ? uint64_t{rec_->videoBytes} + rec_->audioBytes : 0;
        // Age alone is enough even when no data arrives; the size test needs a cycle that received
        // data and a file at least a minute old. A file size of 100 means more than 104,857,600
        // bytes of chunk data.
        const bool tooOld = age >= kMaxFileAgeSeconds;
        const bool tooLarge = receivedData && age >= kMinSizeSplitAgeSeconds &&
                              written > static_cast<uint64_t>(fileSize_) * kMegabyte;
        if (tooOld || tooLarge) {
            // Closes without opening a new file: that takes a start request, which this same cycle
            // can still pick up below.
            FileChange(lock);
        }
    } else if (fileSize_ <= 0 && hourlySplitRequest_.load()) {
        // Closing comes first because RecordStart returns at once while the recording bit is up.
        RecordClose();
        RecordStart(lock);
        hourlySplitRequest_ = false;
    }
    // Both requests are used up even when they don't apply, so an old stop can't end a later
    // recording. Stop goes before start: with both pending, the recording is closed and a new one
    // begins.
    if (stopRequest_.exchange(false) && flags_ != 0) {
        RecordClose();
    }
    if (startRequest_.exchange(false) && flags_ == 0) {
        RecordStart(lock);
    }
}

void Recorder::OnVideoHeader(const StreamFrameHeader& header, bool streamUp) {
    std::lock_guard lock(lock_);
    // Exactly kRecorderOpen means that the files are open and no key frame has started them yet.
    // This must run before OnVideoFrame gets the same frame, or that key frame is passed over and
    // the file starts with the one after it.
    if (flags_ != kRecorderOpen || header.frameKind != kKeyFrame || !streamUp || !rec_) {
        return;
    }
    // Without a frame rate the file could not say how long a frame lasts.
    if (framesPerSecond_ == 0) {
        return;
    }
    flags_ = kRecorderOpen | kRecorderStarted;
    rec_->startTime = CameraTimeOf(header);
    rec_->lineTime = rec_->startTime;
    rec_->lastCameraSecond = header.second;
    // The header now names the stream's rate, size and start, so that a file
    // cut off from here on plays as what it holds.
    const std::optional<std::vector<uint8_t>> area = RecordedAviHeaderArea(ValuesOf(*rec_, 0));
    if (!area || !WriteAt(rec_->avi.get(), 0, {*area})) {
        RecordClose();
    }
}

void Recorder::OnControlFrame(uint32_t bitRate, uint32_t framesPerSecond, uint8_t frameRateByte,
                              uint8_t videoMode, const std::string& cameraName) {
    std::lock_guard lock(lock_);
    bitRate_ = bitRate;
    videoMode_ = videoMode;
    cameraName_ = cameraName;
    // A frame rate of 0 is refused: the last usable one stays.
    if (framesPerSecond != 0) {
        framesPerSecond_ = framesPerSecond;
    }
    checkMask_ = CheckMask(frameRateByte, framesPerSecond, checkMask_);
    if ((flags_ & kRecorderOpen) == 0) {
        return;
    }
    // A failed query changes nothing. lowSpace_ doesn't stop the recording by itself; it makes
    // RecordVideo measure the disk at key frames.
    if (const std::optional<uint64_t> free = env_->FreeBytes(folder_)) {
        if (*free < ReserveBytes(bitRate_)) {
            lowSpace_ = true;
        }
    }
}

void Recorder::OnVideoFrame(const StreamFrameHeader& header, std::span<const uint8_t> body,
                            uint32_t frameCounter) {
    std::lock_guard lock(lock_);
    if ((flags_ & kRecorderStarted) == 0 || !rec_) {
        return;
    }
    RecordFrame(header, body, frameCounter);
}

void Recorder::OnStreamReconnect() {
    std::lock_guard lock(lock_);
    if ((flags_ & kRecorderStarted) != 0) {
        // 0 stands for no earlier packet, so the jump from the old numbering to the new isn't
        // filled. RecordFrame then drops the next frame.
        lastVideoSequence_ = 0;
        lastAudioSequence_ = 0;
        flags_ |= kRecorderSkipOne;
    }
}

void Recorder::CloseOpenRecording() {
    std::lock_guard lock(lock_);
    if (flags_ != 0 || rec_) {
        RecordClose();
    }
}

// ---- the recording's life ------------------------------------------------------

void Recorder::RecordStart(std::unique_lock<std::mutex>& held) {
    if ((words_.status.load() & kStatusRecordingBit) != 0) {
        return;
    }
    recordStartTime_ = env_->Now().seconds;
    words_.status.fetch_or(kStatusRecordingBit);
    if ((flags_ & kRecorderOpen) != 0) {
        words_.recording = true;
        return;
    }
    for (int attempt = 1;; ++attempt) {
        const InitResult result = RecordInit();
        if (result == InitResult::kReady) {
            break;
        }
        RecordUninit();
        if (result == InitResult::kGiveUp) {
            TakeBaseState();
            return;
        }
        if (attempt == kInitTries) {
            env_->ShowMessage(RecorderMessage::kCheckFilePath);
            TakeBaseState();
            return;
        }
        // The pause lets the host's stop and settings through.
        held.unlock();
        const bool goOn = env_->Pause(kInitRetryPause);
        held.lock();
        if (!goOn) {
            TakeBaseState();
            return;
        }
    }
    words_.recording = true;
    if (!WriteInitialBlock()) {
        // Nothing was recorded into the new files yet: none is left behind.
        DiscardFiles();
        RecordUninit();
        if (audio_) {
            audio_->StopKeeping();
        }
        words_.recording = false;
        TakeBaseState();
        return;
    }
    // Full size from the start, so WriteStream can copy entries in without growing it.
    rec_->index.assign(kIndexCapacityBytes, 0);
    words_.xStatus = 2;
    // Armed for size splitting too; OnHourTimer ignores the tick when a file size is set.
    env_->ArmHourTimer(std::chrono::milliseconds(MillisecondsToNextHour(env_->Now())));
    hourTimerArmed_ = true;
    // The age counts from here, not from the first try, which can lie several seconds back.
    recordStartTime_ = env_->Now().seconds;
    flags_ = kRecorderOpen;
    words_.status.fetch_or(kStatusRecordingBit);
}

Recorder::InitResult Recorder::RecordInit() {
    lastVideoSequence_ = 0;
    lastAudioSequence_ = 0;
    lineRepeatCount_ = 1;
    // An empty folder counts as a failed query. Too little space gives up at once, while a file
    // that can't be created is worth another try.
    const std::optional<uint64_t> free = folder_.empty() ? std::nullopt : env_->FreeBytes(folder_);
    if (!free) {
        env_->NotifyHostLowSpace();
        env_->ShowMessage(RecorderMessage::kDiskSpaceUnknown);
        return InitResult::kGiveUp;
    }
    lowSpace_ = false;
    if (*free < kMinimumFreeBytes) {
        env_->ShowMessage(RecorderMessage::kDiskSpaceTooSmall);
        return InitResult::kGiveUp;
    }
    rec_ = std::make_unique<OpenRecording>();
    baseName_ = BaseNameOf(env_->Now());
    rec_->aviPath = PathOf(".avi");
    rec_->subtitlePath = PathOf(".sub");
    // A file that exists is never truncated: a start within the same second
    // as the last one tries again under the next second's name.
    constexpr int kCreate = O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC;
    rec_->avi.reset(::open(rec_->aviPath.c_str(), kCreate, 0644));
    rec_->subtitle.reset(::open(rec_->subtitlePath.c_str(), kCreate, 0644));
    if (rec_->avi.valid() && rec_->subtitle.valid()) {
        if (audio_) {
            audio_->StartKeeping();
        }
        return InitResult::kReady;
    }
    // Only a file this try created is removed again.
    std::error_code ignored;
    if (rec_->avi.valid()) {
        std::filesystem::remove(rec_->aviPath, ignored);
    }
    if (rec_->subtitle.valid()) {
        std::filesystem::remove(rec_->subtitlePath, ignored);
    }
    return InitResult::kTryAgain;
}

void Recorder::RecordUninit() {
    rec_.reset();
    lowSpace_ = false;
}

bool Recorder::WriteInitialBlock() {
    // The start time is still zero here; OnVideoHeader writes the header area again with the first
    // key frame's.
    const std::optional<std::vector<uint8_t>> block = InitialAviBlock(ValuesOf(*rec_, 0));
    return block && WriteAt(rec_->avi.get(), 0, {*block});
}

RecordedAviValues Recorder::ValuesOf(const OpenRecording& r, uint32_t fileLength) const {
    RecordedAviValues values;
    values.fileLength = fileLength;
    // Never 0, so the header builder returns a block. Rate, mode and format are read at each call,
    // so the closing header shows them as they are at the close.
    values.framesPerSecond = framesPerSecond_ != 0 ? framesPerSecond_ : kFrameRateWithoutStream;
    values.videoMode = videoMode_;
    values.videoFormat = videoFormat_;
    values.videoChunks = r.videoChunks;
    values.audioBytes = r.audioBytes;
    values.startTime = r.startTime;
    return values;
}

void Recorder::RecordFrame(const StreamFrameHeader& header, std::span<const uint8_t> body,
                           uint32_t frameCounter) {
    if ((flags_ & kRecorderSkipOne) != 0) {
        words_.status = kStatusStop | kStatusRecordingBit;
        flags_ &= static_cast<uint8_t>(~kRecorderSkipOne);
        return;
    }
    words_.status = kStatusStreaming | kStatusRecordingBit;
    // With a mask of 511 this holds at counters 0, 512, 1024 and so on. lowSpace_ stays set until
    // the recording ends, so the host is told from here once at most.
    if (!lowSpace_ && (frameCounter & checkMask_) == 0) {
        const std::optional<uint64_t> free = env_->FreeBytes(folder_);
        if (free && *free < ReserveBytes(bitRate_)) {
            lowSpace_ = true;
            env_->NotifyHostLowSpace();
        }
    }
    // A few missing frames are filled with copies of this one, so that the
    // file keeps the camera's timing; a larger jump of the numbering is a
    // new start of it and is not filled.
    if (lastVideoSequence_ != 0 && header.sequence > lastVideoSequence_ + 1) {
        // After 10, a frame numbered 14 misses 3 and is written four times; 200 misses 189, over
        // the limit, and is written once.
        const uint32_t missing = header.sequence - lastVideoSequence_ - 1;
        if (missing <= kMaxFilledVideoFrames) {
            for (uint32_t i = 0; i < missing; ++i) {
                // A failed copy has closed the recording and rec_ is gone, so the frame itself
                // must not be tried.
                if (!RecordVideo(header, body)) {
                    return;
                }
            }
        }
    }
    if (!RecordVideo(header, body)) {
        return;
    }
    lastVideoSequence_ = header.sequence;
}

bool Recorder::RecordVideo(const StreamFrameHeader& header, std::span<const uint8_t> body) {
    const bool key = header.frameKind == kKeyFrame;
    // Between the reserve and kMinimumFreeBytes the recording goes on; it stops here only below
    // the minimum or when the query fails.
    if (lowSpace_ && key) {
        const std::optional<uint64_t> free = env_->FreeBytes(folder_);
        if (!free || *free < kMinimumFreeBytes) {
            env_->ShowMessage(free ? RecorderMessage::kDiskSpaceTooSmall
                                   : RecorderMessage::kDiskSpaceUnknown);
            RecordClose();
            return false;
        }
    }
    const uint32_t length = VideoChunkLength(static_cast<uint32_t>(body.size()));
    if (!WriteStream(key ? ChunkKind::kVideoKeyFrame : ChunkKind::kVideoFrame, body, length)) {
        RecordClose();
        return false;
    }
    // Audio waits in its queue between key frames and is written in one run behind the key frame.
    if (key && !DrainAudio()) {
        RecordClose();
        return false;
    }
    // A line is due when the camera's second changes; comparing the frame numbers prevents a line
    // without frames. This runs before the count goes up: with frames 0 to 24 in one second, frame
    // 25 closes the line {0}{25} and opens the next.
    if (header.second != rec_->lastCameraSecond && rec_->lineStartFrame != rec_->frameNumber &&
        !WriteSubtitleLine(header)) {
        RecordClose();
        return false;
    }
    ++rec_->frameNumber;
    return true;
}

bool Recorder::DrainAudio() {
    if (!audio_) {
        return true;
    }
    static const std::vector<uint8_t> kSilence(kAudioChunkBytes, 0);
    // A packet stays in the queue until it is written, since its sound is valid only up to
    // ReleaseOldest.
    while (const std::optional<RecorderAudioQueue::Packet> packet = audio_->PeekOldest()) {
        const auto length = static_cast<uint32_t>(packet->sound.size());
        if (lastAudioSequence_ != 0 && packet->sequence > lastAudioSequence_ + 1) {
            const uint32_t missing = packet->sequence - lastAudioSequence_ - 1;
            if (missing <= kMaxFilledAudioPackets) {
                for (uint32_t i = 0; i < missing; ++i) {
                    // At most 1024 zeros are at hand; WriteStream adds what a longer packet's
                    // length still needs.
                    const auto silence = std::span<const uint8_t>(kSilence).first(
                        std::min(length, kAudioChunkBytes));
                    if (!WriteStream(ChunkKind::kAudio, silence, length)) {
                        return false;
                    }
                }
            }
        }
        if (!WriteStream(ChunkKind::kAudio, packet->sound, length)) {
            return false;
        }
        lastAudioSequence_ = packet->sequence;
        audio_->ReleaseOldest();
    }
    return true;
}

bool Recorder::WriteSubtitleLine(const StreamFrameHeader& header) {
    OpenRecording& r = *rec_;
    std::string line;
    // The usual step, 8 to 9, passes as 8 + 1 >= 9, and the turn of the minute, 59 to 0, passes
    // too. A jump from 8 to 12 doesn't: the old time is then repeated after framesPerSecond_
    // frames, and each repeat raises the count and with it the jump accepted here.
    if (r.lastCameraSecond + lineRepeatCount_ >= header.second) {
        line = SubtitleLine(r.lineStartFrame, r.frameNumber, r.lineTime, cameraName_);
        r.lineTime = CameraTimeOf(header);
        r.lastCameraSecond = header.second;
        r.lineStartFrame = r.frameNumber;
        lineRepeatCount_ = 1;
    } else if (r.frameNumber - r.lineStartFrame >= framesPerSecond_) {
        line = SubtitleLine(r.lineStartFrame, r.frameNumber, r.lineTime, cameraName_);
        r.lineStartFrame = r.frameNumber;
        ++lineRepeatCount_;
    } else {
        return true;
    }
    const auto* data = reinterpret_cast<const uint8_t*>(line.data());
    const off_t end = ::lseek(r.subtitle.get(), 0, SEEK_END);
    return end >= 0 &&
           WriteAt(r.subtitle.get(), static_cast<uint64_t>(end), {std::span(data, line.size())});
}

bool Recorder::WriteStream(ChunkKind kind, std::span<const uint8_t> data, uint32_t length) {
    // `length` must not be below data.size(), or the count of zeros wraps round. Returning false
    // changes nothing in rec_; it reaches RecordVideo, which closes the recording.
    OpenRecording& r = *rec_;
    const uint32_t entries = (r.indexBytesUsed - kIndexHeaderSize) / kIndexEntrySize;
    // A full index or a file at its 32-bit limit ends the recording here.
    if (entries >= kMaxIndexEntries || !ChunkFitsInFile(r.moviListSize, r.indexBytesUsed, length)) {
        return false;
    }
    const uint64_t at = uint64_t{kMoviTagOffset} + r.moviListSize;
    // The data (with the even length's pad byte, or the zeros of a short
    // silence) goes first and the chunk header behind it: a file cut off
    // meanwhile ends with bytes that no chunk header claims, which readers
    // skip, never with a header whose data is missing.
    const std::vector<uint8_t> zeros(length - data.size(), 0);
    const auto header = ChunkHeader(kind, length);
    // The counts move only after both writes, so a chunk that failed isn't in the index and the
    // close writes the index over its place.
    if (!WriteAt(r.avi.get(), at + kChunkHeaderSize, {data, zeros}) ||
        !WriteAt(r.avi.get(), at, {Bytes(header)})) {
        return false;
    }
    // moviListSize before the chunk is added is its header's distance from the tag: 4 for the
    // first chunk.
    const auto entry = IndexEntry(kind, r.moviListSize, length);
    std::copy(entry.begin(), entry.end(), r.index.begin() + r.indexBytesUsed);
    if (kind == ChunkKind::kAudio) {
        ++r.audioChunks;
        r.audioBytes += length;
    } else {
        ++r.videoChunks;
        r.videoBytes += length;
    }
    ++r.chunkCount;
    // A first chunk of 1002 bytes takes this from 4 to 1014, and the next header goes to 2056 +
    // 1014 = 3070, right behind it.
    r.moviListSize += length + kChunkHeaderSize;
    r.indexBytesUsed += kIndexEntrySize;
    return true;
}

void Recorder::RecordClose() {
    // Works without rec_ too: then only the flags, the timer, the queue and the words are reset.
    flags_ = 0;
    if (fileSize_ == 0) {
        StopHourTimerIfArmed();
    }
    if (rec_) {
        if (rec_->videoChunks == 0) {
            // Stopped before the first key frame: a file without a picture
            // is no recording, and neither file is kept.
            DiscardFiles();
        } else if (!WriteClosingParts()) {
            RecordAbort();
        }
        RecordUninit();
    }
    if (audio_) {
        audio_->StopKeeping();
    }
    words_.xStatus = 1;
    words_.recording = false;
    TakeBaseState();
}

bool Recorder::WriteClosingParts() {
    // The index and the padding first, the sizes and the header last: until
    // the last write the file keeps the sizes of 0 it was written with, so a
    // close cut short leaves it as readable as an open one.
    OpenRecording& r = *rec_;
    const uint32_t fileLength = r.FileLength();
    const uint32_t entries = (r.indexBytesUsed - kIndexHeaderSize) / kIndexEntrySize;
    const auto indexHeader = IndexHeader(entries);
    // The 8 bytes kept free at the front take the header, so that header and entries go out in one
    // write.
    std::copy(indexHeader.begin(), indexHeader.end(), r.index.begin());
    const uint64_t moviEnd = uint64_t{kMoviTagOffset} + r.moviListSize;
    const std::vector<uint8_t> padding = PaddingChunk(fileLength);
    // The file ends with the padding, also when a frame that failed had
    // left bytes further on.
    if (!WriteAt(r.avi.get(), moviEnd, {std::span(r.index).first(r.indexBytesUsed)}) ||
        !WriteAt(r.avi.get(), fileLength, {padding}) ||
        ::ftruncate(r.avi.get(), static_cast<off_t>(fileLength + padding.size())) != 0) {
        // Whatever part of the index reached the file is cut off again: the
        // file ends with its last whole chunk.
        (void)!::ftruncate(r.avi.get(), static_cast<off_t>(moviEnd));
        return false;
    }
    std::array<uint8_t, 4> moviSize{};
    for (std::size_t i = 0; i < 4; ++i) {
        // Lowest byte first, as AVI stores numbers: 1014 becomes F6 03 00 00.
        moviSize[i] = static_cast<uint8_t>(r.moviListSize >> (8 * i));
    }
    const std::optional<std::vector<uint8_t>> area = RecordedAviHeaderArea(ValuesOf(r, fileLength));
    return area && WriteAt(r.avi.get(), kMoviListStart + 4, {Bytes(moviSize)}) &&
           WriteAt(r.avi.get(), 0, {*area});
}

void Recorder::DiscardFiles() {
    OpenRecording& r = *rec_;
    // rec_ itself stays; both callers drop it with RecordUninit afterwards.
    r.avi.Close();
    r.subtitle.Close();
    std::error_code ignored;
    std::filesystem::remove(r.aviPath, ignored);
    std::filesystem::remove(r.subtitlePath, ignored);
}

void Recorder::RecordAbort() {
    // The recording is kept as far as it was written: its chunks are whole,
    // and readers find them without the closing parts that failed.
    flags_ = 0;
    StopHourTimerIfArmed();
    base::DebugLine("recorder", "closing " + rec_->aviPath + " failed; the files are kept");
    if (audio_) {
        audio_->StopKeeping();
    }
    words_.recording = false;
}

void Recorder::FileChange(std::unique_lock<std::mutex>& held) {
    recordStartTime_ = env_->Now().seconds;
    RecordClose();
    env_->PostFileChange();
    held.unlock();
    // With the lock free, the host can change settings during the pause; a start it requests is
    // taken up later in the same CycleChecks.
    env_->Pause(kFileChangePause);
    held.lock();
}

void Recorder::StopHourTimerIfArmed() {
    if (hourTimerArmed_) {
        env_->StopHourTimer();
        hourTimerArmed_ = false;
    }
}

void Recorder::TakeBaseState() {
    uint32_t word = words_.status.load();
    // The word can change between the load and the exchange; a failed exchange reloads it, and the
    // base state is worked out from the newer value.
    while (!words_.status.compare_exchange_weak(word, StatusBaseState(word))) {
    }
}

std::string Recorder::PathOf(const char* extension) const {
    // Empty before the first recording; afterwards the last base name stays, so the path is still
    // known when the recording has ended.
    if (baseName_.empty()) {
        return {};
    }
    return (std::filesystem::path(folder_) / (baseName_ + extension)).string();
}

}  // namespace pv::viewercontrol
