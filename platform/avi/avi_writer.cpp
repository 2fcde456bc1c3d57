/*
 * Builds an AVI file by appending chunks behind a header area, keeping their index in memory until
 * the file is closed. Create opens the file and writes provisional headers; WriteFrame and
 * WriteAudio build a chunk and hand it to Append, which checks the size limit, reserves disk space
 * and moves end_ forward. Index entries and counters change only after Append succeeds, so they
 * match the chunks in the file. Close writes the index at end_, rewrites the headers at offset 0
 * with the final values and clears the state for another Create.
 */
#include "pv/avi/avi_writer.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <mutex>
#include <utility>

#include "avi_headers.h"
#include "pv/base/byte_writer.h"
#include "pv/base/write_at.h"

namespace pv::avi {

namespace {

constexpr uint64_t kChunkHeaderBytes = 8;
constexpr uint64_t kIndexEntryBytes = 16;
// Disk space is reserved ahead of the file in steps of this size, so that
// most pictures need no call to the file system for it; small, as the space
// held counts as used when the free space is measured.
constexpr uint64_t kReserveStep = 64u << 10;

// The index is itself a chunk: an 8-byte head and 16 bytes (four 32-bit fields) per entry, so 2
// entries take 8 + 32 = 40 bytes.
uint64_t IndexBytes(std::size_t entries) {
    return kChunkHeaderBytes + kIndexEntryBytes * static_cast<uint64_t>(entries);
}

bool IsDiskFull(int error) {
    return error == ENOSPC || error == EDQUOT || error == EFBIG;
}

// A write past the process's file-size limit raises SIGXFSZ, whose default
// action ends the process; ignored, the write fails with EFBIG instead. A
// handler the host program set is left alone.
void IgnoreFileSizeSignal() {
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction current {};
        // With SA_SIGINFO set the handler is held in sa_sigaction, which may share storage with
        // sa_handler, so the flag is tested as well before the action counts as the default.
        if (::sigaction(SIGXFSZ, nullptr, &current) == 0 && current.sa_handler == SIG_DFL &&
            (current.sa_flags & SA_SIGINFO) == 0) {
            struct sigaction ignore {};
            ignore.sa_handler = SIG_IGN;
            ::sigemptyset(&ignore.sa_mask);
            ::sigaction(SIGXFSZ, &ignore, nullptr);
        }
    });
}

// Cuts the file back to `size` bytes; false when that failed too.
bool CutTo(int fd, uint64_t size) {
    return ::ftruncate(fd, static_cast<off_t>(size)) == 0;
}

}  // namespace

// The value is compared with errno codes, so the category must be the generic one. The kFileFull
// results carry file_too_large, which is EFBIG, and so count as full here too.
bool IsStorageFull(const std::error_code& error) {
    return error.category() == std::generic_category() && IsDiskFull(error.value());
}

AviWriter::AviWriter(uint64_t maxFileBytes) : maxFileBytes_(std::min(maxFileBytes, kMaxFileBytes)) {
    IgnoreFileSizeSignal();
}

AviWriter::~AviWriter() {
    Close();
}

// path_, video_ and audio_ keep their values, so path() and audioFormat() still describe the last
// file after Close.
void AviWriter::Reset() {
    fd_.reset();
    index_.clear();
    index_.shrink_to_fit();
    headerBytes_ = end_ = reservedEnd_ = 0;
    canReserve_ = true;
    nextPosition_ = framesWritten_ = largestVideoChunk_ = largestAudioChunk_ = 0;
    audioBytes_ = 0;
}

// The index is counted although it is still only in memory, so each chunk costs its own bytes plus
// 16 for its entry.
uint64_t AviWriter::fileBytes() const {
    return isOpen() ? end_ + IndexBytes(index_.size()) : 0;
}

uint64_t AviWriter::roomLeft() const {
    const uint64_t size = fileBytes();
    return size < maxFileBytes_ ? maxFileBytes_ - size : 0;
}

