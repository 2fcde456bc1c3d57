// Writes RIFF AVI 1.0 files: one video stream of JPEG pictures stored as
// they came (MJPEG, every picture a key frame) at a fixed rate, and
// optionally one audio stream whose packets are appended as they arrive.
//
// Pictures go to the file as they arrive; a picture is written at a
// position of the stream's timeline, and positions skipped since the last
// picture hold empty frames, so the timeline matches the arrival times.
//
// A file is valid up to its last whole picture whenever writing stops:
// - nothing is ever half written: a picture that the disk cannot take is
//   refused whole (disk space for each picture and for the index behind it
//   is reserved before the picture is written), and a failed write is cut
//   off again;
// - Close (also from the destructor) writes the index and the final sizes
//   into space reserved for them; should the index still not fit, the file
//   is closed without one, which readers accept (they scan the pictures);
// - the file never grows past the format's limit: a picture that would take
//   it there is refused with kFileFull, and roomLeft() tells a caller when
//   to begin the next file.
//
// Sizes and counters are 64-bit inside; the format's 32-bit fields are
// filled only with values below the limit.
//
// A process-wide file-size limit (RLIMIT_FSIZE) must fail a write, not end
// the process: the first writer ignores SIGXFSZ when the signal still has its
// default action, so such a write fails with EFBIG like a full disk.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <system_error>
#include <vector>

#include "pv/base/unique_fd.h"

namespace pv::avi {

// The largest file written: the format's sizes and index offsets are 32-bit,
// and many readers take them as signed, so a file stays below 2 GiB.
inline constexpr uint64_t kMaxFileBytes = (uint64_t{1} << 31) - 1;

struct VideoFormat {
    int32_t width = 0;
    int32_t height = 0;
    uint32_t framesPerSecond = 30;
};

// The audio stream's format, as a WAVEFORMATEX holds it.
struct AudioFormat {
    uint16_t formatTag = 1;  // 1: PCM
    uint16_t channels = 1;
    uint32_t samplesPerSecond = 8000;
    uint32_t averageBytesPerSecond = 16000;
    uint16_t blockAlign = 2;
    uint16_t bitsPerSample = 16;
    bool operator==(const AudioFormat&) const = default;
};

// True for the errors of a disk or file that takes no more: no space, the
// quota, the file-size limit.
bool IsStorageFull(const std::error_code& error);

enum class WriteStatus {
    kWritten,
    kDiskFull,  // the disk has no room for it (nothing was written)
    kFileFull,  // it would take the file past the format's limit (nothing written)
    kFailed,    // the disk reported another error (nothing of it stays)
    kNotOpen,
    kBadPosition,  // not after the last picture's position
};

struct WriteResult {
    WriteStatus status = WriteStatus::kNotOpen;
    uint64_t bytes = 0;  // bytes the file grew by
    std::error_code error;
    bool ok() const { return status == WriteStatus::kWritten; }
};

class AviWriter {
public:
    explicit AviWriter(uint64_t maxFileBytes = kMaxFileBytes);
    ~AviWriter();
    AviWriter(const AviWriter&) = delete;
    AviWriter& operator=(const AviWriter&) = delete;

    // Creates the file and writes its headers. An existing file is never
    // replaced: its name fails with std::errc::file_exists. A writer that
    // holds an open file closes it first.
    std::error_code Create(const std::filesystem::path& path, const VideoFormat& video,
                           std::optional<AudioFormat> audio = std::nullopt);

    // Writes one picture as the key frame at `position` of the video
    // timeline (the first may be at 0; each later one after the last).
    WriteResult WriteFrame(uint32_t position, std::span<const uint8_t> jpeg);
    // Appends sound to the audio stream (whole blocks of the format).
    WriteResult WriteAudio(std::span<const uint8_t> data);

    // Completes the file: the index, the final sizes. False when the index
    // could not be written (the file is then complete without one) or the
    // file could not be closed cleanly. Nothing happens without a file.
    bool Close();

    bool isOpen() const { return fd_.valid(); }
    const std::filesystem::path& path() const { return path_; }
    // The size the file has once closed now (index included).
    uint64_t fileBytes() const;
    // Bytes that may still be added before the format's limit.
    uint64_t roomLeft() const;
    uint32_t framesWritten() const { return framesWritten_; }
    // The audio stream's format; none for a file of pictures only.
    const std::optional<AudioFormat>& audioFormat() const { return audio_; }
    // Positions on the video timeline so far (the last picture's plus one).
    uint32_t videoLength() const { return nextPosition_; }

private:
    struct IndexEntry {
        uint32_t chunkId;
        uint32_t flags;
        uint32_t offset;  // from the 'movi' list's type field
        uint32_t size;
    };
    // Adds chunks at the end of the file: a failed or refused write leaves
    // the file as it was.
    WriteResult Append(std::span<const std::span<const uint8_t>> pieces, uint64_t bytes,
                       std::size_t newEntries);
    // Makes sure the disk holds room for the file up to `end` (reserved
    // behind its current size).
    WriteStatus Reserve(uint64_t end);
    // The header area with the counts so far; the sizes once `fileSize` is
    // known (0 while the file is being written).
    std::vector<uint8_t> Headers(uint64_t fileSize, bool indexed) const;
    bool WriteIndex();
    void Reset();

    uint64_t maxFileBytes_;
    base::UniqueFd fd_;
    std::filesystem::path path_;
    VideoFormat video_;
    std::optional<AudioFormat> audio_;
    uint64_t headerBytes_ = 0;  // up to the first chunk of the 'movi' list
    uint64_t end_ = 0;          // where the next chunk goes
    uint64_t reservedEnd_ = 0;  // disk space held for the file up to here
    bool canReserve_ = true;    // false once the file system refused to reserve
    std::vector<IndexEntry> index_;
    uint32_t nextPosition_ = 0;
    uint32_t framesWritten_ = 0;
    uint32_t largestVideoChunk_ = 0;
    uint64_t audioBytes_ = 0;
    uint32_t largestAudioChunk_ = 0;
};

}  // namespace pv::avi
