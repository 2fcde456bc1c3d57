/*
 * Mounts a tmpfs of the given size in a mount namespace of the calling thread's own. The
 * constructor keeps a descriptor of the old namespace, leaves it, stops mounts from spreading, and
 * only then mounts. The destructor unmounts first and returns through that descriptor, so it must
 * run on the thread that made the object.
 */
#include "small_disk.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace pv::testkit {

namespace {

[[noreturn]] void Fail(const std::string& what) {
    throw std::runtime_error("small disk: " + what + ": " + std::strerror(errno));
}

}  // namespace

SmallDisk::SmallDisk(uint64_t bytes) {
    originalNamespace_ = ::open("/proc/thread-self/ns/mnt", O_RDONLY | O_CLOEXEC);
    if (originalNamespace_ < 0) {
        Fail("open the mount namespace");
    }
    if (::unshare(CLONE_NEWNS) != 0) {
        Fail("unshare");
    }
    // Mounts made here must not reach the namespace the test came from.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        Fail("make the mounts private");
    }
    std::string folder = (std::filesystem::temp_directory_path() / "pv-disk-XXXXXX").string();
    // mkdtemp() writes the final name into the string's own buffer, so path_ is set only
    // afterwards.
    if (::mkdtemp(folder.data()) == nullptr) {
        Fail("mkdtemp");
    }
    path_ = folder;
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
    if (::mount("pv-small-disk", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) !=
        0) {
        ::rmdir(folder.c_str());
        Fail("mount tmpfs");
    }
}

SmallDisk::~SmallDisk() {
    ::umount2(path_.c_str(), MNT_DETACH);
    if (originalNamespace_ >= 0) {
        ::setns(originalNamespace_, CLONE_NEWNS);
        ::close(originalNamespace_);
    }
    ::rmdir(path_.c_str());
}

void SmallDisk::makeReadOnly() {
    // A remount sets the flags anew, so MS_NOSUID and MS_NODEV are repeated to keep them.
    if (::mount(nullptr, path_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV,
                nullptr) != 0) {
        Fail("remount read-only");
    }
}

uint64_t SmallDisk::freeBytes() const {
    struct statvfs info {};
    // A failed query gives 0, the same as a full disk.
    if (::statvfs(path_.c_str(), &info) != 0) {
        return 0;
    }
    return static_cast<uint64_t>(info.f_bavail) * info.f_frsize;
}

}  // namespace pv::testkit