std::error_code AviWriter::Create(const std::filesystem::path& path, const VideoFormat& video,
                                  std::optional<AudioFormat> audio) {
    Close();
    if (video.width < 1 || video.height < 1 || video.width > 0xFFFF || video.height > 0xFFFF ||
        (audio && audio->blockAlign == 0)) {
        return std::make_error_code(std::errc::invalid_argument);
    }
    // O_EXCL makes the open fail with EEXIST when the name is taken, so the unlink further down
    // can only remove a file made by this call.
    base::UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (!fd.valid()) {
        return {errno, std::generic_category()};
    }
    fd_ = std::move(fd);
    path_ = path;
    video_ = video;
    audio_ = audio;
    // The counters are still zero here, and the size 0 marks the file as unfinished. Append needs
    // fd_ to be set already, and Headers reads video_ and audio_, so these are assigned first.
    const std::vector<uint8_t> headers = Headers(0, false);
    headerBytes_ = end_ = 0;
    const std::array<std::span<const uint8_t>, 1> pieces{headers};
    const WriteResult written = Append(pieces, headers.size(), 0);
    if (!written.ok()) {
        // Nothing usable is in the file this writer has just made.
        fd_.Close();
        ::unlink(path.c_str());
        Reset();
        return written.error ? written.error : std::make_error_code(std::errc::no_space_on_device);
    }
    headerBytes_ = end_;
    return {};
}

// Called once at creation and once from Close, which writes the result over the first one. The
// lengths must agree, which holds because audio_ does not change while a file is open.
std::vector<uint8_t> AviWriter::Headers(uint64_t fileSize, bool indexed) const {
    detail::HeaderValues v;
    v.video = video_;
    v.audio = audio_;
    // The length counts timeline positions, so the empty frames of skipped positions are included,
    // unlike in framesWritten_.
    v.videoLength = nextPosition_;
    v.largestVideoChunk = largestVideoChunk_;
    v.largestAudioChunk = largestAudioChunk_;
    if (audio_) {
        v.audioLength = static_cast<uint32_t>(audioBytes_ / audio_->blockAlign);
    }
    // An upper estimate from the largest picture: 50000 bytes at 25 frames a second with 16000
    // bytes of audio gives 1266000. The product is taken in 64 bits and then capped to the 32-bit
    // field.
    const uint64_t perSecond =
        static_cast<uint64_t>(largestVideoChunk_) * std::max<uint32_t>(video_.framesPerSecond, 1) +
        (audio_ ? audio_->averageBytesPerSecond : 0);
    v.maxBytesPerSecond = static_cast<uint32_t>(std::min<uint64_t>(perSecond, 0xFFFFFFFFu));
    // While the file is written its sizes stay 0, which readers take as
    // "up to the end of the file".
    if (fileSize > 0) {
        v.riffSize = static_cast<uint32_t>(fileSize - 8);
        // end_ lies before the index, so the list's size covers its type field and the chunks but
        // not the index that follows them.
        v.moviSize = static_cast<uint32_t>(end_ - detail::MoviTypeOffset(audio_.has_value()));
        v.hasIndex = indexed;
    }
    return detail::BuildHeaders(v);
}

// Returns kWritten also when nothing could be reserved because the file system does not support
// it; only a full disk stops the caller.
WriteStatus AviWriter::Reserve(uint64_t end) {
    if (!canReserve_ || end <= reservedEnd_) {
        return WriteStatus::kWritten;
    }
    // Rounds up to the next step: an end of 70000 gives (1 + 1) * 65536 = 131072, capped at the
    // file's limit.
    const uint64_t ahead = std::min(maxFileBytes_, (end / kReserveStep + 1) * kReserveStep);
    // If the disk has no room for the rounded target, the exact end is tried, so the last free
    // space can still be used.
    for (const uint64_t target : {std::max(ahead, end), end}) {
        int rc = 0;
        do {
            // FALLOC_FL_KEEP_SIZE leaves the visible file size alone, so a file whose writing
            // stops early does not end in a run of zeros.
            rc = ::fallocate(fd_.get(), FALLOC_FL_KEEP_SIZE, static_cast<off_t>(reservedEnd_),
                             static_cast<off_t>(target - reservedEnd_));
        } while (rc != 0 && errno == EINTR);
        if (rc == 0) {
            reservedEnd_ = target;
            return WriteStatus::kWritten;
        }
        if (!IsDiskFull(errno)) {
            // The file system cannot reserve: the writes themselves tell.
            canReserve_ = false;
            return WriteStatus::kWritten;
        }
    }
    return WriteStatus::kDiskFull;
}

