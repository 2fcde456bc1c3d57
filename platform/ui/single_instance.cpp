#include "platform/ui/single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace pv::ui {

namespace {

std::string LockName(std::string_view program) {
    std::string name;
    for (char c : program) {
        const bool safe = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                          (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '_';
        name += safe ? c : '_';
    }
    if (name.empty() || name == "." || name == "..") {
        name = "_" + name;
    }
    return name + ".lock";
}

// A folder of this user alone: a real folder (no link), owned by us, not
// writable by others.
bool IsPrivateFolder(const std::filesystem::path& folder) {
    struct stat info {};
    return lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == geteuid() &&
           (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

}  // namespace

std::filesystem::path SingleInstance::RuntimeFolder() {
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        runtime != nullptr && runtime[0] == '/') {
        std::error_code ec;
        if (std::filesystem::is_directory(runtime, ec)) {
            return runtime;
        }
    }
    const std::filesystem::path fallback = "/tmp/pelorix-" + std::to_string(geteuid());
    if (mkdir(fallback.c_str(), 0700) != 0 && errno != EEXIST) {
        return {};
    }
    return IsPrivateFolder(fallback) ? fallback : std::filesystem::path();
}

SingleInstance::SingleInstance(std::string_view program, const std::filesystem::path& folder) {
    if (folder.empty()) {
        error_ = "no runtime folder for the lock file";
        return;
    }
    file_ = folder / LockName(program);
    fd_ = open(file_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd_ < 0) {
        error_ = "cannot open the lock file " + file_.string() + ": " + std::strerror(errno);
        return;
    }
    if (flock(fd_, LOCK_EX | LOCK_NB) == 0) {
        outcome_ = Outcome::Acquired;
        return;
    }
    const int error = errno;
    close(fd_);
    fd_ = -1;
    if (error == EWOULDBLOCK) {
        outcome_ = Outcome::HeldElsewhere;
    } else {
        error_ = "cannot lock " + file_.string() + ": " + std::strerror(error);
    }
}

SingleInstance::~SingleInstance() {
    if (fd_ >= 0) {
        close(fd_);  // releases the lock; the file stays for the next start
    }
}

}  // namespace pv::ui
