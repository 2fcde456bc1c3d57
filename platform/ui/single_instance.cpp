/*
 * Lets one process per program name hold an exclusive flock on a file in a per-user folder. The
 * constructor makes a single attempt without waiting and leaves either an outcome or an error
 * text. The lock lasts as long as the descriptor in fd_.
 */
#include "platform/ui/single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "pv/base/settings_folder.h"

namespace pv::ui {

namespace {

// Reduces a program name to one file name component: "my/app" gives "my_app.lock" and an empty
// name "_.lock".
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

}  // namespace

std::filesystem::path SingleInstance::RuntimeFolder() {
    // A relative or missing runtime folder is passed over in favour of the settings folder.
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        runtime != nullptr && runtime[0] == '/') {
        std::error_code ec;
        if (std::filesystem::is_directory(runtime, ec)) {
            return runtime;
        }
    }
    // The user's own settings folder, made for this user alone; a shared
    // folder such as /tmp is never used.
    const base::PathResult settings = base::SettingsFolder();
    if (!settings || !base::CreatePrivateFolder(settings.path).empty()) {
        return {};
    }
    return settings.path;
}

SingleInstance::SingleInstance(std::string_view program, const std::filesystem::path& folder) {
    // RuntimeFolder returns an empty path on failure, which ends up here as an error.
    if (folder.empty()) {
        error_ = "no runtime folder for the lock file";
        return;
    }
    file_ = folder / LockName(program);
    // O_CLOEXEC keeps started child programs from inheriting the descriptor and holding the lock
    // after this process ends. O_NOFOLLOW makes the open fail if the file is a symbolic link.
    fd_.reset(open(file_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!fd_) {
        error_ = "cannot open the lock file " + file_.string() + ": " + std::strerror(errno);
        return;
    }
    if (flock(fd_.get(), LOCK_EX | LOCK_NB) == 0) {
        outcome_ = Outcome::Acquired;
        return;
    }
    // Closing the descriptor may change errno, so it is saved first.
    const int error = errno;
    fd_.reset();
    if (error == EWOULDBLOCK) {
        outcome_ = Outcome::HeldElsewhere;
    } else {
        error_ = "cannot lock " + file_.string() + ": " + std::strerror(error);
    }
}

// Closing the descriptor releases the lock; the file stays for the next start.
SingleInstance::~SingleInstance() = default;

}  // namespace pv::ui