// The caller passes the sum of the pieces' lengths as `bytes` and the number of index entries it
// will add. It must add them after success, as the room checked here includes them.
WriteResult AviWriter::Append(std::span<const std::span<const uint8_t>> pieces, uint64_t bytes,
                              std::size_t newEntries) {
    WriteResult result;
    if (!isOpen()) {
        return result;
    }
    // Limit and reservation both cover the index as it will be after this write, so that Close
    // still finds room for it.
    const uint64_t newEnd = end_ + bytes;
    const uint64_t complete = newEnd + IndexBytes(index_.size() + newEntries);
    if (complete > maxFileBytes_) {
        result.status = WriteStatus::kFileFull;
        result.error = std::make_error_code(std::errc::file_too_large);
        return result;
    }
    if (Reserve(complete) != WriteStatus::kWritten) {
        result.status = WriteStatus::kDiskFull;
        result.error = std::make_error_code(std::errc::no_space_on_device);
        return result;
    }
    const int error = base::WriteAllAt(fd_.get(), end_, pieces);
    if (error != 0) {
        // Cut off whatever part of it reached the file.
        if (CutTo(fd_.get(), end_)) {
            // Truncating also frees the blocks reserved past end_, so the next Reserve has to ask
            // for them again.
            reservedEnd_ = std::min(reservedEnd_, end_);
        }
        result.status = IsDiskFull(error) ? WriteStatus::kDiskFull : WriteStatus::kFailed;
        result.error = {error, std::generic_category()};
        return result;
    }
    // Moved only after the whole write succeeded; until then a retry starts at the same offset.
    end_ = newEnd;
    result.status = WriteStatus::kWritten;
    result.bytes = bytes;
    return result;
}

WriteResult AviWriter::WriteFrame(uint32_t position, std::span<const uint8_t> jpeg) {
    if (!isOpen()) {
        return {};
    }
    // The highest 32-bit value is refused because nextPosition_ = position + 1 would wrap to 0.
    if (position < nextPosition_ || (position == 0 && framesWritten_ > 0) ||
        position == 0xFFFFFFFFu) {
        return {WriteStatus::kBadPosition, 0, std::make_error_code(std::errc::invalid_argument)};
    }
    // With nextPosition_ 3, position 5 and a picture of 1001 bytes there are 2 gaps and 1 pad
    // byte: 16 + 8 + 1001 + 1 = 1026 bytes and 3 index entries.
    const uint64_t gaps = position - nextPosition_;
    const uint64_t pad = jpeg.size() & 1;
    const uint64_t bytes = gaps * kChunkHeaderBytes + kChunkHeaderBytes + jpeg.size() + pad;
    // Append makes the same check, but a far jump in position must be refused before memory is set
    // aside for its empty frames.
    if (end_ + bytes + IndexBytes(index_.size() + gaps + 1) > maxFileBytes_) {
        return {WriteStatus::kFileFull, 0, std::make_error_code(std::errc::file_too_large)};
    }
    // Skipped positions are empty frames; then the picture's chunk. The
    // empty frames' heads are built only when there are any, so a picture
    // in its own slot costs no allocation.
    std::vector<uint8_t> gapHeads;
    gapHeads.reserve(static_cast<std::size_t>(gaps * kChunkHeaderBytes));
    for (uint64_t i = 0; i < gaps; ++i) {
        base::AppendU32Le(gapHeads, detail::kVideoChunk);
        base::AppendU32Le(gapHeads, 0);
    }
    std::array<uint8_t, kChunkHeaderBytes> head{};
    base::StoreU32Le(head.data(), detail::kVideoChunk);
    // The size field holds the picture's length without the pad byte; RIFF readers skip to the
    // next even offset themselves.
    base::StoreU32Le(head.data() + 4, static_cast<uint32_t>(jpeg.size()));
    static constexpr std::array<uint8_t, 1> kPad{0};
    const uint64_t start = end_;
    const std::array<std::span<const uint8_t>, 4> pieces{gapHeads, head, jpeg,
                                                         std::span(kPad.data(), pad)};
    const WriteResult result = Append(pieces, bytes, static_cast<std::size_t>(gaps + 1));
    if (!result.ok()) {
        return result;
    }
    // Offsets count from the list's type field and point at each chunk's head. Empty frames are
    // indexed with size 0 and no key-frame flag.
    const uint64_t moviType = detail::MoviTypeOffset(audio_.has_value());
    for (uint64_t i = 0; i < gaps; ++i) {
        index_.push_back({detail::kVideoChunk, 0,
                          static_cast<uint32_t>(start + i * kChunkHeaderBytes - moviType), 0});
    }
    index_.push_back({detail::kVideoChunk, detail::kIndexKeyFrame,
                      static_cast<uint32_t>(start + gaps * kChunkHeaderBytes - moviType),
                      static_cast<uint32_t>(jpeg.size())});
    nextPosition_ = position + 1;
    ++framesWritten_;
    largestVideoChunk_ = std::max(largestVideoChunk_, static_cast<uint32_t>(jpeg.size()));
    return result;
}

