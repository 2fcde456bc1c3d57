/*
 * Keeps data in a file that is accessed through a shared memory mapping. Open sizes the file to
 * mappedSize_ and maps it, reads and writes copy to and from view_ at position_, and Close unmaps
 * and cuts the file back to dataLength_. While writing, the mapping is larger than the data, and
 * Write calls Grow when that slack runs out. The mode decides both the page protection and whether
 * Unmap flushes, so it must be set before mapping and cleared only after unmapping.
 */
#include "imagecontrol/mail/mapped_file_byte_source.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <utility>

#include "imagecontrol/mail/text_tokens.h"
#include "memory_lines.h"

namespace pv::mail {
namespace {

constexpr std::string_view kTempPrefix = "Map";
constexpr std::string_view kCrLf = "\r\n";
constexpr size_t kCopyBlock = 64 * 1024;

// The system's temporary folder (TMPDIR when set), as the standard library
// finds it.
std::string TemporaryFolder() {
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::temp_directory_path(error);
    return error ? std::string() : folder.string();
}

// A new file made exclusively with owner-only permissions (mkostemp), or -1.
int MakeTemporaryFile(std::string& name) {
    const std::string folder = TemporaryFolder();
    if (folder.empty()) {
        return -1;
    }
    // mkostemp replaces the six X characters inside this string, so it must be a writable copy.
    // The caller's name is set only on success; a temporary source with an empty name therefore
    // has no file to delete.
    std::string pattern = folder + "/" + std::string(kTempPrefix) + "XXXXXX";
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd >= 0) {
        name = pattern;
    }
    return fd;
}

int64_t FileSize(int fd) {
    struct stat info {};
    return ::fstat(fd, &info) == 0 ? static_cast<int64_t>(info.st_size) : -1;
}

// Works in both directions: a larger size extends the file with zero bytes, a smaller one drops
// the tail.
bool SetFileSize(int fd, int64_t size) {
    int rc = 0;
    do {
        rc = ::ftruncate(fd, size);
    } while (rc != 0 && errno == EINTR);
    return rc == 0;
}

}  // namespace

// The file is made here, not in Open, and its descriptor is kept across Open and Close. A negative
// size counts as 0. dataLength_ is initialised from mappedSize_, which relies on mappedSize_ being
// declared first.
MappedFileByteSource::MappedFileByteSource(int64_t initialSize, std::string_view label)
    : label_(label),
      temporary_(true),
      mappedSize_(std::max<int64_t>(initialSize, 0)),
      dataLength_(mappedSize_) {
    fd_.reset(MakeTemporaryFile(fileName_));
}

// Touches no file; the named file is opened by Open and released again by Close.
MappedFileByteSource::MappedFileByteSource(int64_t initialSize, std::string_view label,
                                           std::string_view fileName)
    : fileName_(fileName),
      label_(label),
      mappedSize_(std::max<int64_t>(initialSize, 0)),
      dataLength_(mappedSize_) {}

MappedFileByteSource::~MappedFileByteSource() {
    Close();
    fd_.Close();
    if (temporary_ && !fileName_.empty()) {
        ::unlink(fileName_.c_str());
    }
}

std::unique_ptr<ByteSource> MappedFileByteSource::Clone() const {
    // A named file that is closed can be shared by name. An open one may hold slack after its
    // data, so it is copied instead.
    if (!temporary_ && !IsOpen()) {
        return std::make_unique<MappedFileByteSource>(dataLength_, label_, fileName_);
    }
    auto copy = std::make_unique<MappedFileByteSource>(dataLength_, label_);
    if (copy->Open(kSourceWrite) != 0) {
        return copy;
    }
    if (IsOpen()) {
        if (dataLength_ > 0) {
            copy->Write(std::span<const char>(view_, static_cast<size_t>(dataLength_)));
        }
    } else if (fd_.valid()) {
        // A closed temporary file: its data are the file's bytes.
        std::array<char, kCopyBlock> block{};
        for (off_t at = 0;;) {
            const ssize_t n = ::pread(fd_.get(), block.data(), block.size(), at);
            if (n <= 0) {
                break;
            }
            copy->Write(std::span<const char>(block.data(), static_cast<size_t>(n)));
            at += n;
        }
    }
    // Closing removes the slack and sets the copy's mapped size to its data length, so a later
    // Open for reading sees just the copied bytes.
    copy->Close();
    return copy;
}

int MappedFileByteSource::Open(int mode) {
    Close();
    if (mode != kSourceRead && mode != kSourceWrite && mode != kSourceAppend) {
        return -1;
    }
    if (!temporary_) {
        // Reading also needs O_RDWR, because the file is resized below in every mode and ftruncate
        // requires a writable descriptor.
        const int flags = O_RDWR | O_CLOEXEC | (mode == kSourceRead ? 0 : O_CREAT);
        int fd = -1;
        do {
            fd = ::open(fileName_.c_str(), flags, 0600);
        } while (fd < 0 && errno == EINTR);
        fd_.reset(fd);
    }
    if (!fd_.valid()) {
        return -1;
    }
    const int64_t fileSize = FileSize(fd_.get());
    if (fileSize < 0) {
        if (!temporary_) {
            fd_.Close();
        }
        return -1;
    }
    if (mappedSize_ == 0) {
        mappedSize_ = fileSize;
    }
    dataLength_ = mode == kSourceWrite ? 0 : mode == kSourceAppend ? fileSize : mappedSize_;
    // A mapped size of 80000 gives steps of 10000; below 32768 the 4096 minimum applies.
    growthStep_ = std::max(mappedSize_ / 8, kMinGrowthStep);
    if (mode == kSourceAppend || (mode == kSourceWrite && mappedSize_ == 0)) {
        mappedSize_ += growthStep_;
    }
    // A writer always has room for the zero byte after the data.
    mappedSize_ = std::max(mappedSize_, mode == kSourceRead ? dataLength_ : dataLength_ + 1);
    // Set before mapping because MapWhole chooses the page protection from it.
    mode_ = mode;
    if (!SetFileSize(fd_.get(), mappedSize_) || !MapWhole()) {
        mode_ = -1;
        if (!temporary_) {
            fd_.Close();
        }
        return -1;
    }
    position_ = mode == kSourceAppend ? dataLength_ : 0;
    return 0;
}

