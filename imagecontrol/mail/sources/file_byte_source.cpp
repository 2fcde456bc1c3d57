/*
 * Wraps a POSIX file descriptor in whole-buffer reads and writes and range-checked seeks. Open
 * works on a local descriptor and hands it to fd_ only once it is known to be a regular file;
 * reads, writes and seeks test fd_ first. The kernel's file offset is the only position kept, so
 * Read, Write and Seek all move the same one.
 */
#include "imagecontrol/mail/file_byte_source.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <utility>

#include "imagecontrol/mail/byte_source.h"

namespace pv::mail {
namespace {

// Returns a view into the caller's text, so it must not outlive that text. Only the space
// character is trimmed: "  a b " has its first non-space at 2 and its last at 4, giving the 3
// characters "a b".
std::string_view TrimmedName(std::string_view name) {
    const size_t first = name.find_first_not_of(' ');
    if (first == std::string_view::npos) {
        return {};
    }
    return name.substr(first, name.find_last_not_of(' ') - first + 1);
}

int OpenFlags(FileAccess access, FileCreation creation) {
    int flags = O_CLOEXEC | (access == FileAccess::Read ? O_RDONLY : O_RDWR);
    switch (creation) {
        case FileCreation::OpenExisting:
            break;
        case FileCreation::CreateAlways:
            flags |= O_CREAT | O_TRUNC;
            break;
        case FileCreation::OpenAlways:
            flags |= O_CREAT;
            break;
    }
    return flags;
}

}  // namespace

FileByteSource::FileByteSource() = default;

FileByteSource::FileByteSource(std::string_view name, FileAccess access, FileCreation creation,
                               bool append) {
    Open(name, access, creation, append);
}

FileByteSource::~FileByteSource() = default;

int FileByteSource::Open(std::string_view name, FileAccess access, FileCreation creation,
                         bool append) {
    Close();
    const std::string path(TrimmedName(name));
    if (path.empty() || path.size() > kMaxNameLength) {
        return -1;
    }
    base::UniqueFd fd;
    do {
        fd.reset(::open(path.c_str(), OpenFlags(access, creation), 0644));
    } while (!fd.valid() && errno == EINTR);
    if (!fd.valid()) {
        return -1;
    }
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return -1;  // a folder or a device is no file to read or write
    }
    fd_ = std::move(fd);
    append_ = append;
    return 0;
}

int FileByteSource::Close() {
    return fd_.Close() ? 0 : -1;
}

bool FileByteSource::IsOpen() const {
    return fd_.valid();
}

int FileByteSource::Read(std::span<char> buffer) {
    if (!fd_.valid()) {
        return -1;
    }
    size_t done = 0;
    while (done < buffer.size()) {
        const ssize_t n = ::read(fd_.get(), buffer.data() + done, buffer.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // An error gives -1 even when earlier rounds already filled part of the buffer; those
        // bytes are not reported and the file offset has moved past them.
        if (n < 0) {
            return -1;
        }
        if (n == 0) {
            break;
        }
        done += static_cast<size_t>(n);
    }
    return static_cast<int>(done);
}

int FileByteSource::Write(std::span<const char> data) {
    if (!fd_.valid()) {
        return -1;
    }
    // Append mode is kept here by seeking before the write, not by an open flag, so a Read after
    // an appended write continues from the end of the file.
    if (append_ && ::lseek(fd_.get(), 0, SEEK_END) < 0) {
        return -1;
    }
    size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd_.get(), data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // Zero counts as a failure too, which keeps the loop from spinning without progress.
        // Unlike Read, a failure after some bytes reports the partial count.
        if (n <= 0) {
            return done > 0 ? static_cast<int>(done) : -1;
        }
        done += static_cast<size_t>(n);
    }
    return static_cast<int>(done);
}

int64_t FileByteSource::Seek(int64_t offset, int origin) {
    if (!fd_.valid()) {
        return -1;
    }
    const int64_t position = ::lseek(fd_.get(), 0, SEEK_CUR);
    // If GetSize fails it gives -1 as the length, and no target can then pass the range check.
    // lseek itself would accept a position past the end, so the check has to come first.
    const int64_t target = SeekTarget(position, GetSize(), offset, origin);
    if (position < 0 || target < 0) {
        return -1;
    }
    return ::lseek(fd_.get(), target, SEEK_SET);
}

int64_t FileByteSource::GetSize() const {
    struct stat info {};
    if (!fd_.valid() || ::fstat(fd_.get(), &info) != 0) {
        return -1;
    }
    return info.st_size;
}

}  // namespace pv::mail