// Empty data still writes a chunk head and an index entry. Without an audio stream the result is
// kNotOpen, even if the file is open.
WriteResult AviWriter::WriteAudio(std::span<const uint8_t> data) {
    if (!isOpen() || !audio_) {
        return {};
    }
    const uint64_t pad = data.size() & 1;
    const uint64_t bytes = kChunkHeaderBytes + data.size() + pad;
    if (end_ + bytes + IndexBytes(index_.size() + 1) > maxFileBytes_) {
        return {WriteStatus::kFileFull, 0, std::make_error_code(std::errc::file_too_large)};
    }
    std::array<uint8_t, kChunkHeaderBytes> head{};
    base::StoreU32Le(head.data(), detail::kAudioChunk);
    base::StoreU32Le(head.data() + 4, static_cast<uint32_t>(data.size()));
    static constexpr std::array<uint8_t, 1> kPad{0};
    const uint64_t start = end_;
    const std::array<std::span<const uint8_t>, 3> pieces{head, data, std::span(kPad.data(), pad)};
    const WriteResult result = Append(pieces, bytes, 1);
    if (!result.ok()) {
        return result;
    }
    index_.push_back({detail::kAudioChunk, detail::kIndexKeyFrame,
                      static_cast<uint32_t>(start - detail::MoviTypeOffset(true)),
                      static_cast<uint32_t>(data.size())});
    audioBytes_ += data.size();
    largestAudioChunk_ = std::max(largestAudioChunk_, static_cast<uint32_t>(data.size()));
    return result;
}

// Leaves end_ unchanged, so on failure the file can be cut back to it and Close can still compute
// the sizes without an index.
bool AviWriter::WriteIndex() {
    std::vector<uint8_t> bytes;
    bytes.reserve(static_cast<std::size_t>(IndexBytes(index_.size())));
    base::AppendU32Le(bytes, detail::FourCC("idx1"));
    base::AppendU32Le(bytes, static_cast<uint32_t>(kIndexEntryBytes * index_.size()));
    for (const IndexEntry& e : index_) {
        base::AppendU32Le(bytes, e.chunkId);
        base::AppendU32Le(bytes, e.flags);
        base::AppendU32Le(bytes, e.offset);
        base::AppendU32Le(bytes, e.size);
    }
    if (base::WriteAllAt(fd_.get(), end_, {bytes}) == 0) {
        return true;
    }
    // Without room for the index the file ends with its last picture.
    CutTo(fd_.get(), end_);
    return false;
}

// The file counts as closed whatever the result: the descriptor is released and the state cleared
// even if a step fails, so a second call returns true.
bool AviWriter::Close() {
    if (!isOpen()) {
        return true;
    }
    const bool indexed = WriteIndex();
    // The headers must state the size really reached, so the index counts only if it was written.
    const uint64_t finalSize = end_ + (indexed ? IndexBytes(index_.size()) : 0);
    const bool headed = base::WriteAllAt(fd_.get(), 0, {Headers(finalSize, indexed)}) == 0;
    // Give back the disk space reserved beyond the end.
    if (reservedEnd_ > finalSize) {
        ::fallocate(fd_.get(), FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE,
                    static_cast<off_t>(finalSize), static_cast<off_t>(reservedEnd_ - finalSize));
    }
    const bool closed = fd_.Close();
    Reset();
    return indexed && headed && closed;
}

}  // namespace pv::avi