bool MappedFileByteSource::MapWhole() {
    if (mappedSize_ == 0) {
        view_ = nullptr;  // an empty file has nothing to map; reads give 0
        return true;
    }
    const int protection = IsWritable() ? PROT_READ | PROT_WRITE : PROT_READ;
    void* view =
        ::mmap(nullptr, static_cast<size_t>(mappedSize_), protection, MAP_SHARED, fd_.get(), 0);
    if (view == MAP_FAILED) {
        view_ = nullptr;
        return false;
    }
    view_ = static_cast<char*>(view);
    return true;
}

bool MappedFileByteSource::Unmap() {
    if (view_ == nullptr) {
        return true;
    }
    bool ok = true;
    if (IsWritable()) {
        ok = ::msync(view_, static_cast<size_t>(mappedSize_), MS_SYNC) == 0;
    }
    // The unmapping comes first in the condition, so it runs even when the flush failed; the
    // result still reports that failure.
    ok = ::munmap(view_, static_cast<size_t>(mappedSize_)) == 0 && ok;
    view_ = nullptr;
    return ok;
}

int MappedFileByteSource::Close() {
    if (!IsOpen()) {
        return 0;
    }
    bool ok = Unmap();
    // The next Open starts from this size, so reading back delivers exactly what was written. The
    // file is cut only after unmapping, since touching mapped pages beyond the end of a file
    // raises SIGBUS.
    mappedSize_ = dataLength_;
    ok = SetFileSize(fd_.get(), dataLength_) && ok;
    if (!temporary_) {
        ok = fd_.Close() && ok;
    }
    mode_ = -1;
    return ok ? 0 : -1;
}

// The mapping may move, so pointers into view_ are invalid afterwards; position_ and dataLength_
// are offsets and stay valid.
bool MappedFileByteSource::Grow(int64_t by) {
    if (!Unmap()) {
        return false;
    }
    const int64_t larger = mappedSize_ + by;
    if (!SetFileSize(fd_.get(), larger)) {
        MapWhole();  // keep the data written so far reachable
        return false;
    }
    mappedSize_ = larger;
    return MapWhole();
}

int MappedFileByteSource::ReadLine(std::span<char> buffer) {
    if (!IsOpen()) {
        return -1;
    }
    // The span stops at dataLength_, not mappedSize_, so the slack is not taken for text.
    return detail::ReadTextLine(std::span<const char>(view_, static_cast<size_t>(dataLength_)),
                                position_, buffer);
}

int MappedFileByteSource::WriteLine(std::string_view text) {
    if (!IsWritable()) {
        return -1;
    }
    const int written = Write(text);
    // An empty text does not end with a line end, so it writes a bare CR LF and returns 0. For
    // "abc" the result is 3 although the position advances by 5.
    if (written < 0 || (!EndsWithLineEnd(text) && Write(kCrLf) != 2)) {
        return -1;
    }
    return written;
}

int MappedFileByteSource::Read(std::span<char> buffer) {
    if (!IsOpen()) {
        return -1;
    }
    const int64_t left = std::max<int64_t>(dataLength_ - position_, 0);
    const size_t n =
        static_cast<size_t>(std::min<int64_t>(left, static_cast<int64_t>(buffer.size())));
    // view_ is null for an empty file, so a zero-length copy is skipped.
    if (n > 0) {
        std::memcpy(buffer.data(), view_ + position_, n);
    }
    position_ += static_cast<int64_t>(n);
    return static_cast<int>(n);
}

int MappedFileByteSource::Write(std::span<const char> data) {
    if (!IsWritable()) {
        return -1;
    }
    const int64_t count = static_cast<int64_t>(data.size());
    // The extra 1 is room for the zero byte. With 80000 bytes mapped and position 65536, writing
    // 14464 bytes needs 80001, so the file grows by max(14565, 10000) to 94565. Growing by at
    // least count + 101 makes one growth enough for any single write.
    if (position_ + count + 1 >= mappedSize_ && !Grow(std::max(count + 101, growthStep_))) {
        return 0;
    }
    if (count > 0) {
        std::memcpy(view_ + position_, data.data(), data.size());
    }
    position_ += count;
    // Overwriting in the middle keeps the data behind it; only a write past the end lengthens the
    // data.
    dataLength_ = std::max(dataLength_, position_);
    view_[dataLength_] = '\0';
    return static_cast<int>(count);
}

int64_t MappedFileByteSource::Seek(int64_t offset, int origin) {
    if (!IsOpen()) {
        return -1;
    }
    const int64_t target = SeekTarget(position_, dataLength_, offset, origin);
    if (target >= 0) {
        position_ = target;
    }
    return target;
}

}  // namespace pv::mail
