/*
 * Each write takes one path: create a uniquely named hidden file, set its permission bits, fill,
 * flush and close it, then rename it over the target. Until the rename the target is untouched,
 * and a failure after the temporary file exists also unlinks that file. The helpers leave the
 * cause in errno for WriteFileAtomically to turn into text, so it has to be read before any
 * clean-up call can change it.
 */
#include "pv/fs/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>

#include "pv/base/unique_fd.h"

namespace pv::fs {

namespace {

std::string ErrnoText(const char* what) {
    return std::string(what) + ": " + std::strerror(errno);
}

bool WriteAll(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        // A zero return sets no errno, so a cause is set here; otherwise the caller would report a
        // stale one.
        if (n == 0) {
            errno = ENOSPC;
            return false;
        }
        // A write may take only part of the data: if 4 of 10 bytes went out, the next pass offers
        // the other 6.
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// Makes the rename itself durable; a failure here is not reported, as the
// new file is already in place.
void SyncFolder(const std::filesystem::path& folder) {
    const base::UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd) {
        ::fsync(fd.get());
    }
}

}  // namespace

WriteResult WriteFileAtomically(const std::filesystem::path& path, std::string_view content,
                                std::optional<unsigned> permissions) {
    // A path such as "dir/" names only a folder, so there is nothing to replace.
    if (path.filename().empty()) {
        return {false, "no file name"};
    }
    // A bare name has an empty parent, which open would reject in SyncFolder; "." stands for it.
    const auto folder = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");

    std::random_device random;
    std::filesystem::path temp;
    base::UniqueFd file;
    for (int attempt = 0; attempt < 8 && !file; ++attempt) {
        temp = folder / ("." + path.filename().string() + "." + std::to_string(::getpid()) + "." +
                         std::to_string(random()) + ".tmp");
        file.reset(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
        // Only a name that is already taken is worth another random number; other errors would
        // come back on each attempt.
        if (!file && errno != EEXIST) {
            return {false, ErrnoText("create temporary file")};
        }
    }
    if (!file) {
        return {false, "no free temporary file name"};
    }
    auto fail = [&](const char* what) {
        // The text is built first because closing and unlinking can overwrite errno.
        WriteResult result{false, ErrnoText(what)};
        file.Close();
        ::unlink(temp.c_str());
        return result;
    };

    struct stat old_stat {};
    if (permissions) {
        if (::fchmod(file.get(), *permissions & 07777) != 0) {
            return fail("set permissions");
        }
    } else if (::stat(path.c_str(), &old_stat) == 0 && S_ISREG(old_stat.st_mode)) {
        if (::fchmod(file.get(), old_stat.st_mode & 07777) != 0) {
            return fail("keep permissions");
        }
    }
    if (!WriteAll(file.get(), content)) {
        return fail("write");
    }
    if (::fsync(file.get()) != 0) {
        return fail("flush");
    }
    // Some file systems report a failed write only on close, so this is checked while the old file
    // is still in place.
    if (!file.Close()) {
        return fail("close");
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        WriteResult result{false, ErrnoText("replace file")};
        ::unlink(temp.c_str());
        return result;
    }
    SyncFolder(folder);
    return {true, {}};
}

}  // namespace pv::fs
