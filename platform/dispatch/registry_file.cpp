/*
 * Loads, stores and locks the class registry on disk. A change takes the lock first, reads the
 * document, edits it and writes it back while the lock is still held; plain readers may skip the
 * lock. Location checks come before each of these file accesses, and problems are reported as
 * text, with an empty string for success.
 */
#include "registry_file.h"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "pv/base/settings_folder.h"
#include "pv/fs/atomic_file.h"
#include "pv/ini/ini_file.h"

namespace pv::dispatch::detail {

namespace {

// Reads errno, so it must be called right after the failed system call, before another call can
// change it.
std::string ErrnoText(const std::string& what, const std::filesystem::path& file) {
    return what + " " + file.string() + ": " + std::strerror(errno);
}

std::string Unsafe(const std::filesystem::path& file, const std::string& problem) {
    return "refusing the class registry " + file.string() + ": " + problem;
}

// The folder of a registry file given without one is the current folder.
std::filesystem::path FolderOf(const std::filesystem::path& file) {
    return file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
}

}  // namespace

std::string ReadRegistryFile(const std::filesystem::path& file, ini::IniDocument& out) {
    // Cleared first, so the caller gets an empty document, not old content, on every path that
    // ends early.
    out = {};
    if (std::string problem = base::PrivateFileProblem(file); !problem.empty()) {
        return Unsafe(file, problem);
    }
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) {
        return {};  // no registry yet: nothing registered
    }
    ini::IniFile registry(file);
    if (const ini::LoadResult loaded = registry.Load(); !loaded) {
        return loaded.error;
    }
    out = registry.Document();
    return {};
}

std::string WriteRegistryFile(const std::filesystem::path& file, const ini::IniDocument& registry) {
    if (std::string problem = base::CreatePrivateFolder(FolderOf(file)); !problem.empty()) {
        return problem;
    }
    if (std::string problem = base::PrivateFileProblem(file); !problem.empty()) {
        return Unsafe(file, problem);
    }
    // Mode 0644 lets other users read the registry but not write to it.
    const fs::WriteResult written = fs::WriteFileAtomically(file, registry.Serialize(), 0644);
    return written ? std::string() : "cannot write " + file.string() + ": " + written.error;
}

RegistryLock::RegistryLock(const std::filesystem::path& file, int timeoutSeconds) {
    std::filesystem::path lockFile = file;
    // The lock sits on a file of its own because the registry file is replaced on each write: a
    // lock on the old file would not stop a process that opens the new one.
    lockFile += ".lock";
    if (std::string problem = base::CreatePrivateFolder(FolderOf(file)); !problem.empty()) {
        error_ = problem;
        return;
    }
    if (std::string problem = base::PrivateFileProblem(lockFile); !problem.empty()) {
        error_ = Unsafe(file, problem);
        return;
    }
    // O_NOFOLLOW makes the open fail if the lock file's name is a symbolic link, and O_CLOEXEC
    // keeps the descriptor out of programs started later.
    base::UniqueFd lock(::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644));
    if (!lock) {
        error_ = ErrnoText("cannot open", lockFile);
        return;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    // A blocking flock could not keep to the time limit, so the lock is tried every 5 ms. The
    // first try comes before the deadline test, so a timeout of 0 still gets one attempt. Errors
    // other than a busy lock or an interrupted call end the wait at once.
    while (::flock(lock.get(), LOCK_EX | LOCK_NB) != 0) {
        if ((errno != EWOULDBLOCK && errno != EINTR) ||
            std::chrono::steady_clock::now() >= deadline) {
            error_ = ErrnoText("cannot lock", lockFile);
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Set only once the lock is held, since locked() judges by this descriptor alone.
    file_ = std::move(lock);
}

RegistryLock::~RegistryLock() {
    if (file_) {
        ::flock(file_.get(), LOCK_UN);
    }
}

}  // namespace pv::dispatch::detail
